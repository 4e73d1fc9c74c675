// The project reader's element rules, on small texts.
#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/ResourceCallback.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "LogCapture.h"
#include "ProjectTestUtil.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::CrLf;
using Testing::PlayerFactories;

// A node type still made by the stand-in node, which keeps the groups and properties the
// file names.
constexpr const char* kNull = "960B2100-3FF2-417F-B0C4-F2AE197D9AE2";

// A project of one scene and one layer holding the given elements.
std::string InLayer(const std::string& elements, const std::string& rootAttributes = "timeBase=\"100\"")
{
    return CrLf("<Orvane version=\"1\" " + rootAttributes + ">\n\t<Scene name=\"S\" id=\"1\">\n" +
                "\t\t<Layer name=\"L\" guid=\"layer-guid\">\n" + elements + "\t\t</Layer>\n\t</Scene>\n</Orvane>\n");
}

class ProjectLoad : public ::testing::Test {
protected:
    bool Load(const std::string& text, int32_t mode = DocXmlInterface::kModeFull)
    {
        m_document = std::make_unique<Document>();
        EXPECT_TRUE(m_document->Initialise());
        m_context = std::make_unique<LoadContext>();
        return LoadDocumentXml(m_context.get(), m_document.get(), text.data(), text.size(), mode);
    }
    Layer& FirstLayer() const { return *m_document->GetScene(0)->GetLayer(0); }

    PlayerFactories m_factories;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<LoadContext> m_context;
};

TEST_F(ProjectLoad, UnknownEffectClassIsSkippedWithItsSubtree)
{
    const std::string text = InLayer(std::string("<Effect classId=\"00000000-1111-2222-3333-444444444444\" "
                                                 "name=\"Gone\" guid=\"g1\">\n") +
                                     "\t<Time>\n\t<Segment start=\"0\" end=\"10\" />\n\t</Time>\n" +
                                     "\t<PropertyManager>\n\t\t<GRP name=\"A\">\n\t\t\t<PRP name=\"X\" value=\"1\">\n" +
                                     "\t\t\t</PRP>\n\t\t</GRP>\n\t</PropertyManager>\n" +
                                     "<Effect classId=\"" + kNull + "\" name=\"Inner\" guid=\"g2\">\n</Effect>\n" +
                                     "</Effect>\n<Effect>\n</Effect>\n" + "<Effect classId=\"" + kNull +
                                     "\" name=\"Kept\" guid=\"g3\">\n</Effect>\n");
    Orvane::Test::LogCapture capture;
    ASSERT_TRUE(Load(text)) << capture.DebugOutput();
    EXPECT_TRUE(capture.Contains("unable to create effect"));
    ASSERT_EQ(FirstLayer().GetNumNodes(), 1u);
    EXPECT_EQ(FirstLayer().GetNode(0)->GetName(), "Kept");
}

TEST_F(ProjectLoad, TimesAndResourceReferencesFollowTheFile)
{
    // No timeBase: hundredths of a second. A reference to a sub-resource keeps its high bits.
    const std::string text = CrLf(std::string("<Orvane>\n") +
                                  "\t<ResourceManager numResources=\"1\">\n"
                                  "\t\t<Resource id=\"7\" classId=\"7B2AA553-8DAC-470E-98AB-F97C9801D1C8\" "
                                  "reflectChanges=\"0\" >\n\t\t</Resource>\n\t</ResourceManager>\n"
                                  "\t<Scene name=\"S\">\n\t\t<Layer name=\"L\">\n"
                                  "\t<Time>\n\t<Segment start=\"100\" end=\"200\" uid=\"4\" />\n\t</Time>\n"
                                  "<Effect classId=\"" +
                                  kNull +
                                  "\" name=\"N\">\n\t<PropertyManager>\n\t\t<GRP name=\"A\">\n"
                                  "\t\t\t<PRP name=\"Image\" propertyType=\"2\" value=\"131079\">\n\t\t\t</PRP>\n"
                                  "\t\t\t<PRP name=\"Text\" propertyType=\"0\" value=\"say \xA2hi\xA2\">\n\t\t\t</PRP>\n"
                                  "\t\t</GRP>\n\t</PropertyManager>\n</Effect>\n"
                                  "\t\t</Layer>\n\t</Scene>\n</Orvane>\n");
    Orvane::Test::LogCapture capture;
    ASSERT_TRUE(Load(text)) << capture.DebugOutput();
    const TimeSegment* segment = FirstLayer().GetTime().GetSegment(0);
    EXPECT_EQ(segment->GetStart(), 6000);
    EXPECT_EQ(segment->GetEnd(), 12000);
    EXPECT_EQ(segment->GetUid(), 4);
    Node* node = FirstLayer().GetNode(0);
    EXPECT_FALSE(node->GetGuid().empty());
    EXPECT_EQ(node->FindProperty("A", "Image")->GetValueString(), std::to_string(1 + 65536 * 2));
    EXPECT_EQ(node->FindProperty("A", "Text")->GetValueString(), "say \"hi\"");
}

