#pragma once
// The QuickTime and MP4 reader: the boxes of the file's first video track (codec, frame size,
// frame rate and length). Frames are not decoded here.
#include "d3d11/VideoReaderServices.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class Stream;
}

namespace Orvane {

class MovFile : public D3D11::BaseMovFile {
public:
    MovFile() = default;
    ~MovFile() override = default;

    // Reads the box tree through the file stream. False when the file does not open or holds
    // no movie box.
    bool Open(const std::string& path) override;
    // Parses an opened stream (the same rules as Open).
    bool Parse(Core::Stream& stream);

    std::string GetCodecName() const override { return m_codec; }
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    float GetTrackFrameRate() const override { return m_frameRate; }
    uint32_t GetVideoLength() const override { return m_length; }

private:
    struct Track;
    bool ParseBoxes(Core::Stream& stream, uint64_t begin, uint64_t end, int depth, Track* track);

    std::string m_codec;
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_frameRate = 0.0f;
    uint32_t m_length = 0;
    bool m_foundMovie = false;
    bool m_foundVideo = false;
};

} // namespace Orvane
