#include "fwd/TextLayout.h"

#include "Core/Renderer/Font.h"
#include "scenegraph/TextNode.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace Orvane::Fwd {

namespace TextLayoutDetail {

// Calls visit(line) for each line of the text split at line feeds; empty lines are
// skipped, as the tokenizer the layout splits with yields none.
template <typename Visit>
void ForEachLine(const std::wstring& text, Visit&& visit)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start && !visit(std::wstring_view(text).substr(start, end - start)))
            return;
        start = end + 1;
    }
}

float LineStep(const Scenegraph::TextNode& node)
{
    return static_cast<float>(node.m_pointSize * 64 + 100) * node.m_sizeFactor * node.m_lineSpacing;
}

} // namespace TextLayoutDetail

std::wstring ReverseText(const std::wstring& text)
{
    return std::wstring(text.rbegin(), text.rend());
}

TextLayoutCounts CountText(const Scenegraph::TextNode&, const Core::Font& font, const std::wstring& text,
                           uint32_t separator)
{
    TextLayoutCounts counts;
    TextLayoutDetail::ForEachLine(text, [&](std::wstring_view line) {
        size_t i = 0;
        while (i < line.size() && static_cast<uint32_t>(line[i]) == separator)
            ++i;
        for (; i < line.size(); ++i) {
            const uint32_t c = static_cast<uint32_t>(line[i]);
            if (c == 0)
                continue;
            if (const Core::FontGlyph* glyph = font.GetGlyph(c)) {
                counts.m_frontTotal += glyph->m_frontTriangleCount;
                counts.m_glyphCharacters += 1;
                counts.m_triangleTotal += glyph->m_triangleCount;
                counts.m_vertexTotal += glyph->m_vertexCount;
            }
            counts.m_characterCount += 1;
            if (c == separator)
                counts.m_wordCount += 1;
        }
        counts.m_wordCount += 1;
        return true;
    });
    return counts;
}

