#include "scenegraph/FishEyeCameraNode.h"

#include "scenegraph/CubeFaceTransform.h"

namespace Orvane::Scenegraph {

FishEyeCameraNode::FishEyeCameraNode() = default;

FishEyeCameraNode::~FishEyeCameraNode() = default;

uint64_t FishEyeCameraNode::GetTypeId() const { return kTypeId; }

uint32_t FishEyeCameraNode::GetEnvelopes(EnvelopeList& out)
{
    CameraNode::GetEnvelopes(out);
    out.Add(&m_angle);
    return out.GetCount();
}

float FishEyeCameraNode::GetFieldOfViewY() { return kCubeFaceFieldOfViewY; }

Core::Matrix4 FishEyeCameraNode::GetCubeFaceTransform(int32_t face) { return Scenegraph::GetCubeFaceTransform(face); }

} // namespace Orvane::Scenegraph
