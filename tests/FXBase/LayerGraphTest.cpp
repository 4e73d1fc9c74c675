// The layer root node's rebuild of the engine graph: child and input wiring and their
// order, cycles, free-standing order, in-use marks, group connectors, the rebuild moments
// and a rebuild asked for while one runs.

#include "Core/Renderer/NodeInput.h"
#include "Core/System/MemStream.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/NodeInputList.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Effect/BaseRootNode.h"
#include "FXBase/Effect/GroupConnector.h"
#include "FXBase/Effect/GroupNode.h"
#include "FXBase/Effect/GroupNodeInstance.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "Core/Renderer/Envelope.h"
#include "FXBaseTestUtil.h"
#include "StreamFeeder.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace Orvane::FXBase::Testing {
namespace {

constexpr const char* kGraphNodeClassId = "7E57C0DE-0000-4000-8000-0000000000A1";

// An engine node with named inputs, that may act as an output capture node.
class GraphEngineNode : public Scenegraph::Node {
public:
    uint32_t GetInputs(Scenegraph::InputList& out) override
    {
        for (auto& input : m_inputs)
            out.Add(input.get());
        return out.GetCount();
    }
    bool IsOutputCapture() override { return m_output; }
    void OnConnectedToInput(Scenegraph::BaseNode* owner, Core::NodeInput* input) override
    {
        m_fed.emplace_back(owner, input);
    }

    void AddInput(const char* name) { m_inputs.push_back(std::make_unique<Core::NodeInput>(name, 1000)); }
    Core::NodeInput* Input(size_t index) { return m_inputs[index].get(); }

    std::vector<std::unique_ptr<Core::NodeInput>> m_inputs;
    bool m_output = false;
    // The inputs the rebuild said this node feeds.
    std::vector<std::pair<Scenegraph::BaseNode*, Core::NodeInput*>> m_fed;
};

// A node of the tests that owns a GraphEngineNode with the inputs "A" and "B".
class GraphNode : public Effect {
public:
    GraphNode()
    {
        m_engine.AddInput("A");
        m_engine.AddInput("B");
    }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    void Update(const UpdateContext& context) override
    {
        Effect::Update(context);
        if (m_rebuildOnUpdate && GetLayer())
            GetLayer()->RebuildNodeMaps();
    }

    GraphEngineNode m_engine;
    bool m_rebuildOnUpdate = false;

protected:
    ~GraphNode() override = default;
};

Effect* ConstructGraphNode()
{
    return new GraphNode();
}

struct LayerGraph : testing::Test {
    struct GraphDocument : CurrentDocument {
        GraphDocument()
        {
            auto factory = std::make_unique<Factory>();
            GroupNode::RegisterClass(*factory);
            EffectClassInfo info;
            info.m_classId = kGraphNodeClassId;
            info.m_name = "Graph Node";
            factory->AddEffectClass(info, &ConstructGraphNode);
            Get()->GetFactoryManager()->AddFactory(std::move(factory));
        }
    } document;

    LayerGraph()
    {
        layer = new Layer();
        root = new BaseRootNode();
        root->GenerateGuid();
        layer->AddNode(root);
        root->Release();
    }
    ~LayerGraph() override { layer->Release(); }

    GraphNode* Add(const std::string& name, int32_t left, int32_t top, Node* owner = nullptr)
    {
        auto* node = static_cast<GraphNode*>(
            Document::GetCurrent()->GetFactoryManager()->CreateEffect(kGraphNodeClassId));
        node->SetName(name);
        node->GenerateGuid();
        node->SetGraphRect({left, top, left + 130, top + 22});
        if (owner)
            owner->AddSubNode(node);
        else
            layer->AddNode(node);
        node->Release();
        return node;
    }
    Scenegraph::Scene& Scene() { return root->GetScene(); }
    std::vector<Scenegraph::BaseNode*> FreeStanding()
    {
        std::vector<Scenegraph::BaseNode*> list;
        for (uint32_t i = 0; i < Scene().GetAnimatedNodes().GetCount(); ++i)
            list.push_back(*Scene().GetAnimatedNodes().At(i));
        return list;
    }

