#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Scene.h"
#include "scenegraph/Scene.h"

#include "FXBaseTestUtil.h"
#include "TestEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::FXBase;
using Testing::Ref;
using Testing::TraceEffect;

namespace {

std::vector<ChildLink> ChildLinksOf(const Node& node)
{
    return node.GetChildLinks();
}

// A node whose engine node lists the input "Image" (for the connected marks).
class ImageInputEngine : public Scenegraph::BaseNode {
public:
    uint32_t GetInputs(Scenegraph::InputList& out) override
    {
        out.Add(&m_image);
        out.Add(&m_mask);
        return out.GetCount();
    }
    Core::NodeInput m_image{"Image", 1000};
    Core::NodeInput m_mask{"Mask", 1000};
};

class ImageEffect : public Effect {
public:
    ImageEffect()
    {
        m_engine.m_image.SetFlags(0);
        m_engine.m_mask.SetFlags(0);
    }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    ImageInputEngine m_engine;

protected:
    ~ImageEffect() override = default;
};

bool IsConnected(const Node& node, const std::string& name)
{
    for (const NodeInputRecord& record : node.GetInputRecords()) {
        if (record.m_name == name)
            return record.m_connected;
    }
    return false;
}

} // namespace

TEST(NodeLinks, ChildLinksNeedAGuidAndRemovalKeepsChildNodeLinks)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    Ref<TraceEffect> other(new TraceEffect("o"));
    other->SetGuid("H");
    node->AddChildLink("G");
    node->AddChildLink("G", "3");
    node->AddChildLink(other.get());
    node->AddChildLink(std::string());
    node->AddChildLink(static_cast<Node*>(nullptr));
    node->AddChildLink("G"); // no duplicate check
    EXPECT_EQ(node->GetNumChildLinks(), 4u);

    node->RemoveChildLink("G");
    EXPECT_EQ(ChildLinksOf(*node.get()), (std::vector<ChildLink>{{"G", "3"}, {"H", ""}}));
    node->RemoveChildLink(std::string());
    node->RemoveChildLink(other.get());
    EXPECT_EQ(ChildLinksOf(*node.get()), (std::vector<ChildLink>{{"G", "3"}}));
    ASSERT_NE(node->GetChildLink(0), nullptr);
    EXPECT_EQ(node->GetChildLink(0)->m_subNodeId, "3");
}

TEST(NodeLinks, InputLinksAreKeptOnceAndMarkTheirInputConnected)
{
    Ref<ImageEffect> node(new ImageEffect());
    node->RebuildInputs();
    ASSERT_FALSE(IsConnected(*node.get(), "Image"));

    const InputLink link{"G", "", "X", "Image"};
    node->AddInputLink(link);
    node->AddInputLink(link);
    EXPECT_EQ(node->GetNumInputLinks(), 1u);
    EXPECT_TRUE(IsConnected(*node.get(), "Image"));
    EXPECT_FALSE(IsConnected(*node.get(), "Mask"));

    node->AddInputLink(InputLink{"G", "", "Y", "Image"});
    EXPECT_EQ(node->GetNumInputLinks(), 2u);

    // The adders without a GUID or node add nothing; the appenders skip the check.
    node->AddInputLink(std::string(), "Mask");
    node->AddInputLink(static_cast<Node*>(nullptr), "Mask");
    node->AppendInputLink("G", "X", "Image");
    EXPECT_EQ(node->GetNumInputLinks(), 3u);
    EXPECT_FALSE(IsConnected(*node.get(), "Mask"));
    node->AppendInputLink("M", "", "Mask");
    EXPECT_FALSE(IsConnected(*node.get(), "Mask"));

    // A rebuild recomputes the marks from the links.
    node->RebuildInputs();
    EXPECT_TRUE(IsConnected(*node.get(), "Mask"));
}

