// The text layout's two passes over the synthetic box font: line handling, write-on
// windows, fitting into the text box with word wrap, justification, right-to-left wrap
// and the character and word records field by field.
#include "Core/Renderer/Font.h"
#include "fwd/TextLayout.h"
#include "scenegraph/TextNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace TextLayoutTests {

namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;

struct Laid {
    Fwd::TextLayoutCounts counts;
    Fwd::TextLayoutResult result;
    std::vector<Fwd::TextCharacterRecord> characters;
    std::vector<Fwd::TextWordRecord> words;
};

class TextLayoutTest : public testing::Test {
protected:
    Laid Lay(const std::wstring& text)
    {
        Laid laid;
        laid.counts = Fwd::CountText(node, font, text, inputs.m_separator);
        laid.characters.resize(laid.counts.m_glyphCharacters);
        laid.words.resize(laid.counts.m_glyphCharacters);
        laid.result = Fwd::LayOutText(node, font, text, inputs, laid.counts, laid.characters.data(),
                                      static_cast<uint32_t>(laid.characters.size()), laid.words.data(),
                                      static_cast<uint32_t>(laid.words.size()));
        laid.characters.resize(laid.result.m_characters);
        laid.words.resize(laid.result.m_words);
        return laid;
    }
    // The glyph characters of the records, in record order.
    std::wstring Glyphs(const Laid& laid) const
    {
        std::wstring out;
        for (const Fwd::TextCharacterRecord& record : laid.characters)
            out.push_back(static_cast<wchar_t>(font.GetGlyphAt(record.m_glyphIndex).m_character));
        return out;
    }
    float LineStep() const { return static_cast<float>(node.m_pointSize * 64 + 100) * node.m_sizeFactor; }

    Core::Font font{64, 1.0f};
    Scenegraph::TextNode node;
    Fwd::TextLayoutInputs inputs;
};

TEST_F(TextLayoutTest, LinesSpacesAndCarriageReturns)
{
    const Laid plain = Lay(L"AB\nC");
    ASSERT_EQ(plain.characters.size(), 3u);
    EXPECT_EQ(plain.characters[0].m_x, 0.0f);
    EXPECT_EQ(plain.characters[2].m_y, -LineStep());

    struct Case {
        const wchar_t* text;
        float secondLineY; // baseline of the last record, in line steps
    };
    const Case cases[] = {
        {L"   AB\nC", -1.0f},   // leading spaces are ignored
        {L"AB\n    \nC", -2.0f}, // a line of spaces still moves down one step
        {L"AB\n\n\nC", -1.0f},  // blank lines are skipped
        {L"AB\r\nC\r", -1.0f},  // carriage returns add nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
        const Laid laid = Lay(c.text);
        ASSERT_EQ(laid.characters.size(), 3u);
        EXPECT_EQ(laid.characters[0].m_x, plain.characters[0].m_x);
        EXPECT_EQ(laid.characters[1].m_x, plain.characters[1].m_x);
        EXPECT_EQ(laid.characters[2].m_x, plain.characters[2].m_x);
        EXPECT_EQ(laid.characters[2].m_y, c.secondLineY * LineStep());
    }
}

TEST_F(TextLayoutTest, WriteOnWindowsByCharacter)
{
    inputs.m_fadeTime = 1.0f;
    inputs.m_writeOnTime = 3.0f;
    node.m_writeOnOffMode = 2;
    EXPECT_EQ(Glyphs(Lay(L"ABCDE")), L"ABC");
    // A run of spaces counts "Write On Space Duration" once: C and D sit at 2 + 2 and 5.
    inputs.m_writeOnSpaceDuration = 2.0f;
    inputs.m_writeOnTime = 5.0f;
    const Laid spaced = Lay(L"AB   CD");
    EXPECT_EQ(Glyphs(spaced), L"ABC");
    node.m_writeOnOffMode = 0;
    const Laid all = Lay(L"AB   CD");
    ASSERT_EQ(all.characters.size(), 4u);
    EXPECT_EQ(all.characters[2].m_characterIndex, 4.0f);
    EXPECT_EQ(all.characters[3].m_characterIndex, 5.0f);
    EXPECT_EQ(all.characters[2].m_wordIndex, 1.0f);

    // Mode 4: the times are fractions of the character count.
    node.m_writeOnOffMode = 4;
    inputs.m_writeOnSpaceDuration = 1.0f;
    inputs.m_writeOnTime = 0.5f;
    const Laid half = Lay(L"ABCDEF");
    EXPECT_EQ(Glyphs(half), L"ABC");
    EXPECT_EQ(half.result.m_on, 3.0f);
    EXPECT_EQ(half.result.m_off, -6.0f);
    EXPECT_EQ(half.result.m_fade, 6.0f);
}

