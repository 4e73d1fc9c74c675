// The 3D text object: its kind, its envelopes and how font and text are set.
#include "Core/Renderer/FontResource.h"
#include "scenegraph/TextNode.h"

#include <gtest/gtest.h>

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

} // namespace TextNodeTests
