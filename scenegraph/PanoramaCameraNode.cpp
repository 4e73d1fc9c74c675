#include "scenegraph/PanoramaCameraNode.h"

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
    return out.GetCount();
}

} // namespace Orvane::Scenegraph