TEST_F(TextLayoutTest, FitToBoxWrapsDropsLinesAndSurvivesAZeroSizeScale)
{
    node.m_fitToBox = 1;
    node.m_sizeScale = 0.01f;
    const float box = 64.0f / 0.01f; // glyph units per box unit
    inputs.m_boxX0 = 0.0f;
    inputs.m_boxY1 = 0.0f;
    inputs.m_boxY0 = -1000.0f;
    // Narrower than one glyph: every segment still holds one character.
    inputs.m_boxX1 = 100.0f / box;
    const Laid narrow = Lay(L"ABCD");
    ASSERT_EQ(narrow.characters.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(narrow.characters[i].m_y, -LineStep() * static_cast<float>(i + 1));
        EXPECT_EQ(narrow.characters[i].m_x, 0.0f);
    }
    // Wide enough for one word per line; "Box Y0" keeps only the first two lines.
    inputs.m_boxX1 = 3.0f * 4096.0f / box;
    inputs.m_boxY0 = -2.5f * LineStep() / box;
    const Laid words = Lay(L"AB CD EF GH");
    EXPECT_EQ(Glyphs(words), L"ABCD");
    ASSERT_EQ(words.characters.size(), 4u);
    EXPECT_EQ(words.characters[2].m_y, -2.0f * LineStep());
    EXPECT_EQ(words.characters[2].m_x, 0.0f);

    node.m_sizeScale = 0.0f;
    const Laid zero = Lay(L"AB CD");
    ASSERT_FALSE(zero.characters.empty());
    for (const Fwd::TextCharacterRecord& record : zero.characters) {
        EXPECT_TRUE(std::isfinite(record.m_x));
        EXPECT_TRUE(std::isfinite(record.m_y));
    }
}

TEST_F(TextLayoutTest, WrappedRightToLeftTextKeepsTheCharactersItPassedOver)
{
    node.m_fitToBox = 1;
    node.m_rightToLeft = 1;
    const float box = 64.0f / node.m_sizeScale;
    inputs.m_boxX0 = 0.0f;
    inputs.m_boxX1 = 3.0f * 4096.0f / box;
    inputs.m_boxY1 = 0.0f;
    inputs.m_boxY0 = -1000.0f;
    // In reading order the lines are "AB" and "CD EF"; each shows reversed. Cutting the
    // reversed line instead would show "FE" twice and lose "AB".
    EXPECT_EQ(Glyphs(Lay(L"AB CD EF")), L"BAFEDC");
    // Unwrapped, each line is laid out reversed.
    node.m_fitToBox = 0;
    EXPECT_EQ(Glyphs(Lay(L"AB CD\nEF")), L"DCBAFE");
}

TEST_F(TextLayoutTest, RightJustificationWithoutABoxEndsAtZero)
{
    node.m_justification = 1;
    const Laid right = Lay(L"AB C");
    EXPECT_EQ(right.result.m_maxX, 0.0f);
    EXPECT_LT(right.result.m_minX, 0.0f);
    node.m_justification = 2;
    const Laid centred = Lay(L"AB C");
    // The line's width runs from the pen to the last glyph's right edge: centred, it ends
    // at half of it.
    const float lineWidth = font.GetGlyph('A')->m_minX - right.result.m_minX;
    EXPECT_EQ(centred.result.m_maxX, lineWidth * 0.5f);
}

TEST_F(TextLayoutTest, TabsAloneGenerateNothing)
{
    const Laid tabs = Lay(L"\t\t \t");
    EXPECT_EQ(tabs.counts.m_triangleTotal, 0u);
    EXPECT_EQ(tabs.counts.m_vertexTotal, 0u);
    EXPECT_EQ(tabs.result.m_characters, 0u);
}

