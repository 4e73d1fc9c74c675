#pragma once
// The orbit camera: its position is a pivot, and the camera sits "Distance" units behind
// the pivot along its forward axis, looking at it. Rotating the node orbits the camera
// around the pivot; any scale is dropped.

#include "scenegraph/BaseCameraNode.h"

namespace Orvane::Scenegraph {

class OrbitCameraNode : public CameraNode {
public:
    OrbitCameraNode();
    ~OrbitCameraNode() override;

    // The camera's envelopes, then "Distance".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The local matrix of the transform node, turned into the orbit placement.
    void ComputeLocalTransform(BaseNode* parent) override;
    void BuildProjection(float aspectRatio) override;

    // Distances at or below this place the camera this far behind the pivot.
    static constexpr float kMinimumDistance = 0.001f;

    Envelope m_distance{"Distance", 10.0f};
};

} // namespace Orvane::Scenegraph