TEST_F(ProjectLoad, ImportGivesLayersNewGuidsThatQueueItemsFollow)
{
    std::string single = InLayer("");
    single.insert(single.rfind("</Orvane>"), CrLf("<RenderQueue>\n<LayerRenderQueueItem enabled=\"1\" "
                                                  "layerId=\"layer-guid\" targetFilename=\"a\">\n"
                                                  "</LayerRenderQueueItem>\n</RenderQueue>\n"));
    ASSERT_TRUE(Load(single, DocXmlInterface::kModeImport));
    const std::string guid = FirstLayer().GetGuid();
    EXPECT_NE(guid, "layer-guid");
    ASSERT_EQ(m_document->GetRenderQueue()->GetNumItems(), 1u);
    auto* item = dynamic_cast<LayerRenderQueueItem*>(m_document->GetRenderQueue()->GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLayerId(), guid);
}

TEST_F(ProjectLoad, ReplaceFlagKeepsOneLayerPerGuid)
{
    const std::string text = CrLf("<Orvane>\n\t<Scene name=\"S\">\n"
                                  "\t\t<Layer name=\"First\" guid=\"same\">\n\t\t</Layer>\n"
                                  "\t\t<Layer name=\"Second\" guid=\"same\">\n\t\t</Layer>\n"
                                  "\t</Scene>\n</Orvane>\n");
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(m_document->GetScene(0)->GetNumLayers(), 2u);

    m_document = std::make_unique<Document>();
    ASSERT_TRUE(m_document->Initialise());
    LoadContext context;
    context.SetFlags(LoadContext::kFlagReplaceLayers);
    ASSERT_TRUE(LoadDocumentXml(&context, m_document.get(), text.data(), text.size(), DocXmlInterface::kModeFull));
    ASSERT_EQ(m_document->GetScene(0)->GetNumLayers(), 1u);
    EXPECT_EQ(FirstLayer().GetName(), "Second");
    EXPECT_EQ(FirstLayer().GetGuid(), "same");
}

TEST_F(ProjectLoad, SettingsComeFromTheSettingsPass)
{
    const std::string settings = CrLf("<Orvane timeBase=\"6000\" >\n\t<Settings>\n"
                                      "\t\t<Title Value=\"Spelled &quot;Value&quot; &amp; more\"/>\n"
                                      "\t\t<EndBehavior other=\"5\" value=\"2\"/>\n"
                                      "\t\t<ShaderCombinations entries=\"A_1 B_2\"/>\n"
                                      "\t\t<AuthorData>\n\t\t\t<Author name=\"A &amp; B\" />\n\t\t</AuthorData>\n"
                                      "\t</Settings>\n\t<Scene name=\"S\">\n\t</Scene>\n</Orvane>\n");
    Document document;
    ASSERT_TRUE(document.Initialise());
    ASSERT_TRUE(LoadProject(&document, settings.data(), settings.size()));
    EXPECT_EQ(document.GetSettings().GetTitle(), "Spelled \"Value\" & more");
    EXPECT_EQ(document.GetSettings().GetEndBehavior(), 1);
    ASSERT_EQ(document.GetSettings().GetAuthors().size(), 1u);
    EXPECT_EQ(document.GetSettings().GetAuthors()[0], "A & B");
    EXPECT_EQ(document.GetNumScenes(), 1u);

    // The title round-trips through a save.
    const std::string saved = Testing::SaveText(document);
    Document again;
    ASSERT_TRUE(again.Initialise());
    ASSERT_TRUE(LoadProject(&again, saved.data(), saved.size()));
    EXPECT_EQ(again.GetSettings().GetTitle(), "Spelled \"Value\" & more");
    // Both passes read the shader pieces; the text does not grow from load to load.
    EXPECT_EQ(document.GetSettings().GetShaderCombinations(), "A_1 B_2");
    EXPECT_EQ(again.GetSettings().GetShaderCombinations(), "A_1 B_2");

    // The full pass alone leaves the title alone: it comes from the settings-only pass.
    ASSERT_TRUE(Load(settings, DocXmlInterface::kModeFull));
    EXPECT_EQ(m_document->GetSettings().GetTitle(), "Untitled Project");

    // The settings-only pass stops at the end of the author list.
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(Load(settings, DocXmlInterface::kModeSettingsOnly));
    EXPECT_EQ(m_document->GetSettings().GetTitle(), "Spelled \"Value\" & more");
    EXPECT_EQ(m_document->GetNumScenes(), 0u);
}

