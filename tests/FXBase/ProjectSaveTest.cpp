// The project writer: the exact text of an empty document, free texts with quotes, the
// failure chain, and load-save round trips of the sample.
#include "Core/System/MemStream.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Resource/Resource.h"
#include "LogCapture.h"
#include "ProjectTestUtil.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Orvane::FXBase {
namespace {

using Testing::CrLf;
using Testing::PlayerFactories;
using Testing::SaveText;

constexpr const char* kSaveNullId = "7EA4164D-A7A7-4724-9179-75CDB318A845";

std::string SettingsText(const Settings& settings)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    EXPECT_TRUE(settings.Save(&context));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

TEST(ProjectSave, EmptyDocumentWritesItsGoldenText)
{
    PlayerFactories factories;
    Document document;
    ASSERT_TRUE(document.Initialise());
    const std::string text = SaveText(document);
    // The settings block is the settings writer's own (tested with it).
    const std::string expected = CrLf("<Orvane version=\"1\" isCompiledProject=\"0\" build=\"\" timeBase=\"6000\" >\n") +
                                 SettingsText(document.GetSettings()) +
                                 CrLf("\t<XRefDocuments>\n"
                                      "\t</XRefDocuments>\n"
                                      "\t<RenderTargetCache>\n"
                                      "\t</RenderTargetCache>\n"
                                      "\t<OutputFeedManager>\n"
                                      "\t</OutputFeedManager>\n"
                                      "\t<ResourceManager numResources=\"0\">\n"
                                      "\t</ResourceManager>\n"
                                      "\t\t<RenderQueue>\n"
                                      "\t\t</RenderQueue>\n"
                                      "</Orvane>\n") +
                                 std::string(1, '\0');
    EXPECT_EQ(text, expected);
}

TEST(ProjectSave, QuotesInFreeTextsRoundTrip)
{
    PlayerFactories factories;
    const std::string name = "say \"hi\" & <go>";
    std::string saved;
    {
        Document document;
        ASSERT_TRUE(document.Initialise());
        auto* scene = new Scene();
        scene->SetName(name);
        document.AddScene(scene);
        scene->Release();
        auto* layer = new Layer();
        layer->SetName(name);
        layer->SetGuid("guid \"q\"");
        scene->AddLayer(layer);
        Effect* node = document.CreateEffect(kSaveNullId);
        ASSERT_NE(node, nullptr);
        node->SetName(name);
        node->SetExdesc(name);
        node->GenerateGuid();
        auto* segment = new TimeSegment(0, 600);
        segment->SetName(name);
        node->GetTime().AddSegment(segment);
        layer->AddNode(node);
        node->Release();
        document.GetSettings().SetTitle(name);
        saved = SaveText(document);
    }
    EXPECT_NE(saved.find("name=\"say &quot;hi&quot; & <go>\""), std::string::npos) << saved;

    Document loaded;
    ASSERT_TRUE(loaded.Initialise());
    Orvane::Test::LogCapture capture;
    ASSERT_TRUE(LoadProject(&loaded, saved.data(), saved.size())) << capture.DebugOutput();
    EXPECT_EQ(loaded.GetSettings().GetTitle(), name);
    Scene& scene = *loaded.GetScene(0);
    EXPECT_EQ(scene.GetName(), name);
    Layer& layer = *scene.GetLayer(0);
    EXPECT_EQ(layer.GetName(), name);
    EXPECT_EQ(layer.GetGuid(), "guid \"q\"");
    Node& node = *layer.GetNode(0);
    EXPECT_EQ(node.GetName(), name);
    EXPECT_EQ(node.GetExdesc(), name);
    ASSERT_EQ(node.GetTime().GetNumSegments(), 2u);
    EXPECT_EQ(node.GetTime().GetSegment(1)->GetName(), name);
}

// A node whose writer fails.
class FailingNode : public Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    bool Save(SaveContext*) override { return false; }
};

