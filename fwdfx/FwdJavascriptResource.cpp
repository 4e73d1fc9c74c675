#include "fwdfx/FwdJavascriptResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace Orvane::FwdFX {

std::string FwdJavascriptResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool FwdJavascriptResource::Load(const std::string& path)
{
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    const uint64_t size = file.GetSize();
    // A file too large to hold is as good as one that does not open.
    std::unique_ptr<char[]> source(size < SIZE_MAX ? new (std::nothrow) char[static_cast<size_t>(size) + 1] : nullptr);
    if (!source) {
        file.Close();
        return false;
    }
    // A file that shrank under us keeps the bytes that arrived.
    const uint64_t read = file.Read(source.get(), size);
    file.Close();
    source[static_cast<size_t>(read)] = '\0';
    m_source = std::move(source);
    m_sourceSize = static_cast<size_t>(read) + 1;
    return true;
}

} // namespace Orvane::FwdFX