TEST(NodeLinks, RemovingInputLinksKeepsLinksFromChildNodes)
{
    Ref<ImageEffect> node(new ImageEffect());
    node->RebuildInputs();
    node->AddInputLink(InputLink{"G", "", "X", "Image"});
    node->AddInputLink(InputLink{"G", "7", "", "Image"});
    node->AddInputLink(InputLink{"H", "", "", "Image"});
    node->AddInputLink(InputLink{"G", "", "", "Mask"});

    node->RemoveInputLink("G", "Image");
    EXPECT_EQ(node->GetInputLinks(), (std::vector<InputLink>{{"G", "7", "", "Image"},
                                                            {"H", "", "", "Image"},
                                                            {"G", "", "", "Mask"}}));
    node->RemoveInputLink("G", std::string()); // needs both texts
    EXPECT_EQ(node->GetNumInputLinks(), 3u);

    node->RemoveInputLinksTo("Image");
    EXPECT_EQ(node->GetInputLinks(), (std::vector<InputLink>{{"G", "7", "", "Image"}, {"G", "", "", "Mask"}}));
    // The marks of the input stay as they were.
    EXPECT_TRUE(IsConnected(*node.get(), "Image"));
    node->RemoveInputLinksTo(std::string());
    EXPECT_EQ(node->GetNumInputLinks(), 2u);
}

TEST(NodeLinks, ChildNodesAreFoundOnlyAfterTheIndexIsRebuilt)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    auto* first = new Node::ChildNode(node.get());
    first->m_uid = "7";
    auto* second = new Node::ChildNode(node.get());
    second->m_uid = "7";
    node->AddChildNode(first);
    EXPECT_EQ(first->GetOwnerNode(), node.get());
    EXPECT_EQ(node->FindChildNode("7"), nullptr);

    node->RebuildChildNodeIndex();
    EXPECT_EQ(node->FindChildNode("7"), first);
    node->AddChildNode(second);
    node->RebuildChildNodeIndex();
    EXPECT_EQ(node->FindChildNode("7"), first);
    EXPECT_EQ(node->GetChildNodeUid(second), "7");
    EXPECT_EQ(node->FindChildNode("8"), nullptr);
    EXPECT_EQ(node->GetNumChildNodes(), 2u);
    EXPECT_EQ(node->GetChildNode(1), second);

    std::vector<Node::ChildNode*> collected;
    node->CollectChildNodes(collected);
    EXPECT_EQ(collected, (std::vector<Node::ChildNode*>{first, second}));

    node->DeleteChildNodes();
    EXPECT_EQ(node->GetNumChildNodes(), 0u);
    EXPECT_EQ(node->GetChildNodeUid(first), "7"); // the index is stale until rebuilt
    node->RebuildChildNodeIndex();
    EXPECT_EQ(node->FindChildNode("7"), nullptr);
}

TEST(NodeLinks, ChildNodeOwnsItsEngineNodeAndBuildsItsInputs)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    auto* child = new Node::ChildNode(node.get());
    node->AddChildNode(child);
    auto* engine = new ImageInputEngine();
    child->SetEngineNode(engine);
    child->m_inputLinks.push_back(InputLink{"G", "", "", "Mask"});
    child->RebuildInputs();
    ASSERT_EQ(child->GetInputRecords().size(), 2u);
    EXPECT_TRUE(child->GetInputRecords()[0].m_connected); // flag word 1
    engine->m_image.SetFlags(0);
    engine->m_mask.SetFlags(0);
    child->RebuildInputs();
    EXPECT_FALSE(child->GetInputRecords()[0].m_connected);
    EXPECT_TRUE(child->GetInputRecords()[1].m_connected); // from its own link
    EXPECT_EQ(child->FindEnvelope("Nothing"), nullptr);
    // The engine node goes with the child node (the sanitizer would see a leak).
}

