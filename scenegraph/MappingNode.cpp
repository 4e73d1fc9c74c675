#include "scenegraph/MappingNode.h"

namespace Orvane::Scenegraph {

MappingNode::MappingNode() = default;

MappingNode::~MappingNode() = default;

uint32_t MappingNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_uvScaleX);
    out.Add(&m_uvScaleY);
    out.Add(&m_uvOffsetX);
    out.Add(&m_uvOffsetY);
    out.Add(&m_active);
    return out.GetCount();
}

} // namespace Orvane::Scenegraph
