#pragma once
// A recorded Perception Neuron motion-capture stream (".pnmocap"): a 16-byte header (magic,
// frame count, 8 bytes not read) followed by the frames, 1,424 bytes each, with the frame's
// time stamp in seconds as a 64-bit float at byte 1,416. The frames are kept as read; the
// playback nodes interpret them.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {

class PNMocapStream {
public:
    static constexpr uint32_t kMagic = 0x10001001u;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kFrameSize = 1424;
    static constexpr uint32_t kTimeOffset = 1416;

    // Empty: no frames.
    PNMocapStream() = default;

    // Reads the file through Core::FileStream (search paths and the mounted archive
    // apply). False, with nothing kept, when it does not open, its magic differs, or it
    // holds fewer frames than its header counts.
    bool Load(const std::string& path);
    // Frees the frames.
    void Free();

    uint32_t GetNumFrames() const { return m_numFrames; }
    // The frame's bytes, or null beyond the count.
    const uint8_t* GetFrame(uint32_t index) const;
    // The frame's time stamp in seconds; 0 beyond the count.
    double GetFrameTime(uint32_t index) const;
    // The time stamp of the last frame; 0 when empty.
    double GetDuration() const;

private:
    std::vector<uint8_t> m_frames;
    uint32_t m_numFrames = 0;
};

} // namespace Orvane::Core
