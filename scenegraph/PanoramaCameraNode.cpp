#include "scenegraph/PanoramaCameraNode.h"

#include "scenegraph/CubeFaceTransform.h"

namespace Orvane::Scenegraph {

PanoramaCameraNode::PanoramaCameraNode() = default;

PanoramaCameraNode::~PanoramaCameraNode() = default;

uint64_t PanoramaCameraNode::GetTypeId() const { return kTypeId; }

uint32_t PanoramaCameraNode::GetEnvelopes(EnvelopeList& out)
{
    CameraNode::GetEnvelopes(out);
    out.Add(&m_interoccularDistance);
    out.Add(&m_convergenceDistance);
    out.Add(&m_maxNearSeparation);
    out.Add(&m_vr180MaskAngle);
    out.Add(&m_vr180WarpAmount);
    out.Add(&m_vr180Zoom);
    out.Add(&m_meshUScale);
    out.Add(&m_meshVScale);
    return out.GetCount();
}

float PanoramaCameraNode::GetFieldOfViewY() { return kCubeFaceFieldOfViewY; }

Core::Matrix4 PanoramaCameraNode::GetCubeFaceTransform(int32_t face)
{
    return Scenegraph::GetCubeFaceTransform(face);
}

} // namespace Orvane::Scenegraph
