#pragma once
// The cylindrical camera: a scene camera with a fixed square 90-degree lens that renders
// four views around it (headings 0, 90, 180 and 270 degrees) side by side in one pass; its
// renderer class unrolls them into a 360-degree band afterwards. It has no depth of field.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class CylindricalCameraNode : public CameraNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::CylindricalCameraNode");
    static constexpr uint64_t kTypeId = BaseCameraNode::kTypeId * kPrime;

    CylindricalCameraNode();
    ~CylindricalCameraNode() override;

    uint64_t GetTypeId() const override;
    // The scene camera's eleven envelopes; nothing of its own.
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // Four zeros, as the camera base answers: no depth of field.
    void GetFocusParameters(float out[4], float time) override;
    // Square views: the projection ignores the viewport's aspect ratio.
    bool UsesViewportAspect() override { return false; }
    // 90 degrees, one quarter of the ring.
    float GetFieldOfViewY() override;

    int32_t m_faceSize = 1024; // edge length of each of the four views
    int32_t m_invertX = 0;     // nothing changes these two
    int32_t m_invertY = 0;
};

} // namespace Orvane::Scenegraph
