// The "Text" framework node: its catalogue row, properties, info text, property answers
// and how it drives the renderer's text node (settings, envelopes, font and text).
#include "FwdNodeTestUtil.h"

#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/PropertyGroup.h"
#include "fwd/FontResource.h"
#include "fwd/TextNode.h"
#include "fwdfx/FwdFontResource.h"
#include "fwdfx/FwdTextNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace FwdTextNodeTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace Fwd = Orvane::Fwd;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kTextId = "945BE7AE-E334-4530-9C91-C0E299DF54DB";

// A text node of the player's factories in a current document, with its own reference.
class TextNodeFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(true); }
    void TearDown() override
    {
        if (m_node)
            m_node->Release();
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    void Make(bool initialise)
    {
        if (m_node)
            m_node->Release();
        m_node = m_document.Create<FwdFX::FwdTextNode>(kTextId, initialise);
        ASSERT_NE(m_node, nullptr);
    }
    Fwd::TextNode& Engine() { return *static_cast<Fwd::TextNode*>(m_node->GetEngineNode()); }

    // A font resource of the document whose file holds `bytes`; answers its id.
    uint32_t AddFont(const std::string& bytes)
    {
        if (m_folder.empty()) {
            m_folder = std::filesystem::temp_directory_path() / ("orvane_text_node_" + std::to_string(::getpid()));
            std::filesystem::create_directories(m_folder);
        }
        FX::ResourceManager* manager = m_document.Get().GetResourceManager();
        const uint32_t id = manager->GetFreeResourceId();
        const std::string path = (m_folder / ("face" + std::to_string(id) + ".ttf")).string();
        std::ofstream(path, std::ios::binary) << bytes;
        auto* font = new FwdFX::FwdFontResource(nullptr);
        EXPECT_TRUE(font->Load(path));
        font->SetId(id);
        manager->AddResource(font);
        font->Release();
        return id;
    }

    PlayerDocument m_document;
    FwdFX::FwdTextNode* m_node = nullptr;
    std::filesystem::path m_folder;
};

TEST_F(TextNodeFixture, RowNamesAndPropertiesInTheirOrder)
{
    EXPECT_EQ(m_node->GetName(), "Text");
    EXPECT_STREQ(m_node->GetTypeName(), "Text");
    // The class colour; the factory then gives a created node its row's colour.
    auto* constructed = static_cast<FwdFX::FwdTextNode*>(FwdFX::FwdNodeCatalogue(5, 9));
    EXPECT_EQ(constructed->GetColour(), 0xFFAAFFu);
    constructed->Release();
    EXPECT_EQ(m_node->GetColour(), 0xCCAA99u);
    EXPECT_EQ(m_node->GetClassInfo().m_name, "Text");
    EXPECT_TRUE(m_node->KeepsUnknownProperties());
    EXPECT_EQ(Engine().GetTypeId(), 3u * 2897u);
    EXPECT_TRUE(Engine().IsKindOf(SG::TextNode::kTypeId));
    EXPECT_TRUE(Engine().IsKindOf(SG::Node::kTypeId));

    const std::string expected =
        "Font=0;Visible=1;Seen By Rays=1;Per Object Composite Alpha=1;Render Z Only=0;"
        "Render To Shadows Only=0;Shader=0;Text String=;Geometry Type=0;Words To Clones=0;"
        "Word Separator String= ;Kerning=1;Letter Spacing Scale=1;Letter Gap=0;Word Spacing=1;"
        "Line Spacing=1;Point Size=64;Right To Left Text=0;Write On Off Mode=0;Write Off Function=0;"
        "Write On Time=0;Write Off Time=0;Write Off Time Offset=1;Write On Space Duration=1;"
        "Write On/Off Fade Time=1;Justification=0;Kerning Mode=0;Axis=2;Size Scale=0.01;"
        "Extrude Amount=0.1;Static Geometry (Generate Only Once)=0;Circular=0;Circular Radius=15;"
        "Deformer Chunks Mode=0;Generator Shader=0;|Fit To Box=0;Box X0=-5;Box Y0=-5;Box X1=5;Box Y1=5;";
    std::string declared;
    for (const char* groupName : {"Attributes", "Text Box"}) {
        const FX::PropertyGroup* group = m_node->FindGroup(groupName);
        ASSERT_NE(group, nullptr) << groupName;
        if (!declared.empty())
            declared += "|";
        for (uint32_t i = 0; i < group->GetNumProperties(); ++i)
            declared += group->GetProperty(i)->GetName() + "=" + group->GetProperty(i)->GetDefaultValueText() + ";";
    }
    EXPECT_EQ(declared, expected);
}

