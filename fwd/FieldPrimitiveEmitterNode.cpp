#include "fwd/FieldPrimitiveEmitterNode.h"

namespace Orvane::Fwd {

FieldPrimitiveEmitterNode::FieldPrimitiveEmitterNode() = default;

FieldPrimitiveEmitterNode::~FieldPrimitiveEmitterNode() = default;

uint32_t FieldPrimitiveEmitterNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_radiusInner);
    return out.GetCount();
}

} // namespace Orvane::Fwd