TEST(ProjectSave, FailingNodeStopsTheSaveWithEachLevelReported)
{
    PlayerFactories factories;
    Document document;
    ASSERT_TRUE(document.Initialise());
    auto* scene = new Scene();
    document.AddScene(scene);
    scene->Release();
    auto* layer = new Layer();
    scene->AddLayer(layer);
    auto* node = new FailingNode();
    layer->AddNode(node);
    node->Release();

    Orvane::Test::LogCapture capture;
    Core::MemStream stream;
    SaveContext context(&stream);
    EXPECT_FALSE(document.Save(&context));
    EXPECT_TRUE(capture.Contains("unable to save node"));
    EXPECT_TRUE(capture.Contains("unable to save layer"));
    EXPECT_TRUE(capture.Contains("unable to save scene"));
    EXPECT_GT(stream.GetSize(), 0u);

    capture.Clear();
    SaveContext empty;
    EXPECT_FALSE(document.Save(&empty));
    EXPECT_TRUE(capture.Contains("invalid scriptStream"));
    EXPECT_FALSE(document.Save(nullptr));
    EXPECT_TRUE(capture.Contains("invalid saveContext"));
}

// load -> save A -> load A -> save B: A equals B byte for byte. Without the sample's folder
// the CSV file is missing and its resource stays a placeholder; the Image Plane row is a
// stand-in.
TEST(ProjectSave, SampleWithMissingFileSavesTheSameTextTwice)
{
    PlayerFactories factories;
    const std::string text = Testing::SampleText();
    std::string first;
    {
        Document document;
        ASSERT_TRUE(document.Initialise());
        ASSERT_TRUE(LoadProject(&document, text.data(), text.size()));
        first = SaveText(document);
    }
    Document again;
    ASSERT_TRUE(again.Initialise());
    ASSERT_TRUE(LoadProject(&again, first.data(), first.size()));
    EXPECT_EQ(first, SaveText(again));
    // The placeholder keeps the importer's class and its file name.
    EXPECT_NE(first.find("classId=\"6B320F1F-48BB-4214-99B5-FF01DEDA59BA\""), std::string::npos);
    EXPECT_NE(first.find("value=\"basic.csv\""), std::string::npos);
    EXPECT_NE(first.find("<FolderResource id=\"1\"/>"), std::string::npos);
    EXPECT_NE(first.find("<CuePoint name=\"Drop\" time=\"1500\""), std::string::npos);
    EXPECT_NE(first.find("<DisplayGroup name=\"Geometry\""), std::string::npos);
    EXPECT_NE(first.find("<SelectionSetProperties name=\"Bright\">"), std::string::npos);
    // The Null keeps its position; the stand-in row keeps what the file gave it.
    EXPECT_NE(first.find("<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\""), std::string::npos);
    EXPECT_NE(first.find("value=\"3.000000\""), std::string::npos);
    EXPECT_NE(first.find("<PRP name=\"Image\" propertyType=\"2\" numChannels=\"1\""), std::string::npos);
}

} // namespace
} // namespace Orvane::FXBase

