// The sample project of examples/basic, loaded the way the player loads a project.
#include "Core/System/FileStream.h"
#include "FXBase/Application/CuePoint.h"
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FrameStep.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/ResourceCallback.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/SelectionSet.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Effect/BaseRootNode.h"
#include "FXBase/Effect/GroupNode.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/CSVResource.h"
#include "FXBase/Resource/Resource.h"
#include "LogCapture.h"
#include "ProjectTestUtil.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::PlayerFactories;

constexpr const char* kStageLayer = "6f1c2a1e-3b7d-4c55-9a0e-1d2b3c4d5e01";

class CountingHost : public ResourceCallback {
public:
    void OnLoadProgress(Resource* resource, float) override { ++(resource ? m_resources : m_nodes); }
    void SetLoadingScreenResource(Resource*) override {}
    void SetLoadingScreenResource2(Resource*) override {}
    int m_resources = 0;
    int m_nodes = 0;
};

class SampleProject : public ::testing::Test {
protected:
    // Loads the sample into m_document as the player does; the sample's folder is searched
    // for the files the project names.
    bool Load()
    {
        const std::string text = Testing::SampleText();
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\0');
        Core::BaseFileStream::ScopedSearchPath folder(Testing::SampleFolder() + "/");
        m_document = std::make_unique<Document>();
        EXPECT_TRUE(m_document->Initialise());
        m_document->SetHost(&m_host);
        return LoadProject(m_document.get(), text.data(), text.size());
    }

    Layer* StageLayer() const { return m_document->GetScene(0)->GetLayer(0); }
    Node* FindNode(const char* name) const { return StageLayer()->FindNodeByName(name); }

    PlayerFactories m_factories;
    CountingHost m_host;
    std::unique_ptr<Document> m_document;
};