TEST_F(TextNodeFixture, InfoTextShowsTheFirstLineOnly)
{
    const struct {
        const char* stored;
        const char* info;
    } cases[] = {
        {"", " <empty>"},
        {"Hello", ": Hello"},
        {"First\r\nSecond", ": First"},
        {"First\nSecond", ": First"},
        {"\xFE" "00480069", ": <unicode>"},
        // Stored text is Windows-1252: e acute and the euro sign.
        {"caf\xE9 \x80", ": caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Edit(m_node, "Attributes", "Text String", c.stored);
        EXPECT_EQ(m_node->GetInfoText(), c.info);
    }
}

TEST_F(TextNodeFixture, WithoutAFontTheEngineHoldsNoText)
{
    Edit(m_node, "Attributes", "Text String", "Hello");
    EXPECT_EQ(Engine().GetFont(), nullptr);
    EXPECT_TRUE(Engine().GetText().empty());
    EXPECT_TRUE(Engine().GetTargetText().empty());

    // A font file without bytes gives no font to set the text in either.
    Edit(m_node, "Attributes", "Font", std::to_string(AddFont("")));
    EXPECT_NE(Engine().GetFont(), nullptr);
    EXPECT_TRUE(Engine().GetText().empty());

    const uint32_t font = AddFont(std::string("\0\1\0\0tables", 10));
    Edit(m_node, "Attributes", "Font", std::to_string(font));
    EXPECT_EQ(Engine().GetText(), L"Hello");
    EXPECT_EQ(Engine().GetTargetText(), L"Hello");
    const auto* resource =
        dynamic_cast<FwdFX::FwdFontResource*>(m_document.Get().GetResourceManager()->FindResource(font));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Engine().GetFont(), resource->GetFont());

    // UTF-16 text decodes (with its closing zero character); removing the font clears it.
    Edit(m_node, "Attributes", "Text String", "\xFE" "00480069");
    EXPECT_EQ(Engine().GetText(), std::wstring(L"Hi\0", 3));
    Edit(m_node, "Attributes", "Font", "0");
    EXPECT_EQ(Engine().GetFont(), nullptr);
    EXPECT_TRUE(Engine().GetText().empty());
}

TEST_F(TextNodeFixture, LayoutChangesSetFontAndTextAgainOtherChangesDoNot)
{
    // Before initialisation only the rebuild itself reaches the engine node.
    Make(false);
    Edit(m_node, "Attributes", "Font", std::to_string(AddFont("font bytes")));
    EXPECT_EQ(Engine().m_pointSize, 64);
    // Values set without a rebuild stay away from the engine...
    m_node->FindProperty("Attributes", "Text String")->SetValueString("Later");
    m_node->FindProperty("Attributes", "Line Spacing")->SetValueString("3");
    Edit(m_node, "Attributes", "Visible", "0");
    EXPECT_TRUE(Engine().GetText().empty());
    EXPECT_EQ(Engine().m_lineSpacing, 1.0f);
    // ...until a change of the layout sets font and text with every layout value.
    Edit(m_node, "Attributes", "Point Size", "32");
    EXPECT_EQ(Engine().GetText(), L"Later");
    EXPECT_EQ(Engine().m_pointSize, 32);
    EXPECT_EQ(Engine().m_lineSpacing, 3.0f);
    EXPECT_EQ(Engine().m_face, 0);
    EXPECT_EQ(Engine().m_sizeFactor, 1.0f);
    EXPECT_EQ(Engine().m_style, 0);

    const struct {
        const char* property;
        const char* value;
        float Fwd::TextNode::*member;
    } layout[] = {
        {"Kerning", "0.5", &Fwd::TextNode::m_kerningScale},
        {"Letter Spacing Scale", "2", &Fwd::TextNode::m_letterSpacingScale},
        {"Letter Gap", "0.25", &Fwd::TextNode::m_letterGap},
        {"Word Spacing", "4", &Fwd::TextNode::m_wordSpacing},
    };
    for (const auto& c : layout) {
        SCOPED_TRACE(c.property);
        Edit(m_node, "Attributes", c.property, c.value);
        EXPECT_EQ(Engine().*c.member, std::stof(c.value));
    }
}

