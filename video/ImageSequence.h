#pragma once
// Numbered image files played as a video: "shot_0001.png", "shot_0002.png"... The frames are
// the files of the opened frame's folder whose names carry the same text before a trailing
// number and the same extension, in the order of their numbers. Images carry no frame rate:
// a sequence plays at 30 frames a second unless its owner sets another rate.
#include "d3d11/VideoReaderServices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::D3D11 {

class Texture;

class ImageSequence : public BaseImageSequence {
public:
    ImageSequence();
    ~ImageSequence() override;

    // Finds the frames and reads the first one for the size; false when none of them has
    // a width and a height.
    bool Open(const std::string& path) override;
    const std::vector<std::string>& GetFrameFiles() const override { return m_files; }

    // Decodes the frame at the integer part of the position (wrapped when looping, else
    // held at the last frame) into the current texture. Main thread.
    void SetFrame(float framePosition, float frameRate, float timeStep, bool loop) override;
    const uint8_t* GetFrameBits() override;
    Texture* GetFrameTexture() const { return m_texture; }
    Core::BaseTexture* GetTexture() override;
    Core::BaseTexture* GetBackTexture() override { return GetTexture(); }

    // Reads one image file (through the file stream, so also from the project archive) as
    // tight R8G8B8A8 rows. Touches no GPU state: the frame cache's worker calls it.
    static bool DecodeFile(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);
    // DecodeFile of a frame, looked up where Open found the frames: a sequence opened while
    // the calling thread's lookups left the project archive out (an offline file) reads its
    // frames from disk on every thread. Any thread.
    bool DecodeFrame(uint32_t frame, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) const;

private:
    std::vector<std::string> m_files;
    bool m_diskOnly = false;
    std::vector<uint8_t> m_pixels;
    Texture* m_texture = nullptr;
};

} // namespace Orvane::D3D11