    Layer* layer;
    BaseRootNode* root;
};

TEST_F(LayerGraph, ChildrenAreOrderedByTopThenLeftAndInputsConnectByName)
{
    GraphNode* parent = Add("Parent", 0, 0);
    GraphNode* low = Add("Low", 0, 200);
    GraphNode* right = Add("Right", 300, 100);
    GraphNode* left = Add("Left", 100, 100);
    GraphNode* source = Add("Source", 0, 400);
    root->AddChildLink(parent);
    parent->AddChildLink(low);
    parent->AddChildLink(right);
    parent->AddChildLink(left);
    parent->AddInputLink(source, "B");
    parent->AddInputLink(low, "B");
    parent->AddInputLink(left, "Missing");
    layer->RebuildNodeMaps();

    ASSERT_EQ(parent->m_engine.GetNumChildren(), 3u);
    EXPECT_EQ(parent->m_engine.GetChild(0), &left->m_engine);
    EXPECT_EQ(parent->m_engine.GetChild(1), &right->m_engine);
    EXPECT_EQ(parent->m_engine.GetChild(2), &low->m_engine);
    EXPECT_EQ(parent->m_engine.Input(0)->GetConnectionCount(), 0u);
    ASSERT_EQ(parent->m_engine.Input(1)->GetConnectionCount(), 2u);
    EXPECT_EQ(parent->m_engine.Input(1)->GetNode(0), &low->m_engine);
    EXPECT_EQ(parent->m_engine.Input(1)->GetNode(1), &source->m_engine);
    EXPECT_EQ(Scene().GetRoot()->GetChild(5), &parent->m_engine);
    EXPECT_EQ(Scene().GetRegisteredNodes().GetCount(), 6u);

    // A second rebuild gives the same graph, not a doubled one.
    layer->RebuildNodeMaps();
    EXPECT_EQ(parent->m_engine.GetNumChildren(), 3u);
    EXPECT_EQ(parent->m_engine.Input(1)->GetConnectionCount(), 2u);
    EXPECT_EQ(Scene().GetRegisteredNodes().GetCount(), 6u);
    EXPECT_EQ(low->m_engine.GetParents().GetCount(), 1u);
}

TEST_F(LayerGraph, SelfInputIsReportedEachRebuildAndTheLinkStays)
{
    GraphNode* node = Add("Self", 0, 0);
    node->AddInputLink(node, "A");
    Orvane::Test::LogCapture cap;
    layer->RebuildNodeMaps();
    layer->RebuildNodeMaps();
    int warnings = 0;
    for (const auto& record : cap.Records()) {
        if (record.text.find("Circular connection detected and removed.") != std::string::npos) {
            EXPECT_EQ(record.level, 1);
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(node->m_engine.Input(0)->GetConnectionCount(), 0u);
    EXPECT_EQ(node->GetInputLinks().size(), 1u);

    // The project still saves the link.
    Core::MemStream stream;
    SaveContext context(&stream);
    ASSERT_TRUE(node->Save(&context));
    EXPECT_NE(Contents(stream).find("<InputLink guid=\"" + node->GetGuid() + "\" inputName=\"A\"/>"),
              std::string::npos);
}

TEST_F(LayerGraph, ChildCycleIsMissingOnlyFromTheEngineGraph)
{
    GraphNode* a = Add("A", 0, 0);
    GraphNode* b = Add("B", 0, 50);
    root->AddChildLink(a);
    a->AddChildLink(b);
    b->AddChildLink(a);
    layer->RebuildNodeMaps();
    EXPECT_EQ(a->m_engine.GetChild(0), &b->m_engine);
    EXPECT_EQ(b->m_engine.GetNumChildren(), 0u);
    EXPECT_EQ(b->GetChildLinks().size(), 1u);
}

TEST_F(LayerGraph, FreeStandingNodesComeAfterTheirSourcesAndOnceEach)
{
    GraphNode* a = Add("A", 0, 100);
    GraphNode* b = Add("B", 0, 50);
    b->AddInputLink(a, "A");
    layer->RebuildNodeMaps();
    EXPECT_EQ(FreeStanding(), (std::vector<Scenegraph::BaseNode*>{&a->m_engine, &b->m_engine}));

    // A cycle of inputs: each node listed once.
    a->AddInputLink(b, "B");
    GraphNode* c = Add("C", 0, 10);
    c->AddInputLink(b, "A");
    b->AddInputLink(c, "B");
    layer->RebuildNodeMaps();
    std::vector<Scenegraph::BaseNode*> list = FreeStanding();
    ASSERT_EQ(list.size(), 3u);
    for (GraphNode* node : {a, b, c})
        EXPECT_EQ(std::count(list.begin(), list.end(), &node->m_engine), 1);
}

TEST_F(LayerGraph, SourcesFeedingOutputsAreInUse)
{
    GraphNode* source = Add("Source", 0, 0);
    GraphNode* capture = Add("Capture", 0, 50);
    GraphNode* idle = Add("Idle", 0, 100);
    GraphNode* plain = Add("Plain", 0, 150);
    capture->m_engine.m_output = true;
    capture->AddInputLink(source, "A");
    plain->AddInputLink(idle, "A");
    layer->RebuildNodeMaps();
    EXPECT_TRUE(source->m_engine.m_secondFlags & 2u);
    EXPECT_TRUE(capture->m_engine.m_secondFlags & 2u);
    EXPECT_FALSE(idle->m_engine.m_secondFlags & 2u);
    EXPECT_FALSE(plain->m_engine.m_secondFlags & 2u);

    // Under the scene root a plain consumer is reached, and its source is in use.
    root->AddChildLink(plain);
    layer->RebuildNodeMaps();
    EXPECT_TRUE(plain->m_engine.m_secondFlags & 1u);
    EXPECT_TRUE(idle->m_engine.m_secondFlags & 2u);
    // A source taken in use through an input is told which input of which node it feeds.
    ASSERT_FALSE(idle->m_engine.m_fed.empty());
    EXPECT_EQ(idle->m_engine.m_fed.back().first, &plain->m_engine);
    EXPECT_EQ(idle->m_engine.m_fed.back().second, plain->m_engine.Input(0));
}

TEST_F(LayerGraph, NodeWithTooManyInputsIsReported)
{
    GraphNode* node = Add("Wide", 0, 0);
    for (int i = 0; i < 2046; ++i)
        node->m_engine.AddInput("X");
    GraphNode* source = Add("Source", 0, 50);
    node->AddInputLink(source, "X");
    root->AddChildLink(node);
    Orvane::Test::LogCapture cap;
    layer->RebuildNodeMaps();
    bool reported = false;
    for (const auto& record : cap.Records())
        reported = reported || (record.level == 2 && record.expression == "numInputs < 2048");
    EXPECT_TRUE(reported);
    // All inputs are still followed.
    EXPECT_TRUE(source->m_engine.m_secondFlags & 2u);
}

TEST_F(LayerGraph, RebuildInsideARebuildOnlySetsTheRequest)
{
    GraphNode* node = Add("Nested", 0, 0);
    root->AddChildLink(node);
    ProcessContext context;
    for (int frame = 0; frame < 3; ++frame) {
        root->Process(context);
        root->PostProcess(context);
    }
    const uint32_t afterFrames = root->GetNumRebuilds();
    EXPECT_EQ(afterFrames, 3u);
    root->Process(context);
    root->PostProcess(context);
    EXPECT_EQ(root->GetNumRebuilds(), 3u);
    layer->RebuildNodeMaps();
    EXPECT_EQ(root->GetNumRebuilds(), 4u);

    node->m_rebuildOnUpdate = true;
    layer->RebuildNodeMaps();
    node->m_rebuildOnUpdate = false;
    EXPECT_EQ(root->GetNumRebuilds(), 5u);
    EXPECT_TRUE(root->IsRebuildRequested());
    EXPECT_TRUE(Scene().GetRoot()->IsChild(&node->m_engine));
    root->Process(context);
    EXPECT_EQ(root->GetNumRebuilds(), 6u);
    EXPECT_FALSE(root->IsRebuildRequested());
}

TEST_F(LayerGraph, GroupConnectorsWireOuterAndInnerNodes)
{
    Effect* effect = Document::GetCurrent()->GetFactoryManager()->CreateEffect(GroupNode::kClassId);
    auto* group = static_cast<GroupNode*>(effect);
    group->GenerateGuid();
    layer->AddNode(group);
    group->Release();
    GraphNode* member = Add("Member", 0, 0, group);
    GraphNode* inner = Add("Inner", 0, 50, group);
    GraphNode* outerParent = Add("OuterParent", 0, 100);
    GraphNode* outerChild = Add("OuterChild", 0, 150);
    GraphNode* outerTarget = Add("OuterTarget", 0, 200);
    member->GetInputRecords().push_back(NodeInputRecord{});
    member->GetInputRecords().back().m_name = "A";

    GroupConnector* in = group->AddConnector();
    in->m_mode3.push_back({outerParent->GetGuid(), ""});
    in->m_mode0.push_back({member->GetGuid(), ""});
    in->m_mode4.push_back({member->GetGuid(), "", "", "A"});
    GroupConnector* out = group->AddConnector();
    out->m_mode1.push_back({inner->GetGuid(), ""});
    out->m_mode2.push_back({outerChild->GetGuid(), ""});
    out->m_mode5.push_back({outerTarget->GetGuid(), "", "", "B"});
    layer->RebuildNodeMaps();

    EXPECT_TRUE(outerParent->m_engine.IsChild(&member->m_engine));
    ASSERT_EQ(member->m_engine.Input(0)->GetConnectionCount(), 1u);
    EXPECT_EQ(member->m_engine.Input(0)->GetNode(0), &outerParent->m_engine);
    EXPECT_TRUE(member->GetInputRecords().back().m_connected);
    EXPECT_TRUE(inner->m_engine.IsChild(&outerChild->m_engine));
    ASSERT_EQ(outerTarget->m_engine.Input(1)->GetConnectionCount(), 1u);
    EXPECT_EQ(outerTarget->m_engine.Input(1)->GetNode(0), &inner->m_engine);
}

// A node of the tests whose engine node is a camera.
class CameraGraphNode : public Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return &m_camera; }
    Scenegraph::CameraNode m_camera;

protected:
    ~CameraGraphNode() override = default;
};

TEST_F(LayerGraph, BuiltInViewsHangUnderTheSceneRootAndFollowTheProperties)
{
    layer->RebuildNodeMaps();
    Scenegraph::BaseNode* sceneRoot = Scene().GetRoot();
    ASSERT_GE(sceneRoot->GetNumChildren(), 5u);
    EXPECT_EQ(sceneRoot->GetChild(0), &root->GetPerspectivePivot());
    EXPECT_EQ(sceneRoot->GetChild(1), root->GetBuiltInView(1));
    EXPECT_EQ(sceneRoot->GetChild(2), root->GetBuiltInView(2));
    EXPECT_EQ(sceneRoot->GetChild(3), root->GetBuiltInView(3));
    EXPECT_EQ(sceneRoot->GetChild(4), &root->GetOrbitPivot());
    EXPECT_TRUE(root->GetPerspectivePivot().IsChild(root->GetBuiltInView(0)));
    EXPECT_TRUE(root->GetOrbitPivot().IsChild(root->GetBuiltInView(4)));

    const char* names[5] = {"Perspective View", "Left View", "Front View", "Top View", "Orbit View"};
    for (int32_t i = 0; i < 5; ++i) {
        auto* view = static_cast<Scenegraph::CameraNode*>(root->GetBuiltInView(i));
        EXPECT_EQ(view->GetName(), names[i]);
        EXPECT_EQ(view->m_viewKind, i + 1);
        const bool perspective = i == 0 || i == 4;
        EXPECT_EQ(view->IsOrthographic(), !perspective);
        // The zooms of construction; the first frame copies the "Perspective Camera" group.
        EXPECT_FLOAT_EQ(view->m_zoom.GetValue(), i == 4 ? 3.2f : 2.0f);
        EXPECT_FLOAT_EQ(view->GetNearClip(), perspective ? 0.1f : -2000.0f);
        EXPECT_FLOAT_EQ(view->GetFarClip(), perspective ? 10000.0f : 2000.0f);
    }

    ProcessContext context;
    root->FindProperty("Perspective Camera", "Perspective Camera Rotation X")->SetValueText("0.5");
    root->FindProperty("Perspective Camera", "Orbit Camera Distance")->SetValueText("15");
    root->Process(context);
    auto* perspective = static_cast<Scenegraph::Node*>(root->GetBuiltInView(0));
    EXPECT_FLOAT_EQ(perspective->GetTransformEnvelope(Scenegraph::Node::kRotationPitch)->GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(perspective->GetTransformEnvelope(Scenegraph::Node::kRotationHeading)->GetDefaultValue(), 0.0f);
    auto* orbit = static_cast<Scenegraph::Node*>(root->GetBuiltInView(4));
    EXPECT_FLOAT_EQ(orbit->GetTransformEnvelope(Scenegraph::Node::kPositionZ)->GetDefaultValue(), -15.0f);
    EXPECT_FLOAT_EQ(static_cast<Scenegraph::CameraNode*>(root->GetBuiltInView(0))->m_zoom.GetValue(), 3.2f);
    EXPECT_FLOAT_EQ(static_cast<Scenegraph::CameraNode*>(root->GetBuiltInView(1))->m_zoom.GetValue(), 0.2f);

}

// A node of the tests whose engine node is a light.
class LightGraphNode : public Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return &m_light; }
    Scenegraph::LightNode m_light;

protected:
    ~LightGraphNode() override = default;
};

