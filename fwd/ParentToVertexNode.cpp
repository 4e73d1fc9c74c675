#include "fwd/ParentToVertexNode.h"

namespace Orvane::Fwd {

ParentToVertexNode::ParentToVertexNode() = default;

ParentToVertexNode::~ParentToVertexNode() = default;

uint32_t ParentToVertexNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::Node::GetEnvelopes(out);
    out.Add(&m_vertexIndex);
    return out.GetCount();
}

} // namespace Orvane::Fwd
