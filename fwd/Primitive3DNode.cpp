#include "fwd/Primitive3DNode.h"

namespace Orvane::Fwd {

Primitive3DNode::Primitive3DNode() = default;

Primitive3DNode::~Primitive3DNode() = default;

uint64_t Primitive3DNode::GetTypeId() const { return kTypeId; }

uint32_t Primitive3DNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_subdivisionsX);
    out.Add(&m_subdivisionsY);
    return out.GetCount();
}

} // namespace Orvane::Fwd