TEST_F(LayerGraph, CurrentCameraSelectsAndClamps)
{
    auto* camera = new CameraGraphNode();
    camera->GenerateGuid();
    camera->m_camera.SetEndTime(1000.0);
    layer->AddNode(camera);
    camera->Release();
    root->AddChildLink(camera);
    layer->RebuildNodeMaps();
    ASSERT_TRUE(root->Initialise());
    EXPECT_EQ(root->GetCurrentCameraIndex(), -1);
    EXPECT_EQ(Scene().m_cameraOverride, nullptr);
    // The priority rule picks the project's camera, never a built-in view before it.
    Scene().GetRoot()->SetStartTime(0.0);
    Scene().GetRoot()->SetEndTime(1000.0);
    camera->m_camera.SetStartTime(0.0);
    camera->m_camera.SetEndTime(1000.0);
    for (int32_t i = 0; i < BaseRootNode::kNumBuiltInViews; ++i)
        {
        auto* view = static_cast<Scenegraph::CameraNode*>(root->GetBuiltInView(i));
        view->m_priority.SetDefaultValue(100.0f);
        view->m_priority.m_value = 100.0f;
    }
    EXPECT_EQ(Scene().GetActiveCamera(0.0, 0), &camera->m_camera);
    // Only its view number keeps the orbit view out: without one it would win by priority.
    root->GetBuiltInView(4)->m_viewKind = 0;
    EXPECT_EQ(Scene().GetActiveCamera(0.0, 0), root->GetBuiltInView(4));
    root->GetBuiltInView(4)->m_viewKind = 5;

    for (const char* value : {"5", "9"}) {
        Property* current = root->FindProperty("Attributes", "Current Camera");
        current->SetValueText(value);
        root->OnPropertyChanged(current);
        EXPECT_EQ(Scene().m_cameraOverride, &camera->m_camera) << value;
    }
    Property* current = root->FindProperty("Attributes", "Current Camera");
    current->SetValueText("-3");
    root->OnPropertyChanged(current);
    EXPECT_EQ(Scene().m_cameraOverride, nullptr);
}

