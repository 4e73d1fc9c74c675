// Layer instance nodes and layer precomp nodes: how they mirror or clone another layer
// and follow its changes.

#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Effect/GroupNode.h"
#include "FXBase/Effect/LayerInstanceNode.h"
#include "FXBase/Effect/LayerPrecompNode.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBaseTestUtil.h"
#include "TestEffects.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase::Testing {
namespace {

constexpr const char* kObjectClassId = "7E57C0DE-0000-4000-8000-000000000011";
constexpr const char* kCameraClassId = "7E57C0DE-0000-4000-8000-000000000012";
constexpr const char* kLightClassId = "7E57C0DE-0000-4000-8000-000000000013";

// A transform effect whose engine node is of the given engine class.
template <class Engine>
class EngineEffect : public Effect {
public:
    EngineEffect() { AddPropertyFloat("Transform", "Position X", "0", &m_x); }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    void OnEvent(Event* event) override
    {
        m_events.push_back(event->GetType());
        Effect::OnEvent(event);
    }
    Engine m_engineNode;
    float m_x = 0.0f;
    std::vector<int32_t> m_events;

protected:
    ~EngineEffect() override = default;
};
using ObjectEffect = EngineEffect<Scenegraph::Node>;

// A document with one scene of two layers ("Source" and "Own") and the test node rows.
struct TwoLayers {
    CurrentDocument document;
    Layer* source = new Layer();
    Layer* own = new Layer();

    TwoLayers()
    {
        auto factory = std::make_unique<Factory>();
        GroupNode::RegisterClass(*factory);
        LayerInstanceNode::RegisterClass(*factory);
        factory->AddEffectClass({kObjectClassId, "Object", "", "", 0, -1}, []() -> Effect* { return new ObjectEffect(); });
        factory->AddEffectClass({kCameraClassId, "Camera", "", "", 0, -1},
                                []() -> Effect* { return new EngineEffect<Scenegraph::CameraNode>(); });
        factory->AddEffectClass({kLightClassId, "Light", "", "", 0, -1},
                                []() -> Effect* { return new EngineEffect<Scenegraph::LightNode>(); });
        document->GetFactoryManager()->AddFactory(std::move(factory));
        Ref<Scene> scene(new Scene());
        source->SetName("Source");
        source->GenerateGuid();
        own->SetName("Own");
        own->GenerateGuid();
        // The scene takes over the creation references.
        scene->AddLayer(source);
        scene->AddLayer(own);
        document->AddScene(scene.get());
    }

