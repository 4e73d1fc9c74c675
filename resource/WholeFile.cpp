#include "resource/WholeFile.h"

#include "Core/System/FileStream.h"
#include "Core/System/MemStream.h"

#include <cstdint>
#include <new>

namespace Orvane::OrvaneResource {

bool ReadWholeFile(const std::string& path, Core::MemStream& stream)
{
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    const uint64_t size = file.GetSize();
    if (size > SIZE_MAX / 2)
        return false;
    uint8_t* buffer = new (std::nothrow) uint8_t[size != 0 ? size : 1];
    if (buffer == nullptr)
        return false;
    // A file that shrank under us reads as the bytes that arrived.
    const uint64_t read = file.Read(buffer, size);
    file.Close();
    stream.Attach(buffer, read, Core::MemStream::OWNED);
    return true;
}

} // namespace Orvane::OrvaneResource