TEST_F(LayerGraph, CreatorsListTheAuthorsAndCannotBeEdited)
{
    Document::GetCurrent()->GetSettings().AddAuthor("Ada");
    Document::GetCurrent()->GetSettings().AddAuthor("Grace Hopper");
    ASSERT_TRUE(root->Initialise());
    Property* creators = root->FindProperty("Information", "Creators");
    ASSERT_NE(creators, nullptr);
    char text[128] = {};
    creators->GetValueText(text, sizeof(text));
    EXPECT_STREQ(text, "Ada, Grace Hopper");

    creators->SetValueText("Somebody Else");
    root->OnPropertyChanged(creators);
    creators->GetValueText(text, sizeof(text));
    EXPECT_STREQ(text, "Ada, Grace Hopper");
}

// A root with two of the render settings a concrete root class declares.
class RenderSettingsRoot : public BaseRootNode {
public:
    RenderSettingsRoot()
    {
        AddPropertyInt("Attributes", "Deferred Rendering", "0", &m_deferred);
        AddPropertyInt("Raytracing", "Enabled", "0", &m_raytracing);
        AddPropertyInt("Attributes", "Composite Blend Mode", "0", &m_blend);
        AddPropertyInt("Attributes", "Current Playing Light", "0", &m_light);
    }
    void Set(const char* group, const char* name, const char* value)
    {
        Property* property = FindProperty(group, name);
        property->SetValueText(value);
        OnPropertyChanged(property);
    }
    int32_t m_deferred = 0;
    int32_t m_raytracing = 0;
    int32_t m_blend = 0;
    int32_t m_light = 0;

protected:
    ~RenderSettingsRoot() override = default;
};

