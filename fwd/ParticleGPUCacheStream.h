#pragma once
// A particle cache file (".pcache") opened for playback. Open reads the header, the frame
// rate and the frame index and keeps the file open for the frame reads; frames are not
// fetched ahead yet (no prefetch thread), so the stream only describes the cache.
//
// File (little-endian): a 24-byte header (version, particle count, frame count, 4 reserved
// bytes, u64 size of the reserved index table); from version 3 on a 16-byte rate record
// (u32 frames per second, 12 zero bytes); then the index, one entry per frame: 32 bytes
// for version 1, 56 bytes for any other version.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {
class FileStream;
}

namespace Orvane::Fwd {

class ParticleGPUCacheStream {
public:
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kRateRecordSize = 16;
    static constexpr uint32_t kIndexEntrySizeV1 = 32;
    static constexpr uint32_t kIndexEntrySize = 56;
    static constexpr uint32_t kDefaultFramesPerSecond = 30;

    // One frame of the index, as stored (the fields a version lacks stay 0).
    struct IndexEntry {
        uint64_t m_offset = 0;
        uint32_t m_compressionFlags = 0;
        uint32_t m_materialCount = 0;
        uint64_t m_streamSizes[5] = {};
    };

    ParticleGPUCacheStream();
    // Closes the file.
    ~ParticleGPUCacheStream();
    ParticleGPUCacheStream(const ParticleGPUCacheStream&) = delete;
    ParticleGPUCacheStream& operator=(const ParticleGPUCacheStream&) = delete;

    // Opens the file through the file search (search paths and project archive), keeps its
    // size and reads header, rate and index. False only when the file does not open. Index
    // entries the file does not hold are not read: the index then has fewer entries than
    // the header's frame count.
    bool Open(const std::string& path);

    uint64_t GetFileSize() const { return m_fileSize; }
    uint32_t GetVersion() const { return m_version; }
    uint32_t GetParticleCount() const { return m_particleCount; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    uint32_t GetFramesPerSecond() const { return m_framesPerSecond; }
    const std::vector<IndexEntry>& GetIndex() const { return m_index; }

private:
    std::unique_ptr<Core::FileStream> m_file;
    uint64_t m_fileSize = 0;
    uint32_t m_version = 0;
    uint32_t m_particleCount = 0;
    uint32_t m_frameCount = 0;
    uint32_t m_framesPerSecond = kDefaultFramesPerSecond;
    std::vector<IndexEntry> m_index;
};

} // namespace Orvane::Fwd