TEST_F(SampleProject, LoadsEveryPartInTwoPasses)
{
    ASSERT_TRUE(Load());
    Document& document = *m_document;

    // Settings come from the settings-only pass.
    EXPECT_EQ(document.GetSettings().GetTitle(), "Basic Sample");
    ASSERT_EQ(document.GetSettings().GetAuthors().size(), 1u);
    EXPECT_EQ(document.GetSettings().GetAuthors()[0], "Orvane Samples");

    // Scenes and layers.
    ASSERT_EQ(document.GetNumScenes(), 2u);
    EXPECT_EQ(document.GetScene(0)->GetId(), 7);
    EXPECT_EQ(document.GetScene(1)->GetName(), "Second");
    Scene& main = *document.GetScene(0);
    ASSERT_EQ(main.GetNumLayers(), 2u);
    Layer& stage = *main.GetLayer(0);
    EXPECT_EQ(stage.GetGuid(), kStageLayer);
    ASSERT_EQ(stage.GetTime().GetNumSegments(), 2u);
    EXPECT_EQ(stage.GetTime().GetSegment(1)->GetStart(), 72000);
    EXPECT_EQ(stage.GetTime().GetSegment(1)->GetName(), "Outro");
    EXPECT_FALSE(main.GetLayer(1)->IsVisible());

    // Nodes, each with its segment; the Null carries a sub-node.
    ASSERT_EQ(stage.GetNumNodes(), 4u);
    Node* root = FindNode("Root");
    Node* null = FindNode("Null");
    Node* plane = FindNode("Image Plane");
    Node* group = FindNode("Group");
    ASSERT_TRUE(root && null && plane && group);
    EXPECT_EQ(stage.GetRootNode(), root);
    // The renderer's root node: its graph is built and the project's own cameras show.
    auto* rootNode = dynamic_cast<BaseRootNode*>(root);
    ASSERT_NE(rootNode, nullptr);
    EXPECT_GT(rootNode->GetNumRebuilds(), 0u);
    EXPECT_EQ(rootNode->GetEngineScene()->GetRoot()->GetChild(0), &rootNode->GetPerspectivePivot());
    EXPECT_EQ(root->FindProperty("Attributes", "Current Camera")->GetValueString(), "-1");
    EXPECT_EQ(rootNode->GetEngineScene()->m_cameraOverride, nullptr);
    ASSERT_EQ(null->GetNumSubNodes(), 1u);
    EXPECT_EQ(null->GetSubNode(0)->GetTime().GetSegment(0)->GetStart(), 6000);
    EXPECT_EQ(null->GetSubNode(0)->GetTime().GetSegment(0)->GetAnchors(), 1);
    for (Node* node : {root, null, plane, group})
        EXPECT_EQ(node->GetTime().GetNumSegments(), 1u) << node->GetName();
    EXPECT_EQ(m_host.m_nodes, 6);

    // Properties: a keyed one, a 4-channel one, and the resource reference renumbered.
    auto* glow = dynamic_cast<PropertyNumber*>(root->FindProperty("Attributes", "Backdrop Glow"));
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->GetKeyframe(), nullptr);
    Property* colour = root->FindProperty("Attributes", "Background Colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetNumChannels(), 4u);
    Property* image = plane->FindProperty("Attributes", "Image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetValueString(), "1");

    // Resource 7 became 1 and sits in its folder.
    ResourceManager& resources = *document.GetResourceManager();
    ASSERT_EQ(resources.GetNumResources(), 1u);
    EXPECT_EQ(resources.GetResource(0)->GetId(), 1u);
    EXPECT_NE(dynamic_cast<CSVResource*>(resources.GetResource(0)), nullptr);
    ASSERT_EQ(resources.GetNumFolders(), 1u);
    EXPECT_EQ(resources.GetFolder(0)->GetName(), "Tables");
    ASSERT_EQ(resources.GetFolder(0)->GetNumResources(), 1u);
    EXPECT_EQ(resources.GetFolder(0)->GetResource(0), resources.GetResource(0));
    EXPECT_EQ(m_host.m_resources, 1);

    // Links.
    ASSERT_EQ(root->GetChildLinks().size(), 2u);
    EXPECT_EQ(root->GetChildLinks()[0].m_guid, null->GetGuid());
    ASSERT_EQ(plane->GetInputLinks().size(), 1u);
    EXPECT_EQ(plane->GetInputLinks()[0].m_inputName, "Transform Source");
    ASSERT_TRUE(GroupNode::IsGroup(group));
    auto* groupNode = static_cast<GroupNode*>(group);
    ASSERT_EQ(groupNode->GetNumConnectors(), 1u);
    EXPECT_EQ(groupNode->GetConnector(0)->m_name, "Input");
    ASSERT_EQ(groupNode->GetConnector(0)->m_mode0.size(), 1u);

    // Layer parts: display group, selection set, preset, cue point (25 at base 100).
    ASSERT_EQ(stage.GetNumDisplayGroups(), 1u);
    EXPECT_EQ(null->GetDisplayGroupKey(), stage.GetDisplayGroup(0)->GetKey());
    ASSERT_EQ(stage.GetNumSelectionSets(), 1u);
    EXPECT_EQ(stage.GetSelectionSet(0)->GetNodeIds().size(), 1u);
    EXPECT_EQ(stage.GetSelectionSet(0)->GetProperties().size(), 1u);
    ASSERT_EQ(stage.GetNumPresets(), 1u);
    EXPECT_EQ(stage.GetPreset(0)->GetValues().size(), 1u);
    ASSERT_EQ(stage.GetCuePointManager()->GetNumCuePoints(), 1u);
    EXPECT_EQ(stage.GetCuePointManager()->GetCuePoint(0)->GetTime(), 1500);

    // The output display with its feed, and the layer's render-queue item.
    EXPECT_EQ(document.GetOutputFeedManager()->GetDisplays().GetCount(), 1u);
    EXPECT_EQ(document.GetOutputFeedManager()->GetFeedRegions().GetCount(), 1u);
    ASSERT_EQ(document.GetRenderQueue()->GetNumItems(), 1u);
    auto* item = dynamic_cast<LayerRenderQueueItem*>(document.GetRenderQueue()->GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLayerId(), kStageLayer);
    EXPECT_EQ(item->GetLayer(), &stage);
}

TEST_F(SampleProject, SteppedFramesInterpolateTheKeyedProperty)
{
    ASSERT_TRUE(Load());
    Scene& main = *m_document->GetScene(0);
    auto* glow = dynamic_cast<PropertyNumber*>(FindNode("Root")->FindProperty("Attributes", "Backdrop Glow"));
    ASSERT_NE(glow, nullptr);
    const double ticksPerSecond = Document::kTicksPerSecond;
    for (double seconds : {0.0, 1.0, 2.0, 2.5}) {
        Document::SetCurrent(m_document.get());
        StepSceneFrame(main, seconds * ticksPerSecond, 1.0 / 60.0);
    }
    EXPECT_NEAR(glow->GetValue(0), 0.5f, 1e-5f);
}

TEST_F(SampleProject, SavesTheSameTextTwice)
{
    ASSERT_TRUE(Load());
    const std::string first = Testing::SaveText(*m_document);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), '\0');

    Core::BaseFileStream::ScopedSearchPath folder(Testing::SampleFolder() + "/");
    Document again;
    ASSERT_TRUE(again.Initialise());
    ASSERT_TRUE(LoadProject(&again, first.data(), first.size()));
    const std::string second = Testing::SaveText(again);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("<Title value=\"Basic Sample\"/>"), std::string::npos);
}

} // namespace
} // namespace Orvane::FXBase