    Node* Add(const char* classId, const char* name, GraphRect rect = {0, 0, 130, 22}, Node* parent = nullptr)
    {
        Effect* node = document->GetFactoryManager()->CreateEffect(classId);
        node->SetName(name);
        node->GenerateGuid();
        node->SetGraphRect(rect);
        if (parent)
            parent->AddSubNode(node);
        else
            source->AddNode(node);
        node->Release();
        return node;
    }
};

LayerInstanceNode* AddLayerInstance(TwoLayers& layers, const std::string& layerGuid, int32_t start = 0,
                                    int32_t end = 500)
{
    auto* node = new LayerInstanceNode();
    node->GenerateGuid();
    AddSegment(node, start, end);
    layers.own->AddNode(node);
    node->Release();
    node->FindProperty("Attributes", "Instanced Layer")->SetValueText(layerGuid.c_str());
    node->Initialise();
    return node;
}

std::vector<std::string> SourceNamesBelow(Node* node)
{
    std::vector<Node*> nodes;
    for (uint32_t i = 0; i < node->GetNumSubNodes(); ++i)
        node->GetSubNode(i)->CollectNodes(nodes);
    std::vector<std::string> names;
    for (Node* n : nodes)
        names.push_back(n->GetName());
    return names;
}

// ---- layer instance ----------------------------------------------------------------------------------

TEST(LayerInstanceNode, OwnLayerMirrorsNothing)
{
    TwoLayers layers;
    layers.Add(kObjectClassId, "Object");
    LayerInstanceNode* node = AddLayerInstance(layers, layers.own->GetGuid());
    Ref<Effect> ownObject(layers.document->GetFactoryManager()->CreateEffect(kObjectClassId));
    layers.own->AddNode(ownObject.get());
    node->RebuildInstances();
    EXPECT_EQ(node->GetNumSubNodes(), 0u);
    EXPECT_EQ(node->GetGraphFrameAlpha(), 0);
}

TEST(LayerInstanceNode, LeavesOutCamerasLightsInstancesAndLayerInstances)
{
    TwoLayers layers;
    Node* object = layers.Add(kObjectClassId, "Object");
    layers.Add(kCameraClassId, "Camera");
    layers.Add(kLightClassId, "Light");
    layers.Add(LayerInstanceNode::kClassId, "Nested Layer Instance");
    Ref<Node> instance(static_cast<Effect*>(object)->CreateInstance());
    instance->GenerateGuid();
    layers.source->AddNode(instance.get());

    LayerInstanceNode* node = AddLayerInstance(layers, layers.source->GetGuid());
    EXPECT_EQ(SourceNamesBelow(node), std::vector<std::string>({"Object"}));
    EXPECT_EQ(node->GetGraphFrameAlpha(), 255);

    node->FindProperty("Attributes", "Include Lights")->SetValueText("1");
    node->EvaluateProperties(0.0f);
    node->RebuildInstances();
    EXPECT_EQ(SourceNamesBelow(node), std::vector<std::string>({"Object", "Light"}));
}

TEST(LayerInstanceNode, RebuildsReuseInstancesAndDropStaleOnes)
{
    TwoLayers layers;
    Node* first = layers.Add(kObjectClassId, "First");
    Node* second = layers.Add(kObjectClassId, "Second");
    layers.Add(kObjectClassId, "Child", {0, 0, 130, 22}, second);
    LayerInstanceNode* node = AddLayerInstance(layers, layers.source->GetGuid());
    ASSERT_EQ(node->GetNumSubNodes(), 2u);
    Node* instanceA = node->GetSubNode(0);
    Node* instanceB = node->GetSubNode(1);
    const std::string guidA = instanceA->GetGuid();
    EXPECT_EQ(instanceB->GetNumSubNodes(), 1u);
    EXPECT_EQ(node->GetMirrorMap().at(guidA), first->GetGuid());

    node->RebuildInstances();
    ASSERT_EQ(node->GetNumSubNodes(), 2u);
    EXPECT_EQ(node->GetSubNode(0), instanceA);
    EXPECT_EQ(node->GetSubNode(0)->GetGuid(), guidA);
    EXPECT_EQ(node->GetSubNode(1), instanceB);

    // Deleting a source: its instance goes on the next rebuild, which the layer-change
    // event of the instanced layer starts. The layer without "First" takes over its GUID.
    Layer* replacement = new Layer();
    replacement->SetGuid(layers.source->GetGuid());
    layers.source->SetGuid("retired");
    layers.source->GetScene()->AddLayer(replacement); // takes over the reference
    second->AddRef();
    layers.source->GetScene()->GetLayer(0)->SetVisible(true);
    replacement->AddNode(second);
    second->Release();
    (void)first;
    LayerChangeEvent change(replacement, nullptr, nullptr);
    node->OnEvent(&change);
    ASSERT_EQ(node->GetNumSubNodes(), 1u);
    EXPECT_EQ(node->GetSubNode(0), instanceB);
}

TEST(LayerInstanceNode, GroupChoiceAlphaAndBounds)
{
    TwoLayers layers;
    Node* group = layers.Add(GroupNode::kClassId, "Group");
    layers.Add(kObjectClassId, "Inside", {0, 0, 130, 22}, group);
    layers.Add(kObjectClassId, "Outside");
    LayerInstanceNode* node = AddLayerInstance(layers, layers.source->GetGuid());
    node->SetGraphRect({0, 0, 100, 50});

    node->FindProperty("Attributes", "Instanced Group")->SetValueText(group->GetGuid().c_str());
    node->EvaluateProperties(0.0f);
    node->RebuildInstances();
    EXPECT_EQ(SourceNamesBelow(node), std::vector<std::string>({"Group", "Inside"}));
    EXPECT_EQ(node->GetGraphFrameAlpha(), 70);
    GraphRect narrow;
    node->GetGraphBounds(narrow);

    node->FindProperty("Attributes", "Instanced Group")->SetValueText("0");
    node->EvaluateProperties(0.0f);
    node->RebuildInstances();
    EXPECT_EQ(node->GetGraphFrameAlpha(), 255);
    EXPECT_EQ(SourceNamesBelow(node).size(), 3u);
    node->SetExpanded(false);
    GraphRect plain;
    node->Effect::GetGraphBounds(plain);
    GraphRect wide;
    node->GetGraphBounds(wide);
    EXPECT_EQ(wide.m_left, plain.m_left - 8);
    EXPECT_EQ(wide.m_top, plain.m_top);
    EXPECT_EQ(wide.m_right, plain.m_right + 8);
    EXPECT_EQ(wide.m_bottom, plain.m_bottom + 8);
}

TEST(LayerInstanceNode, NewInstanceSegmentsFollowTheNodeRange)
{
    struct Case {
        int32_t start, end, expectedStart, expectedEnd;
    } cases[] = {{600, 900, 0, 900}, {100, 400, 100, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TwoLayers layers;
        layers.Add(kObjectClassId, "Object");
        LayerInstanceNode* node = AddLayerInstance(layers, layers.source->GetGuid(), c.start, c.end);
        ASSERT_EQ(node->GetNumSubNodes(), 1u);
        const Time& time = node->GetSubNode(0)->GetTime();
        ASSERT_EQ(time.GetNumSegments(), 1u);
        EXPECT_EQ(time.GetSegment(0)->GetStart(), c.expectedStart);
        EXPECT_EQ(time.GetSegment(0)->GetEnd(), c.expectedEnd);
    }
}

TEST(LayerInstanceNode, ArrangementKeepsTheSourceLayout)
{
    TwoLayers layers;
    layers.Add(kObjectClassId, "A", {500, 300, 600, 400});
    layers.Add(kObjectClassId, "B", {800, 600, 900, 700});
    LayerInstanceNode* node = AddLayerInstance(layers, layers.source->GetGuid());
    node->SetGraphRect({0, 0, 130, 22});
    node->ArrangeInstances();
    ASSERT_EQ(node->GetNumSubNodes(), 2u);
    EXPECT_EQ(node->GetSubNode(0)->GetGraphRect(), (GraphRect{20, 40, 120, 140}));
    EXPECT_EQ(node->GetSubNode(1)->GetGraphRect(), (GraphRect{320, 340, 420, 440}));
}

// ---- layer precomp -------------------------------------------------------------------------------------------

LayerPrecompNode* AddPrecomp(TwoLayers& layers, const std::string& sourceGuid)
{
    auto* node = new LayerPrecompNode();
    node->GenerateGuid();
    layers.own->AddNode(node);
    node->Release();
    node->FindProperty("Attributes", "Source Layer")->SetValueText(sourceGuid.c_str());
    node->Initialise();
    return node;
}

TEST(LayerPrecompNode, CloneKeepsGuidsAndFollowsChanges)
{
    TwoLayers layers;
    Node* object = layers.Add(kObjectClassId, "Object");
    LayerPrecompNode* precomp = AddPrecomp(layers, layers.source->GetGuid());
    Layer* clone = precomp->GetSourceLayerClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsVisible());
    EXPECT_TRUE(clone->IsSolo());
    ASSERT_EQ(clone->GetNumNodes(), 1u);
    Node* cloneNode = clone->GetNode(0);
    EXPECT_EQ(cloneNode->GetGuid(), object->GetGuid());

    // A property change is copied into the clone node.
    Property* position = object->FindProperty("Transform", "Position X");
    position->SetValueText("5");
    LayerChangeEvent change(layers.source, object, position);
    precomp->OnEvent(&change);
    EXPECT_EQ(precomp->GetSourceLayerClone(), clone);
    EXPECT_EQ(cloneNode->FindProperty("Transform", "Position X")->GetValueString(), position->GetValueString());

    // A property the clone cannot match rebuilds the clone.
    clone->AddRef();
    PropertyNumber* extra = object->AddPropertyFloat("Extra", "Amount", "1", nullptr);
    LayerChangeEvent unmatched(layers.source, object, extra);
    precomp->OnEvent(&unmatched);
    EXPECT_NE(precomp->GetSourceLayerClone(), clone);
    clone->Release();

    // A layer-change event without node rebuilds.
    Layer* current = precomp->GetSourceLayerClone();
    current->AddRef();
    LayerChangeEvent layerOnly(layers.source, nullptr, nullptr);
    precomp->OnEvent(&layerOnly);
    EXPECT_NE(precomp->GetSourceLayerClone(), current);
    current->Release();
}

TEST(LayerPrecompNode, OwnLayerGivesNoClone)
{
    TwoLayers layers;
    LayerPrecompNode* precomp = AddPrecomp(layers, layers.own->GetGuid());
    EXPECT_EQ(precomp->GetSourceLayerClone(), nullptr);
}

TEST(LayerPrecompNode, ResetEventZeroesTimeAndReachesTheClone)
{
    TwoLayers layers;
    layers.Add(kObjectClassId, "Object");
    LayerPrecompNode* precomp = AddPrecomp(layers, layers.source->GetGuid());
    precomp->SetAccumulatedTime(42.0);
    auto* cloneNode = dynamic_cast<ObjectEffect*>(precomp->GetSourceLayerClone()->GetNode(0));
    ASSERT_NE(cloneNode, nullptr);
    ResetStateEvent reset;
    precomp->OnEvent(&reset);
    EXPECT_EQ(precomp->GetAccumulatedTime(), 0.0);
    ASSERT_FALSE(cloneNode->m_events.empty());
    EXPECT_EQ(cloneNode->m_events.back(), kEventResetState);
}

TEST(LayerPrecompNode, PreviewSwitchesExcludeEachOtherAcrossTheLayer)
{
    TwoLayers layers;
    LayerPrecompNode* a = AddPrecomp(layers, "0");
    LayerPrecompNode* b = AddPrecomp(layers, "0");
    const char* names[3] = {"Preview In Viewport", "Preview RGB In Viewport", "Preview Alpha In Viewport"};
    const auto value = [](Node* node, const char* name) {
        return node->FindProperty("Attributes", name)->GetValueString();
    };
    for (const char* name : names)
        a->FindProperty("Attributes", name)->SetValueText("1");
    b->FindProperty("Attributes", names[0])->SetValueText("1");

    // Setting a switch to 0 changes nothing else.
    Property* rgb = a->FindProperty("Attributes", names[1]);
    rgb->SetValueText("0");
    a->OnPropertyChanged(rgb);
    EXPECT_EQ(value(a, names[0]), "1");
    EXPECT_EQ(value(a, names[2]), "1");
    EXPECT_EQ(value(b, names[0]), "1");

    rgb->SetValueText("1");
    a->OnPropertyChanged(rgb);
    EXPECT_EQ(value(a, names[0]), "0");
    EXPECT_EQ(value(a, names[1]), "1");
    EXPECT_EQ(value(a, names[2]), "0");
    for (const char* name : names)
        EXPECT_EQ(value(b, name), "0") << name;
    EXPECT_EQ(b->GetPreview(), 0);
}

} // namespace
} // namespace Orvane::FXBase::Testing
