#include "fwd/TextNode.h"

#include "fwd/RenderContext.h"

namespace Orvane::Fwd {

TextNode::TextNode() = default;

TextNode::~TextNode() = default;

uint32_t TextNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::TextNode::GetEnvelopes(out);
    out.Add(&m_writeOnOffFadeTime);
    return out.GetCount();
}

void TextNode::GenerateGeometry(RenderContext& context)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (m_glyphPositionBuffer)
        deform.m_objectPositionBuffer = m_glyphPositionBuffer;
    if (m_glyphIndexBuffer)
        deform.m_indexBuffer = m_glyphIndexBuffer;
}

} // namespace Orvane::Fwd