TextLayoutResult LayOutText(const Scenegraph::TextNode& node, const Core::Font& font, const std::wstring& text,
                            const TextLayoutInputs& inputs, const TextLayoutCounts& counts,
                            TextCharacterRecord* characters, uint32_t characterCapacity, TextWordRecord* words,
                            uint32_t wordCapacity)
{
    if (!characters)
        characterCapacity = 0;
    if (!words)
        wordCapacity = 0;

    TextLayoutResult result;
    const float pointSize = static_cast<float>(node.m_pointSize);
    const float letterScale = node.m_letterSpacingScale;
    const float lineStep = TextLayoutDetail::LineStep(node);
    const float boxFactor = 64.0f / std::max(node.m_sizeScale, 0.0000001f);
    const float x0 = boxFactor * inputs.m_boxX0;
    const float x1 = boxFactor * inputs.m_boxX1;
    const float y0 = boxFactor * inputs.m_boxY0;
    const bool fit = node.m_fitToBox != 0;

    float fade = inputs.m_fadeTime;
    float on = inputs.m_writeOnTime;
    float off = (node.m_writeOffFunction ? inputs.m_writeOnTime - inputs.m_writeOffOnOffset : inputs.m_writeOffTime) -
                fade;
    if (node.m_writeOnOffMode == 3 || node.m_writeOnOffMode == 4) {
        const float scale =
            static_cast<float>(node.m_writeOnOffMode == 3 ? counts.m_wordCount : counts.m_characterCount);
        on *= scale;
        off *= scale;
        fade *= scale;
    }
    result.m_on = on;
    result.m_off = off;
    result.m_fade = fade;

    const float startY = fit ? boxFactor * inputs.m_boxY1 - lineStep : 0.0f;
    const float wrapWidth = fit ? x1 - x0 : FLT_MAX;
    const uint32_t separator = inputs.m_separator;

    uint32_t f = 0;
    uint32_t w = 0;
    uint32_t b = 0;
    float ci = 0.0f;
    float wi = 0.0f;
    float y = startY;
    bool stopped = false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    // Word records past the buffer's end are dropped.
    auto startWord = [&](uint32_t index, uint32_t first) {
        if (index < wordCapacity)
            words[index].m_firstCharacter = first;
    };
    auto closeWord = [&](uint32_t index, uint32_t end) {
        if (index < wordCapacity)
            words[index].m_characterCount = end - words[index].m_firstCharacter;
    };
    auto wordCount = [&](uint32_t index, uint32_t end) -> uint32_t {
        return index < wordCapacity ? end - words[index].m_firstCharacter : 0;
    };
    startWord(0, 0);

    auto included = [&]() {
        switch (node.m_writeOnOffMode) {
        case 1:
        case 3:
            return off <= wi && wi < on;
        case 2:
        case 4:
            return off <= ci && ci < on;
        default:
            return true;
        }
    };

    // The width is needed for fitting and for right or centred lines only.
    const bool measure = fit || (!inputs.m_wordsToClones && (node.m_justification == 1 || node.m_justification == 2));
    std::wstring owned;
    TextLayoutDetail::ForEachLine(text, [&](std::wstring_view line) {
        size_t q = 0;
        while (q < line.size() && !stopped) {
            const std::wstring_view rest = line.substr(q);
            std::wstring_view segment = rest;
            float width = 0.0f;
            if (node.m_rightToLeft && fit) {
                // Wrap in reading order, then lay the kept part out reversed, so that a
                // wrapped right-to-left line shows the characters it passed over.
                uint32_t breakIndex = 0;
                node.MeasureLine(std::wstring(rest), font, wrapWidth, &breakIndex);
                const size_t n = std::min(std::max<size_t>(breakIndex, 1), rest.size());
                owned.assign(rest.rbegin() + static_cast<std::ptrdiff_t>(rest.size() - n), rest.rend());
                q += n;
                segment = owned;
                width = node.MeasureLine(owned, font, FLT_MAX);
            } else {
                if (node.m_rightToLeft) {
                    owned.assign(rest.rbegin(), rest.rend());
                    segment = owned;
                }
                q += rest.size();
                if (measure) {
                    uint32_t breakIndex = 0;
                    width = node.MeasureLine(std::wstring(segment), font, wrapWidth, &breakIndex);
                    if (fit) {
                        const size_t n = std::max<size_t>(breakIndex, 1);
                        if (n < segment.size()) {
                            segment = segment.substr(0, n);
                            q -= rest.size() - n;
                        }
                    }
                }
            }

            float pen = 0.0f;
            if (fit) {
                if (node.m_justification == 1)
                    pen = x1 - width;
                else if (node.m_justification == 2)
                    pen = (x1 + x0) * 0.5f - width * 0.5f;
                else
                    pen = x0;
            } else if (inputs.m_wordsToClones) {
                pen = 0.0f;
            } else if (node.m_justification == 1) {
                pen = -width;
            } else if (node.m_justification == 2) {
                pen = width * -0.5f;
            }

            size_t i = 0;
            while (i < segment.size() && static_cast<uint32_t>(segment[i]) == separator)
                ++i;
            for (; i < segment.size(); ++i) {
                const uint32_t c = static_cast<uint32_t>(segment[i]);
                if (c == 0 || c == L'\n' || c == L'\r')
                    continue;
                float kern = 0.0f;
                if (i > 0 && (node.m_kerningMode == 0 || node.m_kerningMode == 1)) {
                    float kx = 0.0f, ky = 0.0f;
                    const uint32_t previous = static_cast<uint32_t>(segment[i - 1]);
                    if (node.m_kerningMode == 0)
                        font.GetKerning(previous, c, kx, ky);
                    else
                        font.GetOpticalKerning(previous, c, kx, ky);
                    kern = kx * node.m_kerningScale + 0.0f;
                }
                if (c == separator) {
                    if (b > 0) {
                        wi += 1.0f;
                        closeWord(w, f);
                        w += 1;
                    }
                    startWord(w, f);
                    b = 0;
                    if (inputs.m_wordsToClones)
                        pen = 0.0f;
                    else
                        pen += pointSize * node.m_wordSpacing * 16.0f;
                    if (i == 0 || static_cast<uint32_t>(segment[i - 1]) != separator)
                        ci += inputs.m_writeOnSpaceDuration;
                    continue;
                }
                b += 1;
                const Core::FontGlyph* glyph = font.GetGlyph(c);
                if (!glyph || glyph->m_outlinePointCount == 0)
                    continue;
                const float gx = letterScale * glyph->m_minX + pen + letterScale * kern;
                const float glyphWidth = glyph->m_maxX - glyph->m_minX;
                if (included() && f < characterCapacity) {
                    TextCharacterRecord& record = characters[f];
                    record.m_glyphIndex = font.IndexOf(*glyph);
                    record.m_x = gx - glyph->m_minX;
                    record.m_y = y;
                    record.m_firstVertex = result.m_vertices;
                    record.m_firstTriangle = result.m_triangles;
                    record.m_characterIndex = ci;
                    record.m_wordIndex = wi;
                    record.m_glyphWidth = glyphWidth < 0.0f ? -glyphWidth : glyphWidth;
                    record.m_firstFrontTriangle = result.m_frontTriangles;
                    record.m_firstBackTriangle = result.m_backTriangles;
                    record.m_firstEdge = result.m_edges;
                    record.m_wordNumber = w;
                    result.m_vertices += glyph->m_vertexCount;
                    result.m_triangles += glyph->m_triangleCount;
                    result.m_frontTriangles += glyph->m_frontTriangleCount;
                    result.m_backTriangles += glyph->m_triangleCount - glyph->m_frontTriangleCount;
                    result.m_edges += glyph->m_wingedEdgeCount;
                    f += 1;
                }
                minX = std::min(minX, gx);
                maxX = std::max(maxX, gx + glyphWidth);
                minY = std::min(minY, y + glyph->m_minY);
                maxY = std::max(maxY, y + glyph->m_maxY);
                pen = gx + glyphWidth + pointSize * node.m_letterGap * 16.0f +
                      (glyph->m_advance - glyph->m_maxX) * letterScale;
                ci += 1.0f;
            }

            y -= lineStep;
            if (b > 0) {
                wi += 1.0f;
                closeWord(w, f);
                w += 1;
            }
            startWord(w, f);
            b = 0;
            if (fit && y0 >= y)
                stopped = true;
        }
        return !stopped;
    });
    if (wordCount(w, f) > 0) {
        closeWord(w, f);
        w += 1;
    }

    result.m_characters = f;
    result.m_words = std::min(w, wordCapacity);
    result.m_minX = minX;
    result.m_minY = minY;
    result.m_maxX = maxX;
    result.m_maxY = maxY;
    return result;
}

} // namespace Orvane::Fwd
