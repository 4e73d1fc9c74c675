#include "scenegraph/TextNode.h"

#include "Core/Renderer/Font.h"
#include "Core/Renderer/FontResource.h"

#include <algorithm>

namespace Orvane::Scenegraph {

TextStringSource::~TextStringSource() = default;

TextNode::TextNode() = default;

TextNode::~TextNode() = default;

uint32_t TextNode::GetInputs(InputList& out)
{
    out.Add(&m_textStringNodesInput);
    return Node::GetInputs(out);
}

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

void TextNode::UpdateTextFromInputs(double time)
{
    m_text = m_targetText;
    m_inputAlpha = 1.0f;
    for (uint32_t i = 0; i < m_textStringNodesInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_textStringNodesInput.GetNode(i);
        auto* source = dynamic_cast<TextStringSource*>(node);
        if (!source)
            continue;
        if (auto* scene = dynamic_cast<BaseNode*>(node); scene && !scene->m_enabled)
            continue;
        if (!node->IsActiveAt(time - node->GetStartTime()))
            continue;
        m_text = source->GetTextString(time);
        m_inputAlpha *= source->GetTextAlpha(time);
    }
}

float TextNode::MeasureLine(const std::wstring& text, const Core::Font& font, float maxWidth,
                            uint32_t* breakIndex) const
{
    const float spaceAdvance = static_cast<float>(m_pointSize) * m_wordSpacing * 16.0f;
    const float letterGap = static_cast<float>(m_pointSize) * m_letterGap * 16.0f;
    const float letterScale = m_letterSpacingScale;

    size_t start = 0;
    while (start < text.size() && text[start] == L' ')
        ++start;

    float pen = 0.0f;
    float width = 0.0f;
    float breakWidth = 0.0f;
    uint32_t breakAt = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == 0 || c == L'\n' || c == L'\r')
            continue;
        float kern = 0.0f;
        if (i > 0 && (m_kerningMode == 0 || m_kerningMode == 1)) {
            float kx = 0.0f, ky = 0.0f;
            if (m_kerningMode == 0)
                font.GetKerning(static_cast<uint32_t>(text[i - 1]), static_cast<uint32_t>(c), kx, ky);
            else
                font.GetOpticalKerning(static_cast<uint32_t>(text[i - 1]), static_cast<uint32_t>(c), kx, ky);
            kern = kx * m_kerningScale + 0.0f;
        }
        if (c == L' ') {
            pen += spaceAdvance;
            if (breakIndex && maxWidth > pen) {
                breakWidth = pen;
                breakAt = static_cast<uint32_t>(i);
            }
            continue;
        }
        const Core::FontGlyph* glyph = font.GetGlyph(static_cast<uint32_t>(c));
        if (!glyph || glyph->m_outlinePointCount == 0)
            continue;
        const float gx = letterScale * glyph->m_minX + pen + letterScale * kern;
        const float glyphWidth = glyph->m_maxX - glyph->m_minX;
        width = std::max(width, gx + glyphWidth);
        pen = gx + glyphWidth + letterGap + (glyph->m_advance - glyph->m_maxX) * letterScale;
    }
    if (!breakIndex)
        return width;
    if (maxWidth > width) {
        *breakIndex = static_cast<uint32_t>(text.size());
        return width;
    }
    *breakIndex = breakAt;
    return breakWidth;
}

void TextNode::CopyFrom(TextNode& other)
{
    if (&other == this)
        return;
    Node::CopyTo(&other);
    // The transform node's envelopes and the text object's thirteen, in the same order on
    // both nodes.
    constexpr uint32_t kCapacity = 64;
    Envelope* mineBuffer[kCapacity];
    Envelope* theirsBuffer[kCapacity];
    EnvelopeList mine(mineBuffer, kCapacity);
    EnvelopeList theirs(theirsBuffer, kCapacity);
    TextNode::GetEnvelopes(mine);
    other.TextNode::GetEnvelopes(theirs);
    const uint32_t count = std::min(mine.GetStoredCount(), theirs.GetStoredCount());
    for (uint32_t i = 0; i < count; ++i) {
        Envelope* source = mine.At(i);
        Envelope* target = theirs.At(i);
        target->SetKeyframe(source->GetKeyframe(), source->GetDefaultValue(), source->GetChannel());
    }
    other.m_wordSeparator = m_wordSeparator;
    other.m_pointSize = m_pointSize;
    other.m_face = m_face;
    other.m_sizeFactor = m_sizeFactor;
    other.m_style = m_style;
    other.m_kerningScale = m_kerningScale;
    other.m_letterSpacingScale = m_letterSpacingScale;
    other.m_letterGap = m_letterGap;
    other.m_wordSpacing = m_wordSpacing;
    other.m_lineSpacing = m_lineSpacing;
    other.m_sizeScale = m_sizeScale;
    other.m_justification = m_justification;
    other.m_axis = m_axis;
    other.m_kerningMode = m_kerningMode;
    other.m_staticGeometry = m_staticGeometry;
    other.m_fitToBox = m_fitToBox;
    other.m_rightToLeft = m_rightToLeft;
    other.m_writeOnOffMode = m_writeOnOffMode;
    other.m_writeOffFunction = m_writeOffFunction;
    other.m_circular = m_circular;
    other.m_circularRadius = m_circularRadius;
    std::copy(std::begin(m_extrudedMaterialColour), std::end(m_extrudedMaterialColour),
              std::begin(other.m_extrudedMaterialColour));
    other.m_font = m_font;
    other.m_text = m_text;
    other.m_targetText = m_targetText;
}

} // namespace Orvane::Scenegraph