class ScreenHost : public ResourceCallback {
public:
    void OnLoadProgress(Resource*, float) override {}
    void SetLoadingScreenResource(Resource* resource) override { m_screen = resource; }
    void SetLoadingScreenResource2(Resource*) override {}
    Resource* m_screen = nullptr;
};

TEST_F(ProjectLoad, SettingsResourceIdsFollowTheRenumbering)
{
    const std::string text = CrLf(std::string("<Orvane timeBase=\"6000\" >\n\t<Settings>\n"
                                              "\t\t<LoadingScreenResource value=\"7\"/>\n"
                                              "\t\t<ExeIconResource value=\"9\"/>\n\t</Settings>\n") +
                                  "\t<ResourceManager numResources=\"2\">\n"
                                  "\t\t<Resource id=\"9\" classId=\"7B2AA553-8DAC-470E-98AB-F97C9801D1C8\" >\n"
                                  "\t\t</Resource>\n"
                                  "\t\t<Resource id=\"7\" classId=\"7B2AA553-8DAC-470E-98AB-F97C9801D1C8\" >\n"
                                  "\t\t</Resource>\n\t</ResourceManager>\n</Orvane>\n");
    Document document;
    ASSERT_TRUE(document.Initialise());
    ScreenHost host;
    document.SetHost(&host);
    ASSERT_TRUE(LoadProject(&document, text.data(), text.size()));
    EXPECT_EQ(document.GetSettings().GetExeIconResource(), 1);
    EXPECT_EQ(document.GetSettings().GetLoadingScreenResource(), 2);
    ASSERT_NE(host.m_screen, nullptr);
    EXPECT_EQ(host.m_screen->GetId(), 2u);
}

// A modifier's own settings never reach the node's properties, whether or not its class
// can be made.
TEST_F(ProjectLoad, ModifierSettingsStayWithTheModifier)
{
    const std::string text = InLayer(std::string("<Effect classId=\"") + kNull + "\" name=\"N\" guid=\"g\">\n" +
                                     "\t<PropertyManager>\n\t\t<GRP name=\"Transform\">\n"
                                     "\t\t\t<PRP name=\"Position\" propertyType=\"1\" value=\"1,2,3\">\n"
                                     "\t\t\t\t<PropertyModifierManager>\n"
                                     "\t\t\t\t\t<PropertyModifier classId=\"00000000-0000-0000-0000-0000000000AB\">\n"
                                     "\t<PropertyManager>\n\t\t<GRP name=\"Transform\">\n"
                                     "\t\t\t<PRP name=\"Position\" value=\"9,9,9\">\n\t\t\t</PRP>\n"
                                     "\t\t</GRP>\n\t</PropertyManager>\n"
                                     "\t\t\t\t\t</PropertyModifier>\n\t\t\t\t</PropertyModifierManager>\n"
                                     "\t\t\t</PRP>\n"
                                     "\t\t\t<PRP name=\"Scale\" propertyType=\"1\" value=\"4\">\n\t\t\t</PRP>\n"
                                     "\t\t</GRP>\n\t</PropertyManager>\n</Effect>\n");
    Orvane::Test::LogCapture capture;
    ASSERT_TRUE(Load(text)) << capture.DebugOutput();
    EXPECT_TRUE(capture.Contains("unable to create propertyModifier"));
    Node* node = FirstLayer().GetNode(0);
    EXPECT_EQ(node->FindProperty("Transform", "Position")->GetValueString(), "1.000000,2.000000,3.000000");
    EXPECT_EQ(node->FindProperty("Transform", "Scale")->GetValueString(), "4.000000");
}

TEST_F(ProjectLoad, LastByteIsDroppedOnlyWhenNul)
{
    std::string text = InLayer("");
    Document withNul;
    ASSERT_TRUE(withNul.Initialise());
    const std::string stored = text + '\0';
    EXPECT_TRUE(LoadProject(&withNul, stored.data(), stored.size()));
    Document without;
    ASSERT_TRUE(without.Initialise());
    // The closing bracket is the last byte: keeping it is what makes the text whole.
    text.resize(text.rfind('>') + 1);
    EXPECT_TRUE(LoadProject(&without, text.data(), text.size()));
    Orvane::Test::LogCapture capture;
    Document cut;
    ASSERT_TRUE(cut.Initialise());
    EXPECT_FALSE(LoadProject(&cut, text.data(), text.rfind("</Orvane>")));
    EXPECT_TRUE(capture.Contains("Invalid script in project file."));
}

} // namespace
} // namespace Orvane::FXBase