TEST_F(TextNodeFixture, SettingsAndEnvelopesReachTheEngineNode)
{
    const struct {
        const char* property;
        const char* value;
        int32_t Fwd::TextNode::*member;
    } settings[] = {
        {"Write On Off Mode", "4", &Fwd::TextNode::m_writeOnOffMode},
        {"Write Off Function", "1", &Fwd::TextNode::m_writeOffFunction},
        {"Justification", "2", &Fwd::TextNode::m_justification},
        {"Axis", "0", &Fwd::TextNode::m_axis},
        {"Kerning Mode", "1", &Fwd::TextNode::m_kerningMode},
        {"Static Geometry (Generate Only Once)", "1", &Fwd::TextNode::m_staticGeometry},
        {"Circular", "1", &Fwd::TextNode::m_circular},
        {"Deformer Chunks Mode", "1", &Fwd::TextNode::m_deformerChunksMode},
        {"Geometry Type", "1", &Fwd::TextNode::m_geometryType},
        {"Render Z Only", "1", &Fwd::TextNode::m_renderZOnly},
        {"Render To Shadows Only", "1", &Fwd::TextNode::m_renderToShadowsOnly},
        {"Words To Clones", "1", &Fwd::TextNode::m_wordsToClones},
        {"Right To Left Text", "1", &Fwd::TextNode::m_rightToLeft},
    };
    for (const auto& c : settings) {
        SCOPED_TRACE(c.property);
        Edit(m_node, "Attributes", c.property, c.value);
        EXPECT_EQ(Engine().*c.member, std::stoi(c.value));
    }
    Edit(m_node, "Attributes", "Size Scale", "0.5");
    EXPECT_EQ(Engine().m_sizeScale, 0.5f);
    Edit(m_node, "Attributes", "Circular Radius", "7");
    EXPECT_EQ(Engine().m_circularRadius, 7.0f);
    Edit(m_node, "Text Box", "Fit To Box", "1");
    EXPECT_EQ(Engine().m_fitToBox, 1);
    Edit(m_node, "Attributes", "Word Separator String", "-");
    EXPECT_EQ(Engine().m_wordSeparator, L"-");
    EXPECT_EQ(Engine().m_uberShader, nullptr);
    EXPECT_EQ(Engine().m_generatorShader, nullptr);

    // Engine defaults differ from the properties' defaults: the binding hands over the
    // property values, under the engine's names.
    const struct {
        const char* group;
        const char* property;
        const char* envelope;
        float value;
    } envelopes[] = {
        {"Attributes", "Visible", "Visible", 1.0f},
        {"Attributes", "Seen By Rays", "Seen By Rays", 1.0f},
        {"Attributes", "Extrude Amount", "Extrude Amount", 0.1f},
        {"Attributes", "Per Object Composite Alpha", "Per Object Composite Alpha", 1.0f},
        {"Attributes", "Write On Time", "Write On Time", 0.0f},
        {"Attributes", "Write Off Time", "Write Off Time", 0.0f},
        {"Attributes", "Write Off Time Offset", "Write Off - On Offset", 1.0f},
        {"Attributes", "Write On Space Duration", "Write On Space Duration", 1.0f},
        {"Attributes", "Write On/Off Fade Time", "Write On/Off Fade Time", 1.0f},
        {"Text Box", "Box X0", "Box X0", -5.0f},
        {"Text Box", "Box Y0", "Box Y0", -5.0f},
        {"Text Box", "Box X1", "Box X1", 5.0f},
        {"Text Box", "Box Y1", "Box Y1", 5.0f},
    };
    for (const auto& c : envelopes) {
        SCOPED_TRACE(c.property);
        Orvane::Core::Envelope* envelope = Engine().FindEnvelope(c.envelope);
        ASSERT_NE(envelope, nullptr);
        EXPECT_FLOAT_EQ(envelope->GetDefaultValue(), c.value);
        Edit(m_node, c.group, c.property, "0.75");
        EXPECT_FLOAT_EQ(envelope->GetDefaultValue(), 0.75f);
    }
    EXPECT_EQ(Engine().FindEnvelope("Alpha")->GetDefaultValue(), 1.0f);
}