TEST(NodeLinks, DetachingSubNodesStopsThemAndLeavesTheReferenceToTheCaller)
{
    Ref<Layer> layer(new Layer());
    Ref<TraceEffect> parent(new TraceEffect("p"));
    Ref<TraceEffect> a(new TraceEffect("a"));
    Ref<TraceEffect> b(new TraceEffect("b"));
    Ref<TraceEffect> leaf(new TraceEffect("leaf"));
    Ref<TraceEffect> stranger(new TraceEffect("s"));
    layer->AddNode(parent.get());
    parent->AddSubNode(a.get());
    parent->AddSubNode(b.get());
    a->AddSubNode(leaf.get());

    EXPECT_FALSE(parent->DetachSubNode(stranger.get()));
    EXPECT_FALSE(parent->DetachSubNode(nullptr));
    EXPECT_TRUE(stranger->m_received.empty());

    EXPECT_TRUE(parent->DetachSubNode(a.get()));
    ASSERT_EQ(a->m_received.size(), 1u);
    EXPECT_EQ(a->m_received[0].m_type, kEventStop);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetLayer(), nullptr);
    EXPECT_EQ(leaf->GetLayer(), nullptr);
    EXPECT_EQ(parent->GetNumSubNodes(), 1u);
    EXPECT_EQ(parent->GetSubNode(0), b.get());
    EXPECT_EQ(a->Release(), 1u); // the parent's reference passed to this caller

    // The detached node may join another parent now; RemoveSubNode releases.
    b->AddRef();
    EXPECT_TRUE(parent->RemoveSubNode(b.get()));
    EXPECT_EQ(b->Release(), 1u);
    EXPECT_TRUE(b->AddSubNode(a.get()));
}

TEST(LayerLookups, NodesAreFoundByGuidAndNameAfterTheMapsAreRebuilt)
{
    Document document;
    Ref<Scene> scene(new Scene());
    Ref<Layer> layer(new Layer());
    document.AddScene(scene.get());
    scene->AddLayer(layer.get());
    layer->AddRef(); // the scene took over the creation reference; the Ref keeps its own
    layer->SetGuid("L1");

    Ref<TraceEffect> top(new TraceEffect("Top"));
    Ref<TraceEffect> sub(new TraceEffect("Sub"));
    Ref<TraceEffect> twin(new TraceEffect("Top"));
    top->SetGuid("g-top");
    sub->SetGuid("g-sub");
    twin->SetGuid("g-twin");
    layer->AddNode(top.get());
    top->AddSubNode(sub.get());
    layer->AddNode(twin.get());

    EXPECT_EQ(layer->FindNodeByGuid("g-sub"), nullptr);
    layer->RebuildNodeMaps();
    EXPECT_EQ(layer->FindNodeByGuid("g-sub"), sub.get());
    EXPECT_EQ(layer->FindNodeByGuid("g-twin"), twin.get());
    EXPECT_EQ(layer->FindNodeByName("Top"), top.get()); // the first of equal names
    EXPECT_EQ(layer->FindNodeByGuid("missing"), nullptr);

    std::vector<Node*> all;
    layer->CollectAllNodes(all);
    EXPECT_EQ(all, (std::vector<Node*>{top.get(), sub.get(), twin.get()}));

    EXPECT_EQ(layer->GetRootNode(), nullptr);
    Scenegraph::Scene engineScene;
    sub->m_engineScene = &engineScene;
    EXPECT_EQ(layer->GetRootNode(), sub.get());

    EXPECT_EQ(document.FindLayerByGuid("L1"), layer.get());
    EXPECT_EQ(document.FindLayerByGuid("L2"), nullptr);
    Document referenced;
    Ref<Scene> otherScene(new Scene());
    Ref<Layer> otherLayer(new Layer());
    otherLayer->SetGuid("L2");
    referenced.AddScene(otherScene.get());
    otherScene->AddLayer(otherLayer.get());
    otherLayer->AddRef();
    document.AddReferencedDocument(&referenced);
    EXPECT_EQ(document.FindLayerByGuid("L2"), otherLayer.get());
}