TEST_F(LayerGraph, RaytracingAndDeferredRenderingFollowEachOther)
{
    auto* settings = new RenderSettingsRoot();
    settings->Set("Raytracing", "Enabled", "1");
    EXPECT_EQ(settings->m_deferred, 1);
    settings->Set("Attributes", "Deferred Rendering", "0");
    EXPECT_EQ(settings->m_raytracing, 0);
    settings->Release();
}

TEST_F(LayerGraph, PropertyInfoAnswers)
{
    auto* settings = new RenderSettingsRoot();
    settings->GenerateGuid();
    layer->AddNode(settings);
    settings->Release();
    auto* top = new CameraGraphNode();
    top->GenerateGuid();
    top->SetGraphRect({0, 0, 130, 22});
    layer->AddNode(top);
    top->Release();
    auto* left = new CameraGraphNode();
    left->GenerateGuid();
    left->SetGraphRect({0, 100, 130, 122});
    left->m_camera.SetName("Left Camera");
    top->m_camera.SetName("Top Camera");
    layer->AddNode(left);
    left->Release();
    root->AddChildLink(left);
    root->AddChildLink(top);
    layer->RebuildNodeMaps();

    PropertyInfoRequest cameras(kInfoOptions, root->FindProperty("Attributes", "Current Camera"));
    ASSERT_TRUE(root->GetPropertyInfo(cameras));
    ASSERT_EQ(cameras.m_options.GetCount(), 8u);
    EXPECT_EQ(cameras.m_options.Get(0).m_value, -1);
    EXPECT_EQ(cameras.m_options.Get(0).m_label, "Current Playing Camera");
    EXPECT_EQ(cameras.m_options.Get(1).m_label, "Perspective View");
    EXPECT_EQ(cameras.m_options.Get(6).m_label, "Top Camera");
    EXPECT_EQ(cameras.m_options.Get(7).m_label, "Left Camera");
    EXPECT_EQ(cameras.m_options.Get(7).m_value, 6);

    PropertyInfoRequest blend(kInfoOptions, settings->FindProperty("Attributes", "Composite Blend Mode"));
    ASSERT_TRUE(settings->GetPropertyInfo(blend));
    EXPECT_EQ(blend.m_options.GetCount(), 11u);
    EXPECT_EQ(blend.m_options.Get(10).m_label, "Composition - With Alpha Channel");

    struct WidgetCase {
        const char* group;
        const char* name;
        int32_t widget;
    };
    for (const WidgetCase& c : {WidgetCase{"Raytracing", "Enabled", 7}, WidgetCase{"Attributes", "Current Camera", 3},
                                WidgetCase{"Attributes", "Background Colour", 1}}) {
        PropertyInfoRequest widget(kInfoWidget, settings->FindProperty(c.group, c.name));
        ASSERT_TRUE(widget.m_property) << c.name;
        ASSERT_TRUE(settings->GetPropertyInfo(widget));
        EXPECT_EQ(widget.m_widget, c.widget) << c.name;
    }
    PropertyInfoRequest animatable(kInfoAnimatable, root->FindProperty("Perspective Camera", "Orbit Camera Distance"));
    animatable.m_animatable = true;
    root->GetPropertyInfo(animatable);
    EXPECT_FALSE(animatable.m_animatable);

    // Without lights the light list holds only "<none>".
    PropertyInfoRequest lights(kInfoOptions, settings->FindProperty("Attributes", "Current Playing Light"));
    ASSERT_TRUE(settings->GetPropertyInfo(lights));
    ASSERT_EQ(lights.m_options.GetCount(), 1u);
    EXPECT_EQ(lights.m_options.Get(0).m_label, "<none>");

    // With a light it is listed by its engine node name, and "<none>" takes the next value.
    auto* light = new LightGraphNode();
    light->GenerateGuid();
    light->m_light.SetName("Key Light");
    layer->AddNode(light);
    light->Release();
    layer->RebuildNodeMaps();
    PropertyInfoRequest withLight(kInfoOptions, settings->FindProperty("Attributes", "Current Playing Light"));
    ASSERT_TRUE(settings->GetPropertyInfo(withLight));
    ASSERT_EQ(withLight.m_options.GetCount(), 2u);
    EXPECT_EQ(withLight.m_options.Get(0).m_label, "Key Light");
    EXPECT_EQ(withLight.m_options.Get(1).m_value, 1);
    EXPECT_EQ(withLight.m_options.Get(1).m_label, "<none>");
}

