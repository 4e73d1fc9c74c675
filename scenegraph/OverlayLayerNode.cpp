#include "scenegraph/OverlayLayerNode.h"

namespace Orvane::Scenegraph {

OverlayLayerNode::OverlayLayerNode() = default;

OverlayLayerNode::~OverlayLayerNode() = default;

uint64_t OverlayLayerNode::GetTypeId() const { return kTypeId; }

uint32_t OverlayLayerNode::GetInputs(InputList& out)
{
    out.Add(&m_affectingLightsInput);
    return BaseNode::GetInputs(out);
}

} // namespace Orvane::Scenegraph
