#include "scenegraph/Curve2DPathNode.h"

#include "scenegraph/Editable2DCurve.h"

namespace Orvane::Scenegraph {

Curve2DPathNode::Curve2DPathNode() = default;

Curve2DPathNode::~Curve2DPathNode() = default;

uint64_t Curve2DPathNode::GetTypeId() const { return kTypeId; }

uint32_t Curve2DPathNode::GetEnvelopes(EnvelopeList& out)
{
    if (m_curve)
        m_curve->GetEnvelopes(out);
    return out.GetCount();
}

} // namespace Orvane::Scenegraph