TEST_F(LayerGraph, FocusMovesTheOrbitPivotOnceAndClears)
{
    GraphNode* target = Add("Target", 0, 0);
    target->m_engine.m_world.m[3][0] = 4.0f;
    target->m_engine.m_world.m[3][1] = 5.0f;
    target->m_engine.m_world.m[3][2] = 6.0f;
    layer->RebuildNodeMaps();
    ASSERT_EQ(Scene().m_cameraOverride, root->GetBuiltInView(4));
    const Core::Vector3 position = target->GetWorldPosition();
    EXPECT_EQ(position, Core::Vector3(4.0f, 5.0f, 6.0f));
    Property* distance = root->FindProperty("Perspective Camera", "Orbit Camera Distance");
    distance->SetValueText("3");
    root->EvaluateProperties(0.0f);

    Property* focus = root->FindProperty("Perspective Camera", "Current Camera Focus Node");
    auto read = [&](const char* name) {
        char text[64] = {};
        root->FindProperty("Perspective Camera", name)->GetValueText(text, sizeof(text));
        return std::atof(text);
    };
    auto readFocus = [&] {
        char text[64] = {};
        focus->GetValueText(text, sizeof(text));
        return std::string(text);
    };
    focus->SetValueText(target->GetGuid().c_str());
    root->OnPropertyChanged(focus);
    EXPECT_NEAR(read("Orbit Camera Position X"), position.x, 1e-4);
    EXPECT_NEAR(read("Orbit Camera Position Y"), position.y, 1e-4);
    EXPECT_NEAR(read("Orbit Camera Position Z"), position.z, 1e-4);
    EXPECT_NEAR(read("Orbit Camera Distance"), 15.0, 1e-4);
    EXPECT_EQ(readFocus(), "");

    // An unknown node moves nothing, and the command is still cleared.
    distance->SetValueText("3");
    root->EvaluateProperties(0.0f);
    focus->SetValueText("00000000-0000-0000-0000-000000000000");
    root->OnPropertyChanged(focus);
    EXPECT_NEAR(read("Orbit Camera Distance"), 3.0, 1e-4);
    EXPECT_EQ(readFocus(), "");
}

