#pragma once
// The "Lightmap Animation" resource of the baked-lightmap node: a single-channel 8-bit
// lightmap that changes over time, with the projection matrix through which it was baked.
// The node asks for its size and has the picture of a time written into the memory of its
// upload texture. The animation comes from a baked lightmap animation file (".bla", read
// by Load into the data record the resource owns) or, for code that bakes in memory, from
// whole frames given to SetFrames; loaded file data wins.

#include "Core/Math/Matrix.h"
#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
class BakedLightmapAnimationData;
}

namespace Orvane::FXBase {

class BakedLightmapAnimation : public Resource {
public:
    static constexpr const char* kTypeId = "8FDF082E-029A-4EA9-9906-7E04CC03D0B0";

    explicit BakedLightmapAnimation(ResourceImporter* importer = nullptr);

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Baked Lightmap Animation"; }

    // Stores the path and reads the file (search paths and the mounted project archive
    // apply) into a new data record, kept on success and deleted on failure. False when the
    // file does not open or the reader refuses it.
    virtual bool Load(const std::string& path);
    const std::string& GetPath() const { return m_path; }
    // The loaded file data, or null.
    OrvaneResource::BakedLightmapAnimationData* GetData() const { return m_data; }

    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    uint32_t GetFrameCount() const;
    const Core::Matrix4& GetProjection() const { return m_projection; }

    // Replaces the frames: `pixels` holds width x height bytes per frame, rows top first;
    // a trailing partial frame is dropped. False (and nothing kept) for a size of 0 or a
    // frame rate that is not positive.
    bool SetFrames(uint32_t width, uint32_t height, float framesPerSecond, std::vector<uint8_t> pixels,
                   const Core::Matrix4& projection);

    // Writes the picture shown at `time` into mapped memory whose rows lie `rowPitch` bytes
    // apart, and answers the projection matrix. From file data: the decoded picture of that
    // moment. From whole frames: the frame of the time (before the first frame the first,
    // after the last the last). Without either nothing is written.
    virtual void WriteFrame(void* mapped, uint32_t rowPitch, double time, Core::Matrix4& projection) const;

protected:
    ~BakedLightmapAnimation() override;

private:
    std::string m_path;
    OrvaneResource::BakedLightmapAnimationData* m_data = nullptr; // owned
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    float m_framesPerSecond = 30.0f;
    std::vector<uint8_t> m_pixels;
    Core::Matrix4 m_projection;
};

// The loaded file data the baked-lightmap node decodes, or null.
inline OrvaneResource::BakedLightmapAnimationData* GetResourceData(const BakedLightmapAnimation* resource)
{
    return resource ? resource->GetData() : nullptr;
}

} // namespace Orvane::FXBase
