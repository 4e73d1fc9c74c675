#pragma once
// The signature with which object and scene caches are matched to their source file: the
// CRC-32 of the file's first 16 KiB, its size, and the CRC-32 of the loader settings the
// cache was made with. A cache is trusted only when all three are equal.

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;

struct FileSignatureRecord {
    uint32_t m_headCrc = 0;     // CRC-32 of the first min(size, 16384) bytes
    uint32_t m_size = 0;        // file size, 0xFFFFFFFF when larger
    uint32_t m_settingsCrc = 0; // CRC-32 of the 40 bytes of loader settings, 0 without
    bool operator==(const FileSignatureRecord&) const = default;
};
static_assert(sizeof(FileSignatureRecord) == 12, "the signature is stored as 12 bytes");

// The bytes hashed from the start of the file.
inline constexpr uint32_t kFileSignatureHeadBytes = 16384;

// The CRC-32 of zlib (reflected, polynomial 0xEDB88320).
uint32_t FileCrc32(const void* data, size_t size);

// The signature of a file (search paths and the mounted archive apply) under the handler's
// current import settings (a null handler, or one without settings, counts as none: the
// third word is then 0). False when the file does not open; the signature is then left as
// it was. The renderer's handler computes its signatures here.
bool ComputeFileSignature(const BaseObjectLoaderHandler* handler, const std::string& path, FileSignatureRecord& out);

} // namespace Orvane::OrvaneResource
