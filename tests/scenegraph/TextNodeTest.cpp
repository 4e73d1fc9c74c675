// The 3D text object: its kind, its envelopes, how font and text are set, line measuring
// with its break point, the text taken from text string nodes and copying into another node.
#include "Core/Renderer/Font.h"
#include "Core/Renderer/FontResource.h"
#include "scenegraph/Node.h"
#include "scenegraph/TextNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <iterator>
#include <string>

namespace TextNodeTests {

namespace SG = Orvane::Scenegraph;

TEST(TextNode, KindAndEnvelopesInOrder)
{
    SG::TextNode text;
    EXPECT_EQ(text.GetTypeId(), 3u * 2897u);
    EXPECT_TRUE(text.IsKindOf(SG::Node::kTypeId));
    SG::Envelope* buffer[64];
    SG::EnvelopeList list(buffer, 64);
    text.GetEnvelopes(list);
    SG::Node plain;
    SG::Envelope* transformBuffer[64];
    SG::EnvelopeList transform(transformBuffer, 64);
    plain.GetEnvelopes(transform);
    const uint32_t first = transform.GetCount();
    const struct {
        const char* name;
        float value;
    } expected[] = {
        {"Box X0", 0.0f},        {"Box Y0", 0.0f},         {"Box X1", 1.0f},
        {"Box Y1", 1.0f},        {"Alpha", 1.0f},          {"Write On Time", 0.0f},
        {"Write Off Time", 0.0f}, {"Write Off - On Offset", 0.0f}, {"Extrude Amount", 0.0f},
        {"Visible", 1.0f},       {"Seen By Rays", 1.0f},   {"Write On Space Duration", 1.0f},
        {"Per Object Composite Alpha", 1.0f},
    };
    ASSERT_EQ(list.GetCount(), first + std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(list.At(first + i)->m_name, expected[i].name);
        EXPECT_EQ(list.At(first + i)->GetDefaultValue(), expected[i].value);
    }
}

TEST(TextNode, SetFontAndTextStoresItsArgumentsAndNeedsAFont)
{
    Orvane::Core::FontResource font;
    font.SetData("face", 4);
    SG::TextNode text;
    text.SetFontAndText(&font, 20, 1, 2.0f, 3, 0.5f, 1.5f, 0.25f, 2.5f, 3.5f, L"Two\nlines");
    EXPECT_EQ(text.GetFont(), &font);
    EXPECT_EQ(text.GetText(), L"Two\nlines");
    EXPECT_EQ(text.GetTargetText(), L"Two\nlines");
    EXPECT_EQ(text.m_pointSize, 20);
    EXPECT_EQ(text.m_face, 1);
    EXPECT_EQ(text.m_sizeFactor, 2.0f);
    EXPECT_EQ(text.m_style, 3);
    EXPECT_EQ(text.m_kerningScale, 0.5f);
    EXPECT_EQ(text.m_letterSpacingScale, 1.5f);
    EXPECT_EQ(text.m_letterGap, 0.25f);
    EXPECT_EQ(text.m_wordSpacing, 2.5f);
    EXPECT_EQ(text.m_lineSpacing, 3.5f);

    // Without a font, or with one holding no bytes, both texts are emptied; the values
    // are still kept.
    Orvane::Core::FontResource empty;
    const Orvane::Core::FontResource* fonts[] = {nullptr, &empty};
    for (const Orvane::Core::FontResource* none : fonts) {
        text.SetFontAndText(&font, 20, 0, 1.0f, 0, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, L"Back");
        ASSERT_EQ(text.GetText(), L"Back");
        text.SetFontAndText(none, 12, 0, 1.0f, 0, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, L"Gone");
        EXPECT_EQ(text.GetFont(), none);
        EXPECT_TRUE(text.GetText().empty());
        EXPECT_TRUE(text.GetTargetText().empty());
        EXPECT_EQ(text.m_pointSize, 12);
    }
}

namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;

class TextNodeTest : public testing::Test {
protected:
    // Pen advance of a box letter of the upper-case row at letter spacing 1, no gap.
    float Letter() const { return font.GetGlyph('A')->m_advance; }
    float Right(wchar_t c) const { return font.GetGlyph(c)->m_maxX - font.GetGlyph(c)->m_minX; }