namespace Orvane::FXBase {
namespace {

TEST(ProjectSave, SaveLayerWritesOneLayerWithTheResourcesItUses)
{
    PlayerFactories factories;
    const std::string text = Testing::SampleText();
    Document document;
    ASSERT_TRUE(document.Initialise());
    ASSERT_TRUE(LoadProject(&document, text.data(), text.size()));
    Scene& main = *document.GetScene(0);

    auto saveLayer = [&document](const Layer* layer) {
        Core::MemStream stream;
        SaveContext context(&stream);
        EXPECT_TRUE(document.SaveLayer(&context, layer));
        return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
    };
    const std::string stage = saveLayer(main.GetLayer(0));
    EXPECT_NE(stage.find("<ResourceManager numResources=\"1\">"), std::string::npos) << stage;
    EXPECT_NE(stage.find("name=\"Stage\""), std::string::npos);
    EXPECT_EQ(stage.find("name=\"Hidden\""), std::string::npos);
    EXPECT_EQ(stage.find("<RenderQueue>"), std::string::npos);
    EXPECT_EQ(stage.back(), '\0');
    const std::string hidden = saveLayer(main.GetLayer(1));
    EXPECT_NE(hidden.find("<ResourceManager numResources=\"0\">"), std::string::npos) << hidden;

    Document loaded;
    ASSERT_TRUE(loaded.Initialise());
    ASSERT_TRUE(LoadProject(&loaded, stage.data(), stage.size()));
    ASSERT_EQ(loaded.GetNumScenes(), 1u);
    ASSERT_EQ(loaded.GetScene(0)->GetNumLayers(), 1u);
    EXPECT_EQ(loaded.GetScene(0)->GetLayer(0)->GetNumNodes(), 4u);
}

} // namespace
} // namespace Orvane::FXBase

namespace Orvane::FXBase {
namespace {

// Every free text of the sample holding a double quote: the saved text carries "&quot;"
// in its place, loads again and saves the same text.
TEST(ProjectSave, QuotesInEveryNameOfTheSampleRoundTrip)
{
    PlayerFactories factories;
    const std::vector<std::pair<std::string, std::string>> names = {
        {"<Scene name=\"Main\"", "<Scene name=\"Ma&quot;in\""},
        {"name=\"Stage\"", "name=\"St&quot;age\""},
        {"name=\"Intro\"", "name=\"In&quot;tro\""},
        {"<DisplayGroup name=\"Geometry\"", "<DisplayGroup name=\"Geo&quot;metry\""},
        {"name=\"Null\"", "name=\"Nu&quot;ll\""},
        {"name=\"Input\"", "name=\"In&quot;put\""},
        {"<SelectionSet name=\"Everything\"", "<SelectionSet name=\"Every&quot;thing\""},
        {"<SelectionSetProperties name=\"Bright\"", "<SelectionSetProperties name=\"Br&quot;ight\""},
        {"<CuePoint name=\"Drop\"", "<CuePoint name=\"Dr&quot;op\""},
        {"<Folder name=\"Tables\"", "<Folder name=\"Ta&quot;bles\""},
        {"name=\"Main Output\"", "name=\"Main &quot;Output&quot;\""},
        {"targetFilename=\"stage.mp4\"", "targetFilename=\"st&quot;age.mp4\""},
        {"reflectChanges=\"0\" >", "exdesc=\"a &quot;b&quot;\" reflectChanges=\"0\" >"},
    };
    std::string text = Testing::SampleText();
    for (const auto& [from, to] : names) {
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text = Testing::ReplaceAll(text, from, to);
    }
    Orvane::Test::LogCapture capture;
    std::string first;
    {
        Document document;
        ASSERT_TRUE(document.Initialise());
        ASSERT_TRUE(LoadProject(&document, text.data(), text.size())) << capture.DebugOutput();
        EXPECT_EQ(document.GetScene(0)->GetName(), "Ma\"in");
        EXPECT_EQ(document.GetResourceManager()->GetFolder(0)->GetName(), "Ta\"bles");
        EXPECT_EQ(document.GetResourceManager()->GetResource(0)->GetDescription(), "a \"b\"");
        first = SaveText(document);
    }
    for (const auto& [from, to] : names)
        EXPECT_NE(first.find(to), std::string::npos) << to << "\n" << first;
    Document again;
    ASSERT_TRUE(again.Initialise());
    ASSERT_TRUE(LoadProject(&again, first.data(), first.size())) << capture.DebugOutput();
    EXPECT_EQ(SaveText(again), first);
    EXPECT_EQ(again.GetScene(0)->GetLayer(0)->GetName(), "St\"age");
    EXPECT_EQ(again.GetResourceManager()->GetFolder(0)->GetName(), "Ta\"bles");
}

} // namespace
} // namespace Orvane::FXBase
