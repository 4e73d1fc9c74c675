#include "scenegraph/TextNode.h"

#include "Core/Renderer/FontResource.h"

namespace Orvane::Scenegraph {

TextNode::TextNode() = default;

TextNode::~TextNode() = default;

uint32_t TextNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Envelope* envelope : {&m_boxX0, &m_boxY0, &m_boxX1, &m_boxY1, &m_alpha, &m_writeOnTime, &m_writeOffTime,
                               &m_writeOffOnOffset, &m_extrudeAmount, &m_visible, &m_seenByRays,
                               &m_writeOnSpaceDuration, &m_perObjectCompositeAlpha})
        out.Add(envelope);
    return out.GetCount();
}

void TextNode::SetFontAndText(const Core::FontResource* font, int32_t pointSize, int32_t face, float sizeFactor,
                              int32_t style, float kerning, float letterSpacingScale, float letterGap,
                              float wordSpacing, float lineSpacing, const std::wstring& text)
{
    m_font = font;
    m_pointSize = pointSize;
    m_face = face;
    m_sizeFactor = sizeFactor;
    m_style = style;
    m_kerningScale = kerning;
    m_letterSpacingScale = letterSpacingScale;
    m_letterGap = letterGap;
    m_wordSpacing = wordSpacing;
    m_lineSpacing = lineSpacing;
    if (!font || !font->HasData()) {
        m_text.clear();
        m_targetText.clear();
        return;
    }
    m_text = text;
    m_targetText = text;
}

} // namespace Orvane::Scenegraph