TEST_F(TextLayoutTest, RecordsOfTwoWordsFieldByField)
{
    const Laid laid = Lay(L"ab cd");
    EXPECT_EQ(laid.counts.m_characterCount, 5u);
    EXPECT_EQ(laid.counts.m_wordCount, 2u);
    EXPECT_EQ(laid.counts.m_glyphCharacters, 5u); // the space has a glyph without outline
    ASSERT_EQ(laid.characters.size(), 4u);
    ASSERT_EQ(laid.words.size(), 2u);

    // Expected values from the metrics table, as the layout's rules place them.
    const float height = 4096.0f;
    const Core::SyntheticGlyphMetrics& row = Core::FindSyntheticGlyphMetrics('a');
    const float minX = row.m_minX * height, maxX = row.m_maxX * height, advance = row.m_advance * height;
    const float width = maxX - minX;
    const float step = minX + width + (advance - maxX); // pen advance per letter: the advance
    const float space = 64.0f * 1.0f * 16.0f;
    const float xs[4] = {0.0f, step, 2 * step + space, 3 * step + space};
    const wchar_t letters[4] = {L'a', L'b', L'c', L'd'};
    const Core::FontGlyph& glyph = *font.GetGlyph('a');
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Fwd::TextCharacterRecord& r = laid.characters[i];
        EXPECT_EQ(r.m_glyphIndex, font.GetGlyphIndex(letters[i]));
        EXPECT_EQ(r.m_x, xs[i]);
        EXPECT_EQ(r.m_y, 0.0f);
        EXPECT_EQ(r.m_firstVertex, i * glyph.m_vertexCount);
        EXPECT_EQ(r.m_firstTriangle, i * glyph.m_triangleCount);
        EXPECT_EQ(r.m_characterIndex, i < 2 ? float(i) : float(i + 1));
        EXPECT_EQ(r.m_wordIndex, i < 2 ? 0.0f : 1.0f);
        EXPECT_EQ(r.m_glyphWidth, width);
        EXPECT_EQ(r.m_firstFrontTriangle, i * glyph.m_frontTriangleCount);
        EXPECT_EQ(r.m_firstBackTriangle, i * (glyph.m_triangleCount - glyph.m_frontTriangleCount));
        EXPECT_EQ(r.m_firstEdge, i * glyph.m_wingedEdgeCount);
        EXPECT_EQ(r.m_wordNumber, i < 2 ? 0u : 1u);
    }
    EXPECT_EQ(laid.words[0].m_firstCharacter, 0u);
    EXPECT_EQ(laid.words[0].m_characterCount, 2u);
    EXPECT_EQ(laid.words[1].m_firstCharacter, 2u);
    EXPECT_EQ(laid.words[1].m_characterCount, 2u);

    EXPECT_EQ(laid.result.m_vertices, 4 * glyph.m_vertexCount);
    EXPECT_EQ(laid.result.m_triangles, 4 * glyph.m_triangleCount);
    EXPECT_EQ(laid.result.m_frontTriangles, 4 * glyph.m_frontTriangleCount);
    EXPECT_EQ(laid.result.m_edges, 4 * glyph.m_wingedEdgeCount);
    EXPECT_EQ(laid.result.m_minX, minX);
    EXPECT_EQ(laid.result.m_maxX, xs[3] + minX + width);
    EXPECT_EQ(laid.result.m_minY, row.m_minY * height);
    EXPECT_EQ(laid.result.m_maxY, row.m_maxY * height);
}

TEST_F(TextLayoutTest, RecordsBeyondTheBuffersAreDropped)
{
    const std::wstring text = L"AB CD";
    const Fwd::TextLayoutCounts counts = Fwd::CountText(node, font, text, L' ');
    std::vector<Fwd::TextCharacterRecord> characters(3);
    std::vector<Fwd::TextWordRecord> words(1);
    const Fwd::TextLayoutResult result =
        Fwd::LayOutText(node, font, text, inputs, counts, characters.data(), 3, words.data(), 1);
    EXPECT_EQ(result.m_characters, 3u);
    EXPECT_EQ(result.m_words, 1u);
    EXPECT_EQ(words[0].m_characterCount, 2u);
}

TEST(ReverseTextTest, ReversesTheCharacters)
{
    EXPECT_EQ(Fwd::ReverseText(L"abc d"), L"d cba");
    EXPECT_EQ(Fwd::ReverseText(L""), L"");
}

} // namespace TextLayoutTests
