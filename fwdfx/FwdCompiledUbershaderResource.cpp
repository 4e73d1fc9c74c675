#include "fwdfx/FwdCompiledUbershaderResource.h"

#include "Core/System/MemStream.h"
#include "Core/System/StringUtils.h"
#include "resource/WholeFile.h"

namespace Orvane::FwdFX {

std::string FwdCompiledUbershaderResource::GetName() const
{
    return m_name.empty() ? Core::GetPathWithoutDrive(m_path) : m_name;
}

bool FwdCompiledUbershaderResource::Load(const std::string& path)
{
    m_path = path;
    m_data.clear();
    Core::MemStream stream;
    if (!OrvaneResource::ReadWholeFile(path, stream))
        return false;
    const uint8_t* bytes = stream.GetData();
    const uint64_t size = stream.GetSize();
    if (size < 4 || !bytes ||
        (static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
         static_cast<uint32_t>(bytes[3]) << 24) != kMagic)
        return false;
    m_data.assign(bytes, bytes + size);
    return true;
}

} // namespace Orvane::FwdFX
