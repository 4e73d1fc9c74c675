#include "fwdfx/FwdLineGeometryNode.h"

namespace Orvane::FwdFX {

FwdLineGeometryNode::FwdLineGeometryNode()
{
    AddPropertyInt("Attributes", "Subdivisions", "0", &m_subdivisions);
    AddPropertyFloat("Rendering", "Visible", "1", &m_visible);
    SetName("Lines");
}

FwdLineGeometryNode::~FwdLineGeometryNode() = default;

void FwdLineGeometryNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::LineGeometryNode* lines = &m_engineNode;
    if (target && target->IsKindOf(Fwd::LineGeometryNode::kTypeId))
        lines = static_cast<Fwd::LineGeometryNode*>(target);
    // The engine node raises values below 1 to 1 when it builds its buffers.
    lines->m_segments = m_subdivisions;
    BindEnvelope("Rendering", "Visible", 0, &lines->GetVisibleEnvelope());
}

} // namespace Orvane::FwdFX