// A root whose engine scene is not there (yet).
class SceneLessRoot : public BaseRootNode {
public:
    Scenegraph::Scene* GetEngineScene() override { return nullptr; }

protected:
    ~SceneLessRoot() override = default;
};

TEST_F(LayerGraph, NothingHappensWithoutALayerOrAnEngineScene)
{
    BaseRootNode* loose = new BaseRootNode();
    loose->EvaluateLayerGraph();
    EXPECT_EQ(loose->GetNumRebuilds(), 0u);
    loose->Release();

    auto* sceneLess = new SceneLessRoot();
    sceneLess->GenerateGuid();
    layer->AddNode(sceneLess);
    sceneLess->Release();
    ProcessContext context;
    ASSERT_TRUE(sceneLess->Initialise());
    for (int frame = 0; frame < 4; ++frame) {
        sceneLess->Process(context);
        sceneLess->PostProcess(context);
    }
    sceneLess->EvaluateLayerGraph();
    EXPECT_EQ(sceneLess->GetNumRebuilds(), 0u);
    EXPECT_EQ(sceneLess->GetScene().GetRoot()->GetNumChildren(), 0u);
}

TEST_F(LayerGraph, GroupConnectorsReachNestedGroupsAndInstanceConnectors)
{
    auto newGroup = [this]() {
        Effect* effect = Document::GetCurrent()->GetFactoryManager()->CreateEffect(GroupNode::kClassId);
        auto* group = static_cast<GroupNode*>(effect);
        group->GenerateGuid();
        layer->AddNode(group);
        group->Release();
        return group;
    };

    // An inner source whose connector's outer child is a nested group, named with the id of
    // the nested group's connector as child id.
    GroupNode* outer = newGroup();
    GraphNode* source = Add("Source", 0, 0, outer);
    GroupNode* nested = newGroup();
    GraphNode* nestedChild = Add("NestedChild", 0, 0, nested);
    GraphNode* nestedInput = Add("NestedInput", 0, 50, nested);
    nestedInput->GetInputRecords().push_back(NodeInputRecord{});
    nestedInput->GetInputRecords().back().m_name = "A";
    GroupConnector* inside = nested->AddConnector();
    inside->m_mode0.push_back({nestedChild->GetGuid(), ""});
    inside->m_mode4.push_back({nestedInput->GetGuid(), "", "", "A"});
    GroupConnector* out = outer->AddConnector();
    out->m_mode1.push_back({source->GetGuid(), ""});
    out->m_mode2.push_back({nested->GetGuid(), inside->m_id});

    // An instance of a group wires its own outer links to the group's inner nodes.
    GroupNode* shared = newGroup();
    GraphNode* member = Add("Member", 0, 0, shared);
    GraphNode* feeder = Add("Feeder", 0, 50, shared);
    GroupConnector* in = shared->AddConnector();
    in->m_mode0.push_back({member->GetGuid(), ""});
    GroupConnector* through = shared->AddConnector();
    through->m_mode1.push_back({feeder->GetGuid(), ""});
    auto* instance = static_cast<GroupNodeInstance*>(shared->CreateInstance());
    instance->GenerateGuid();
    layer->AddNode(instance);
    instance->Release();
    GraphNode* outerParent = Add("OuterParent", 0, 300);
    GraphNode* outerChild = Add("OuterChild", 0, 350);
    GraphNode* outerTarget = Add("OuterTarget", 0, 400);
    InstanceConnector* ownIn = instance->AddInstanceConnector();
    ownIn->m_id = in->m_id;
    ownIn->m_mode3.push_back({outerParent->GetGuid(), ""});
    InstanceConnector* ownThrough = instance->AddInstanceConnector();
    ownThrough->m_id = through->m_id;
    ownThrough->m_mode2.push_back({outerChild->GetGuid(), ""});
    ownThrough->m_mode5.push_back({outerTarget->GetGuid(), "", "", "B"});
    layer->RebuildNodeMaps();

    EXPECT_TRUE(source->m_engine.IsChild(&nestedChild->m_engine));
    ASSERT_EQ(nestedInput->m_engine.Input(0)->GetConnectionCount(), 1u);
    EXPECT_EQ(nestedInput->m_engine.Input(0)->GetNode(0), &source->m_engine);
    EXPECT_TRUE(nestedInput->GetInputRecords().back().m_connected);

    EXPECT_TRUE(outerParent->m_engine.IsChild(&member->m_engine));
    EXPECT_TRUE(feeder->m_engine.IsChild(&outerChild->m_engine));
    ASSERT_EQ(outerTarget->m_engine.Input(1)->GetConnectionCount(), 1u);
    EXPECT_EQ(outerTarget->m_engine.Input(1)->GetNode(0), &feeder->m_engine);
}

