#include "fwd/TextNode.h"

namespace Orvane::Fwd {

TextNode::TextNode() = default;

TextNode::~TextNode() = default;

uint32_t TextNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::TextNode::GetEnvelopes(out);
    out.Add(&m_writeOnOffFadeTime);
    return out.GetCount();
}

} // namespace Orvane::Fwd