TEST_F(TextNodeFixture, SyncIntoAnotherTextNodeKeepsFitToBoxAndTextOnItsOwn)
{
    Edit(m_node, "Attributes", "Font", std::to_string(AddFont("font bytes")));
    Edit(m_node, "Attributes", "Text String", "Own");
    Edit(m_node, "Attributes", "Axis", "1");
    Edit(m_node, "Text Box", "Fit To Box", "1");
    Edit(m_node, "Text Box", "Box X1", "9");

    Fwd::TextNode other;
    m_node->SyncEngineNode(&other);
    EXPECT_EQ(other.m_axis, 1);
    EXPECT_FLOAT_EQ(other.FindEnvelope("Box X1")->GetDefaultValue(), 9.0f);
    EXPECT_EQ(other.m_fitToBox, 0);
    EXPECT_TRUE(other.GetText().empty());
    EXPECT_EQ(Engine().GetText(), L"Own");

    // A scene-graph text node takes the layout settings; the drawing ones have no place.
    SG::TextNode plain;
    m_node->SyncEngineNode(&plain);
    EXPECT_EQ(plain.m_axis, 1);
    EXPECT_FLOAT_EQ(plain.FindEnvelope("Box X1")->GetDefaultValue(), 9.0f);

    // Any other engine node leaves the settings to the own engine node.
    SG::Node transform;
    Engine().m_axis = 2;
    m_node->SyncEngineNode(&transform);
    EXPECT_EQ(Engine().m_axis, 1);
}

TEST_F(TextNodeFixture, PropertyAnswers)
{
    const struct {
        const char* property;
        const char* options;
    } options[] = {
        {"Geometry Type", "0=Polygons;1=Bitmaps;"},
        {"Write On Off Mode", "0=None;1=Words;2=Letters;3=Words (Normalised);4=Letters (Normalised);"},
        {"Write Off Function", "0=Envelope;1=Offset Write On;"},
        {"Justification", "0=Left;1=Right;2=Centre;"},
        {"Kerning Mode", "0=Kerning Table;1=Optical;"},
        {"Axis", "0=X;1=Y;2=Z;"},
        {"Deformer Chunks Mode", "0=Letters;1=Words;"},
    };
    for (const auto& c : options) {
        SCOPED_TRACE(c.property);
        Answer answer;
        Ask(m_node, FX::kInfoOptions, "Attributes", c.property, answer);
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(OptionsText(answer.request.m_options), c.options);
        Answer widget;
        Ask(m_node, FX::kInfoWidget, "Attributes", c.property, widget);
        EXPECT_TRUE(widget.answered);
        EXPECT_EQ(widget.request.m_widget, FX::kWidgetDropDown);
    }
    const struct {
        const char* group;
        const char* property;
    } toggles[] = {
        {"Attributes", "Static Geometry (Generate Only Once)"}, {"Attributes", "Circular"},
        {"Text Box", "Fit To Box"},                             {"Attributes", "Render Z Only"},
        {"Attributes", "Render To Shadows Only"},               {"Attributes", "Words To Clones"},
        {"Attributes", "Right To Left Text"},
    };
    for (const auto& c : toggles) {
        SCOPED_TRACE(c.property);
        Answer answer;
        Ask(m_node, FX::kInfoWidget, c.group, c.property, answer);
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.request.m_widget, FX::kWidgetCheckBox);
    }
    const struct {
        const char* property;
        const char* classId;
    } resources[] = {
        {"Shader", "E7D95F1F-F293-4266-B369-EC3C5865317C"},
        {"Font", "36DD23EC-2C91-439A-98F6-D82D56FC43FD"},
        {"Generator Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"},
    };
    for (const auto& c : resources) {
        SCOPED_TRACE(c.property);
        Answer answer;
        Ask(m_node, FX::kInfoResourceTypes, "Attributes", c.property, answer);
        EXPECT_TRUE(answer.answered);
        ASSERT_EQ(answer.request.m_resourceClassIds.GetCount(), 1u);
        EXPECT_STREQ(*answer.request.m_resourceClassIds.At(0), c.classId);
    }
    Answer step;
    step.request.m_step = 0.01f;
    Ask(m_node, FX::kInfoStep, "Attributes", "Extrude Amount", step);
    EXPECT_TRUE(step.answered);
    EXPECT_EQ(step.request.m_step, 1.0f);

    // Editable only while their switch is on.
    const struct {
        const char* switchGroup;
        const char* switchName;
        const char* group;
        const char* property;
    } enabled[] = {
        {"Text Box", "Fit To Box", "Text Box", "Box X0"},
        {"Text Box", "Fit To Box", "Text Box", "Box Y1"},
        {"Attributes", "Write On Off Mode", "Attributes", "Write Off Function"},
        {"Attributes", "Write On Off Mode", "Attributes", "Write On Time"},
        {"Attributes", "Write On Off Mode", "Attributes", "Write Off Time Offset"},
        {"Attributes", "Write On Off Mode", "Attributes", "Write On/Off Fade Time"},
        {"Attributes", "Circular", "Attributes", "Circular Radius"},
    };
    for (const auto& c : enabled) {
        SCOPED_TRACE(c.property);
        Answer off;
        Ask(m_node, FX::kInfoEnabled, c.group, c.property, off);
        EXPECT_TRUE(off.answered);
        EXPECT_FALSE(off.request.m_enabled);
        Edit(m_node, c.switchGroup, c.switchName, "2");
        Answer on;
        Ask(m_node, FX::kInfoEnabled, c.group, c.property, on);
        EXPECT_TRUE(on.answered);
        EXPECT_TRUE(on.request.m_enabled);
        Edit(m_node, c.switchGroup, c.switchName, "0");
    }

    // Everything else is the base's: the transform group's answers stay.
    Answer other;
    Ask(m_node, FX::kInfoEnabled, "Attributes", "Point Size", other);
    EXPECT_TRUE(other.request.m_enabled);
    Answer visible;
    Ask(m_node, FX::kInfoWidget, "Attributes", "Visible", visible);
    EXPECT_NE(visible.request.m_widget, FX::kWidgetCheckBox);
}