TEST_F(LayerGraph, LargeGroupsWireEveryLink)
{
    Effect* effect = Document::GetCurrent()->GetFactoryManager()->CreateEffect(GroupNode::kClassId);
    auto* group = static_cast<GroupNode*>(effect);
    group->GenerateGuid();
    layer->AddNode(group);
    group->Release();
    GraphNode* member = Add("Member", 0, 0, group);
    GraphNode* first = Add("First", 0, 100);
    GraphNode* last = Add("Last", 0, 150);
    // More links into the member than a fixed table of 65,536 resolved entries holds.
    for (int i = 0; i < 70000; ++i)
        group->AppendInputLink(first->GetGuid(), "", "Member::A");
    group->AppendInputLink(last->GetGuid(), "", "Member::B");
    root->AddChildLink(member);
    layer->RebuildNodeMaps();

    ASSERT_EQ(member->m_engine.Input(0)->GetConnectionCount(), 1u);
    EXPECT_EQ(member->m_engine.Input(0)->GetNode(0), &first->m_engine);
    ASSERT_EQ(member->m_engine.Input(1)->GetConnectionCount(), 1u);
    EXPECT_EQ(member->m_engine.Input(1)->GetNode(0), &last->m_engine);
    EXPECT_TRUE(last->m_engine.m_secondFlags & 2u);
}

} // namespace
} // namespace Orvane::FXBase::Testing
