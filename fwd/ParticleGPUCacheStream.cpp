#include "fwd/ParticleGPUCacheStream.h"

#include "Core/System/FileStream.h"

#include <cstring>

namespace Orvane::Fwd {

namespace {

uint32_t CacheU32At(const uint8_t* bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

uint64_t CacheU64At(const uint8_t* bytes, size_t offset)
{
    uint64_t value = 0;
    std::memcpy(&value, bytes + offset, 8);
    return value;
}

} // namespace

ParticleGPUCacheStream::ParticleGPUCacheStream() = default;

ParticleGPUCacheStream::~ParticleGPUCacheStream()
{
    if (m_file)
        m_file->Close();
}

bool ParticleGPUCacheStream::Open(const std::string& path)
{
    auto file = std::make_unique<Core::FileStream>();
    if (!file->Open(path))
        return false;
    m_fileSize = file->GetSize();
    m_index.clear();
    m_framesPerSecond = kDefaultFramesPerSecond;

    uint8_t header[kHeaderSize] = {};
    uint64_t position = file->Read(header, kHeaderSize);
    m_version = CacheU32At(header, 0);
    m_particleCount = CacheU32At(header, 4);
    m_frameCount = CacheU32At(header, 8);
    if (m_version > 2) {
        uint8_t rate[kRateRecordSize] = {};
        position += file->Read(rate, kRateRecordSize);
        m_framesPerSecond = CacheU32At(rate, 0);
    }

    // The index directly follows; only the entries the file holds are read, so a damaged
    // frame count cannot make the index larger than the file.
    const uint32_t entrySize = m_version == 1 ? kIndexEntrySizeV1 : kIndexEntrySize;
    const uint64_t available = m_fileSize > position ? (m_fileSize - position) / entrySize : 0;
    const uint64_t entries = m_frameCount < available ? m_frameCount : available;
    if (entries > 0) {
        std::vector<uint8_t> bytes(static_cast<size_t>(entries * entrySize));
        const uint64_t read = file->Read(bytes.data(), bytes.size());
        m_index.resize(static_cast<size_t>(read / entrySize));
        for (size_t i = 0; i < m_index.size(); ++i) {
            const uint8_t* entry = bytes.data() + i * entrySize;
            IndexEntry& out = m_index[i];
            out.m_offset = CacheU64At(entry, 0);
            out.m_compressionFlags = CacheU32At(entry, 8);
            if (m_version == 1) {
                // Version 1 frames hold two streams; bytes 12 to 15 are not used.
                out.m_streamSizes[0] = CacheU64At(entry, 16);
                out.m_streamSizes[1] = CacheU64At(entry, 24);
            } else {
                out.m_materialCount = CacheU32At(entry, 12);
                for (int s = 0; s < 5; ++s)
                    out.m_streamSizes[s] = CacheU64At(entry, 16 + 8 * static_cast<size_t>(s));
            }
        }
    }
    if (m_file)
        m_file->Close();
    m_file = std::move(file);
    return true;
}

} // namespace Orvane::Fwd