TEST(FwdTextNodeFile, LineAndMaterialValuesSurviveASave)
{
    PlayerDocument factories;
    FX::Document document;
    ASSERT_TRUE(document.Initialise());
    FX::Node* text = FwdFX::Testing::LoadSingleNode(
        document, kTextId,
        "\t\t<GRP name=\"Lines\">\n"
        "\t\t\t<PRP name=\"Line Width\" propertyType=\"1\" numChannels=\"1\" value=\"0.250000\">\n"
        "\t\t\t</PRP>\n\t\t</GRP>\n"
        "\t\t<GRP name=\"Material\">\n"
        "\t\t\t<PRP name=\"Specularity\" propertyType=\"1\" numChannels=\"1\" value=\"0.625000\">\n"
        "\t\t\t</PRP>\n\t\t</GRP>\n"
        "\t\t<GRP name=\"Attributes\">\n"
        "\t\t\t<PRP name=\"Point Size\" propertyType=\"1\" numChannels=\"1\" value=\"24\">\n"
        "\t\t\t</PRP>\n\t\t</GRP>\n");
    ASSERT_NE(dynamic_cast<FwdFX::FwdTextNode*>(text), nullptr);
    EXPECT_EQ(text->FindProperty("Attributes", "Point Size")->GetValueString(), "24");
    ASSERT_NE(text->FindProperty("Lines", "Line Width"), nullptr);
    ASSERT_NE(text->FindProperty("Material", "Specularity"), nullptr);
    const std::string saved = FwdFX::Testing::SaveText(document);
    EXPECT_NE(saved.find("<PRP name=\"Line Width\""), std::string::npos);
    EXPECT_NE(saved.find("value=\"0.250000\""), std::string::npos);
    EXPECT_NE(saved.find("<PRP name=\"Specularity\""), std::string::npos);
    EXPECT_NE(saved.find("value=\"0.625000\""), std::string::npos);
}

} // namespace FwdTextNodeTests