    Core::Font font{64, 1.0f};
    Scenegraph::TextNode node;
};

TEST_F(TextNodeTest, MeasureLineSpacesLettersAsTheLayoutDoes)
{
    const float space = 64.0f * 16.0f;
    const float a = font.GetGlyph('A')->m_minX;
    // Leading spaces and line ends add nothing; the width ends at the last glyph's edge.
    EXPECT_EQ(node.MeasureLine(L"A", font, FLT_MAX), a + Right('A'));
    EXPECT_EQ(node.MeasureLine(L"  A\r\n", font, FLT_MAX), a + Right('A'));
    EXPECT_EQ(node.MeasureLine(L"AB", font, FLT_MAX), Letter() + a + Right('B'));
    EXPECT_EQ(node.MeasureLine(L"A B", font, FLT_MAX), Letter() + space + a + Right('B'));
    EXPECT_EQ(node.MeasureLine(L"\t", font, FLT_MAX), 0.0f);
    // Letter gap and word spacing scale as the layout scales them.
    node.m_letterGap = 0.5f;
    node.m_wordSpacing = 2.0f;
    EXPECT_EQ(node.MeasureLine(L"A B", font, FLT_MAX), Letter() + 64.0f * 0.5f * 16.0f + 2.0f * space + a + Right('B'));
}

TEST_F(TextNodeTest, MeasureLineBreaksAtTheLastSpaceThatFits)
{
    const float space = 64.0f * 16.0f;
    const float whole = node.MeasureLine(L"AB CD EF", font, FLT_MAX);
    // The pen after a space is the width kept for a break there.
    const float firstBreak = 2.0f * Letter() + space;
    const float secondBreak = 4.0f * Letter() + 2.0f * space;
    const struct {
        float maxWidth;
        uint32_t breakIndex;
        float width;
    } cases[] = {
        {whole + 1.0f, 8, whole},             // it fits: the text's length and the whole width
        {secondBreak + 1.0f, 5, secondBreak}, // the last space that still fits
        {firstBreak + 1.0f, 2, firstBreak},
        {10.0f, 0, 0.0f},                     // no space fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxWidth);
        uint32_t breakIndex = 99;
        EXPECT_EQ(node.MeasureLine(L"AB CD EF", font, c.maxWidth, &breakIndex), c.width);
        EXPECT_EQ(breakIndex, c.breakIndex);
    }
}

class TextSource : public Scenegraph::Node, public Scenegraph::TextStringSource {
public:
    std::wstring GetTextString(double) override { return m_string; }
    float GetTextAlpha(double) override { return m_textAlpha; }
    std::wstring m_string;
    float m_textAlpha = 1.0f;
};

TEST_F(TextNodeTest, TextStringNodesReplaceTheTextAndScaleItsAlpha)
{
    Core::FontResource resource;
    resource.SetData("x", 1);
    node.SetFontAndText(&resource, 64, 0, 1.0f, 0, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, L"target");
    TextSource first, second, disabled;
    for (TextSource* source : {&first, &second, &disabled})
        source->SetEndTime(10.0);
    first.m_string = L"first";
    first.m_textAlpha = 0.5f;
    second.m_string = L"second";
    second.m_textAlpha = 0.5f;
    second.SetStartTime(2.0);
    disabled.m_string = L"disabled";
    disabled.m_enabled = 0;
    node.m_textStringNodesInput.Connect(&first);
    node.m_textStringNodesInput.Connect(&second);
    node.m_textStringNodesInput.Connect(&disabled);

    node.UpdateTextFromInputs(1.0); // the second starts at 2
    EXPECT_EQ(node.GetText(), L"first");
    EXPECT_EQ(node.GetInputAlpha(), 0.5f);
    node.UpdateTextFromInputs(3.0);
    EXPECT_EQ(node.GetText(), L"second");
    EXPECT_EQ(node.GetInputAlpha(), 0.25f);
    node.m_textStringNodesInput.DisconnectAll();
    node.UpdateTextFromInputs(3.0);
    EXPECT_EQ(node.GetText(), L"target");
    EXPECT_EQ(node.GetInputAlpha(), 1.0f);
}

TEST_F(TextNodeTest, CopyFromCopiesValuesFontTextsAndEnvelopes)
{
    Core::FontResource resource;
    resource.SetData("x", 1);
    node.SetFontAndText(&resource, 48, 0, 1.0f, 0, 0.5f, 1.25f, 0.1f, 2.0f, 1.5f, L"copy me");
    node.m_justification = 2;
    node.m_circular = 1;
    node.m_circularRadius = 3.0f;
    node.m_extrudedMaterialColour[1] = 0.25f;
    node.GetExtrudeAmountEnvelope().SetDefaultValue(0.7f);
    node.GetBoxX1Envelope().CreateKeyframe();

    Scenegraph::TextNode other;
    node.CopyFrom(other);
    EXPECT_EQ(other.GetFont(), &resource);
    EXPECT_EQ(other.GetText(), L"copy me");
    EXPECT_EQ(other.GetTargetText(), L"copy me");
    EXPECT_EQ(other.m_pointSize, 48);
    EXPECT_EQ(other.m_kerningScale, 0.5f);
    EXPECT_EQ(other.m_letterSpacingScale, 1.25f);
    EXPECT_EQ(other.m_wordSpacing, 2.0f);
    EXPECT_EQ(other.m_lineSpacing, 1.5f);
    EXPECT_EQ(other.m_justification, 2);
    EXPECT_EQ(other.m_circular, 1);
    EXPECT_EQ(other.m_circularRadius, 3.0f);
    EXPECT_EQ(other.m_extrudedMaterialColour[1], 0.25f);
    EXPECT_EQ(other.GetExtrudeAmountEnvelope().GetDefaultValue(), 0.7f);
    EXPECT_EQ(other.GetBoxX1Envelope().GetKeyframe(), node.GetBoxX1Envelope().GetKeyframe());
}

} // namespace TextNodeTests
