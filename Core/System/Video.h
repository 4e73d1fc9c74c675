#pragma once
// Interface of the video readers: a video shows one frame at a time in a texture.
#include <cstdint>

namespace Orvane::Core {

class BaseTexture;

class Video {
public:
    Video() = default;
    virtual ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // Makes the frame at the position current: the integer part of the position (frames),
    // wrapped by the frame count when looping, else held at the last frame.
    virtual void SetFrame(float framePosition, float frameRate, float timeStep, bool loop) = 0;
    // The decoded pixels of the current frame.
    virtual const uint8_t* GetFrameBits() = 0;
    // The texture holding the current frame (not owned by the caller).
    virtual BaseTexture* GetTexture() = 0;
    virtual BaseTexture* GetBackTexture() = 0;

    // -1 before the first frame.
    int32_t GetCurrentFrame() const { return m_currentFrame; }

    uint32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    // Readers take the file's rate; the image-sequence importer overrides it.
    void SetFramesPerSecond(float framesPerSecond) { m_framesPerSecond = framesPerSecond; }

protected:
    uint64_t m_reserved0 = 0;
    uint32_t m_reserved1 = 0;
    int32_t m_currentFrame = -1;
    uint32_t m_reserved2 = 0;
    // What the reader found when it opened; zero before.
    uint32_t m_frameCount = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_framesPerSecond = 0.0f;
};

} // namespace Orvane::Core
