#include "fwd/ScreenProjectionNode.h"

namespace Orvane::Fwd {

ScreenProjectionNode::ScreenProjectionNode() = default;

ScreenProjectionNode::~ScreenProjectionNode() = default;

uint64_t ScreenProjectionNode::GetTypeId() const { return kTypeId; }

uint32_t ScreenProjectionNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_borderSize);
    out.Add(&m_outputX0);
    out.Add(&m_outputY0);
    out.Add(&m_outputX1);
    out.Add(&m_outputY1);
    out.Add(&m_outputRotation);
    return out.GetCount();
}

uint32_t ScreenProjectionNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_cameraNodeInput);
    out.Add(&m_outsideAreaImageInput);
    return Node::GetInputs(out);
}

} // namespace Orvane::Fwd
