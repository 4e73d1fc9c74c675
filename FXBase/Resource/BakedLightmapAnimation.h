#pragma once
// The "Lightmap Animation" resource of the baked-lightmap node: a sequence of single-channel
// 8-bit lightmap frames of one size, played at a frame rate, with the projection matrix
// through which they were baked. The node asks for its size and has the frame of a time
// written into the memory of its upload texture. Its file loader comes with the baked
// lighting family; the frames are set here.

#include "Core/Math/Matrix.h"
#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class BakedLightmapAnimation : public Resource {
public:
    explicit BakedLightmapAnimation(ResourceImporter* importer = nullptr);

    std::string GetTypeName() const override { return "Baked Lightmap Animation"; }

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFrameCount() const;
    const Core::Matrix4& GetProjection() const { return m_projection; }

    // Replaces the frames: `pixels` holds width x height bytes per frame, rows top first;
    // a trailing partial frame is dropped. False (and nothing kept) for a size of 0 or a
    // frame rate that is not positive.
    bool SetFrames(uint32_t width, uint32_t height, float framesPerSecond, std::vector<uint8_t> pixels,
                   const Core::Matrix4& projection);

    // Writes the frame shown at `time` (seconds; before the first frame the first, after the
    // last the last) into mapped memory whose rows lie `rowPitch` bytes apart, and answers
    // the projection matrix. Without frames nothing is written.
    virtual void WriteFrame(void* mapped, uint32_t rowPitch, double time, Core::Matrix4& projection) const;

protected:
    ~BakedLightmapAnimation() override;

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    float m_framesPerSecond = 30.0f;
    std::vector<uint8_t> m_pixels;
    Core::Matrix4 m_projection;
};

} // namespace Orvane::FXBase
