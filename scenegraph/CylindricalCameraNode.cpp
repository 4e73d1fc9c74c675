#include "scenegraph/CylindricalCameraNode.h"

#include "scenegraph/CubeFaceTransform.h"

namespace Orvane::Scenegraph {

CylindricalCameraNode::CylindricalCameraNode() = default;

CylindricalCameraNode::~CylindricalCameraNode() = default;

uint64_t CylindricalCameraNode::GetTypeId() const { return kTypeId; }

uint32_t CylindricalCameraNode::GetEnvelopes(EnvelopeList& out) { return CameraNode::GetEnvelopes(out); }

void CylindricalCameraNode::GetFocusParameters(float out[4], float time)
{
    BaseCameraNode::GetFocusParameters(out, time);
}

float CylindricalCameraNode::GetFieldOfViewY() { return kCubeFaceFieldOfViewY; }

} // namespace Orvane::Scenegraph
