#pragma once
// The fisheye camera: a scene camera with a fixed square 90-degree lens that renders the
// six cube faces around it in one pass; its renderer class maps them into one fisheye
// image of the chosen angle of view afterwards.

#include "Core/Math/Matrix.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class FishEyeCameraNode : public CameraNode {
public:
    static constexpr uint64_t kTypeId = BaseCameraNode::kFishEyeCameraTypeId;

    FishEyeCameraNode();
    ~FishEyeCameraNode() override;

    uint64_t GetTypeId() const override;
    // The scene camera's envelopes, then "Angle".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // Square faces: the projection ignores the viewport's aspect ratio.
    bool UsesViewportAspect() override { return false; }
    // 90 degrees, one cube face.
    float GetFieldOfViewY() override;

    // The face-view transform of cube face `face`, the panorama camera's face table.
    static Core::Matrix4 GetCubeFaceTransform(int32_t face);

    int32_t m_faceSize = 1024;
    Envelope m_angle{"Angle", 180.0f}; // full angle of view of the image, degrees
};

} // namespace Orvane::Scenegraph
