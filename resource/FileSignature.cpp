#include "resource/FileSignature.h"

#include "Core/System/FileStream.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/ObjectLoadOptions.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace Orvane::OrvaneResource {

uint32_t FileCrc32(const void* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        const auto run = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, run);
        bytes += run;
        size -= run;
    }
    return static_cast<uint32_t>(crc);
}

bool ComputeFileSignature(const BaseObjectLoaderHandler* handler, const std::string& path, FileSignatureRecord& out)
{
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    const uint64_t size = file.GetSize();
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(size, kFileSignatureHeadBytes)));
    const uint64_t read = file.Read(head.data(), head.size());
    file.Close();
    FileSignatureRecord signature;
    signature.m_headCrc = FileCrc32(head.data(), static_cast<size_t>(std::min<uint64_t>(read, head.size())));
    signature.m_size = static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu));
    if (handler && handler->m_importSettings) {
        uint8_t settings[ObjectLoadOptions::kLoaderSettingsBytes];
        handler->m_importSettings->GetLoaderSettings(settings);
        signature.m_settingsCrc = FileCrc32(settings, sizeof(settings));
    }
    out = signature;
    return true;
}

} // namespace Orvane::OrvaneResource
