#pragma once
// A clone cache file (".ccache") read whole into memory: the clone records of every baked
// frame, for the cloners that play the bake back.
//
// File (little-endian): a 16-byte header (version, frame count, largest clone count of a
// frame, frames per second as a float), then per frame an 8-byte section header (frame
// index, clone count n) and n clone records of 196 bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Fwd {

class BakedCloneStream {
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kSectionHeaderSize = 8;
    static constexpr uint32_t kRecordSize = 196;

    // One frame: its first record in the record memory and its clone count.
    struct Frame {
        uint32_t m_firstRecord = 0;
        uint32_t m_cloneCount = 0;
    };

    BakedCloneStream() = default;
    ~BakedCloneStream() = default;
    BakedCloneStream(const BakedCloneStream&) = delete;
    BakedCloneStream& operator=(const BakedCloneStream&) = delete;

    // Opens the file through the file search (search paths and project archive) and reads
    // it whole. False only when the file does not open. The records are kept within the
    // header's frame count x largest clone count; a section that would overrun that, or
    // the end of the file, ends the frames read.
    bool Read(const std::string& path);

    uint32_t GetMaxClones() const { return m_maxClones; }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    const std::vector<Frame>& GetFrames() const { return m_frames; }
    // The records of all frames back to back, kRecordSize bytes each.
    const std::vector<uint8_t>& GetRecords() const { return m_records; }
    // The first record of a frame, null beyond the frames or for a frame without clones.
    const uint8_t* GetFrameRecords(uint32_t frame) const;

private:
    std::vector<Frame> m_frames;
    std::vector<uint8_t> m_records;
    uint32_t m_maxClones = 0;
    float m_framesPerSecond = 30.0f;
};

} // namespace Orvane::Fwd
