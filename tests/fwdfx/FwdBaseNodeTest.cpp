// The two framework node bases: declared properties, the binding into the engine node
// (name, transform envelopes, inheritance mask, inherit time), the time range and active
// bit, re-syncs on property changes, event hand-over and the shared answers.
#include "FwdNodeTestUtil.h"

#include "FXBase/Application/Event.h"
#include "FXBase/Application/UpdateContext.h"
#include "Core/Math/Keyframe.h"
#include "FXBase/Property/PropertyGroup.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwdfx/FwdBaseModifier.h"
#include "fwdfx/FwdBaseNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace FwdBaseNodeTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
using Orvane::FwdFX::FwdBaseModifier;
using Orvane::FwdFX::FwdBaseNode;
using Orvane::FwdFX::Testing::Answer;
using Orvane::FwdFX::Testing::Ask;
using Orvane::FwdFX::Testing::Edit;
using Orvane::FwdFX::Testing::Number;
using Orvane::FwdFX::Testing::PlayerDocument;
using Orvane::FwdFX::Testing::RootLayer;

// An engine node that counts the hooks the framework calls.
template <typename Base>
class CountingEngine : public Base {
public:
    void OnTimeEvent() override { ++m_timeEvents; }
    bool OnInactive() override
    {
        ++m_inactiveCalls;
        return false;
    }
    int m_timeEvents = 0;
    int m_inactiveCalls = 0;
};

// A framework node that records the events reaching the node layer below the bases.
class EventRecorder : public FX::Effect {
public:
    SG::BaseNode* GetEngineNode() override { return nullptr; }
    void OnEvent(FX::Event* event) override { m_types.push_back(event->GetType()); }
    std::vector<int32_t> m_types;

protected:
    ~EventRecorder() override = default;
};

template <typename Engine>
class TransformNode : public FwdBaseNode {
public:
    SG::BaseNode* GetEngineNode() override { return m_hasEngine ? &m_engine : nullptr; }
    Engine m_engine;
    bool m_hasEngine = true;

protected:
    ~TransformNode() override = default;
};

template <typename Engine>
class ModifierNode : public FwdBaseModifier {
public:
    SG::BaseNode* GetEngineNode() override { return m_hasEngine ? &m_engine : nullptr; }
    Engine m_engine;
    bool m_hasEngine = true;

protected:
    ~ModifierNode() override = default;
};

template <typename T>
struct Ref {
    T* p;
    explicit Ref(T* node) : p(node) {}
    ~Ref() { p->Release(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
};

template <typename Node>
Node* WithSegment(Node* node, int32_t start = 0, int32_t end = 500)
{
    node->GetTime().AddSegment(new FX::TimeSegment(start, end));
    return node;
}

// ---- declared properties ---------------------------------------------------------------------

TEST(FwdBases, TransformBaseDeclaresTwentyPropertiesInOrder)
{
    Ref node(new TransformNode<SG::Node>());
    std::vector<FX::Property*> properties;
    node->CollectProperties(properties);
    const char* kTransform = "Transform";
    const char* kInherit = "Inherit Transform Channels";
    struct Row {
        const char* group;
        const char* name;
        const char* value;
    };
    const Row rows[] = {
        {kTransform, "Position X", "0"},       {kTransform, "Position Y", "0"},
        {kTransform, "Position Z", "0"},       {kTransform, "Rotation Heading", "0"},
        {kTransform, "Rotation Pitch", "0"},   {kTransform, "Rotation Bank", "0"},
        {kTransform, "Scale X", "1"},          {kTransform, "Scale Y", "1"},
        {kTransform, "Scale Z", "1"},          {kInherit, "Position X", "1"},
        {kInherit, "Position Y", "1"},         {kInherit, "Position Z", "1"},
        {kInherit, "Rotation Heading", "1"},   {kInherit, "Rotation Pitch", "1"},
        {kInherit, "Rotation Bank", "1"},      {kInherit, "Scale X", "1"},
        {kInherit, "Scale Y", "1"},            {kInherit, "Scale Z", "1"},
        {kInherit, "World Position Only", "0"}, {kInherit, "Inherit Time", "1"},
    };
    ASSERT_EQ(properties.size(), std::size(rows));
    for (size_t i = 0; i < properties.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(properties[i]->GetParentGroup()->GetName(), rows[i].group);
        EXPECT_EQ(properties[i]->GetName(), rows[i].name);
        EXPECT_EQ(properties[i]->GetDefaultValueText(), rows[i].value);
        EXPECT_EQ(static_cast<FX::PropertyNumber*>(properties[i])->IsInteger(), rows[i].group == kInherit);
    }
    EXPECT_TRUE(node->FindGroup(kTransform)->IsExpanded());
    EXPECT_FALSE(node->FindGroup(kInherit)->IsExpanded());
    EXPECT_EQ(node->GetName(), "Node");
    EXPECT_STREQ(node->GetTypeName(), "Node");
    EXPECT_EQ(node->GetTransformKind(), 1);

    Ref modifier(new ModifierNode<SG::BaseNode>());
    EXPECT_EQ(modifier->GetNumGroups(), 0u);
    EXPECT_EQ(modifier->GetName(), "Node");
    EXPECT_STREQ(modifier->GetTypeName(), "Node");
    EXPECT_EQ(modifier->GetTransformKind(), 0);
}

// ---- inheritance mask and inherit time ---------------------------------------------------------

TEST(FwdBases, InheritanceMaskFollowsTheChannelToggles)
{
    Ref node(WithSegment(new TransformNode<SG::Node>()));
    node->m_engine.m_inheritanceMask = 0;
    ASSERT_TRUE(node->Initialise());
    EXPECT_EQ(node->m_engine.m_inheritanceMask, 511u);

    Edit(node.get(), "Inherit Transform Channels", "Rotation Pitch", "0");
    EXPECT_EQ(node->m_engine.m_inheritanceMask, 495u);

    // Bits beyond the ten stay as the engine has them.
    node->m_engine.m_inheritanceMask |= 1u << 12;
    Edit(node.get(), "Inherit Transform Channels", "World Position Only", "1");
    EXPECT_EQ(node->m_engine.m_inheritanceMask, 495u | 512u | (1u << 12));

    // While "World Position Only" is on the nine toggles are not editable.
    Answer pitch;
    Ask(node.get(), FX::kInfoEnabled, "Inherit Transform Channels", "Rotation Pitch", pitch);
    EXPECT_TRUE(pitch.answered);
    EXPECT_FALSE(pitch.request.m_enabled);
    for (const char* name : {"World Position Only", "Inherit Time"}) {
        Answer stays;
        Ask(node.get(), FX::kInfoEnabled, "Inherit Transform Channels", name, stays);
        EXPECT_TRUE(stays.request.m_enabled) << name;
    }
    Answer transform;
    Ask(node.get(), FX::kInfoEnabled, "Transform", "Rotation Pitch", transform);
    EXPECT_TRUE(transform.request.m_enabled);

    Edit(node.get(), "Inherit Transform Channels", "World Position Only", "0");
    Ask(node.get(), FX::kInfoEnabled, "Inherit Transform Channels", "Rotation Pitch", pitch);
    EXPECT_TRUE(pitch.request.m_enabled);
    EXPECT_EQ(node->m_engine.m_inheritanceMask, 495u | (1u << 12));
}

TEST(FwdBases, EngineNodeOfAnotherKindGetsMaskAndInheritTimeOnly)
{
    Ref node(WithSegment(new TransformNode<SG::BaseNode>()));
    ASSERT_TRUE(node->Initialise());
    Edit(node.get(), "Inherit Transform Channels", "Scale Z", "0");
    Edit(node.get(), "Inherit Transform Channels", "Inherit Time", "0");
    EXPECT_EQ(node->m_engine.m_inheritanceMask, 511u - 256u);
    EXPECT_EQ(node->m_engine.m_inheritTime, 0u);

    // A transform-node target gets the name and the envelopes besides.
    SG::Node target;
    Edit(node.get(), "Transform", "Position Y", "4");
    node->SyncEngineNode(&target);
    EXPECT_EQ(target.GetName(), "Node");
    EXPECT_EQ(target.GetTransformEnvelope(SG::Node::kPositionY)->GetDefaultValue(), 4.0f);
    EXPECT_EQ(target.m_inheritanceMask, 511u - 256u);
    EXPECT_EQ(target.m_inheritTime, 0u);
}

// ---- time range ----------------------------------------------------------------------------------

TEST(FwdBases, TimeRangeInSecondsAtTheDocumentFrameRate)
{
    {
        // No document: 100 frames per second.
        Ref node(WithSegment(new TransformNode<SG::Node>()));
        ASSERT_TRUE(node->Initialise());
        EXPECT_DOUBLE_EQ(node->m_engine.GetStartTime(), 0.0);
        EXPECT_DOUBLE_EQ(node->m_engine.GetEndTime(), 5.0);
    }
    {
        PlayerDocument document(6000);
        Ref node(WithSegment(new TransformNode<SG::Node>(), 0, 12000));
        ASSERT_TRUE(node->Initialise());
        EXPECT_DOUBLE_EQ(node->m_engine.GetEndTime(), 2.0);
        // The update refreshes the range and the active bit every time.
        node->GetTime().GetSegment(0)->SetEnd(6000);
        node->SetActive(false);
        node->Update(FX::UpdateContext());
        EXPECT_DOUBLE_EQ(node->m_engine.GetEndTime(), 1.0);
        EXPECT_EQ(node->m_engine.m_flags & Orvane::Core::BaseNode::kFlagActive, 0u);
        node->SetActive(true);
        node->Update(FX::UpdateContext());
        EXPECT_NE(node->m_engine.m_flags & Orvane::Core::BaseNode::kFlagActive, 0u);
    }
    {
        Ref node(new TransformNode<SG::Node>());
        ASSERT_TRUE(node->Initialise());
        EXPECT_DOUBLE_EQ(node->m_engine.GetStartTime(), INT_MAX / 100.0);
        EXPECT_DOUBLE_EQ(node->m_engine.GetEndTime(), INT_MIN / 100.0);
        for (double time : {0.0, 1.0, 1e6})
            EXPECT_FALSE(node->m_engine.IsActiveAtTime(time)) << time;
    }
}

TEST(FwdBases, NodeWithoutEngineNodeInitialisesUpdatesAndHandlesEvents)
{
    Ref node(WithSegment(new TransformNode<SG::Node>()));
    node->m_hasEngine = false;
    EXPECT_TRUE(node->Initialise());
    EXPECT_TRUE(node->IsInitialised());
    Edit(node.get(), "Transform", "Position X", "3");
    node->Update(FX::UpdateContext());
    FX::ResetStateEvent reset;
    node->OnEvent(&reset);
    EXPECT_EQ(node->m_engine.GetTransformEnvelope(SG::Node::kPositionX)->GetDefaultValue(), 0.0f);
    EXPECT_EQ(node->m_engine.GetName(), "");

    Ref modifier(WithSegment(new ModifierNode<Orvane::Fwd::BasePostProcessNode>()));
    modifier->m_hasEngine = false;
    EXPECT_TRUE(modifier->Initialise());
    EXPECT_TRUE(modifier->IsInitialised());
    modifier->Update(FX::UpdateContext());
    EXPECT_EQ(modifier->m_engine.m_settingsChanged, 0);
}

// ---- binding --------------------------------------------------------------------------------------

TEST(FwdBases, ChangesReachTheEngineOnlyOnceInitialised)
{
    Ref node(WithSegment(new TransformNode<SG::Node>()));
    SG::Envelope* x = node->m_engine.GetTransformEnvelope(SG::Node::kPositionX);
    SG::Envelope* bank = node->m_engine.GetTransformEnvelope(SG::Node::kRotationBank);
    Edit(node.get(), "Transform", "Position X", "3");
    EXPECT_EQ(node->FindProperty("Transform", "Position X")->GetValueString(), "3.000000");
    EXPECT_EQ(x->GetDefaultValue(), 0.0f);
    EXPECT_EQ(node->m_engine.GetName(), "");

    ASSERT_TRUE(node->Initialise());
    EXPECT_EQ(x->GetDefaultValue(), 3.0f);
    EXPECT_EQ(node->m_engine.GetName(), "Node");

    // Every change redoes the whole binding: an envelope changed behind the node's back is
    // bound again by a change of another property.
    bank->SetDefaultValue(9.0f);
    Edit(node.get(), "Transform", "Scale X", "2");
    EXPECT_EQ(bank->GetDefaultValue(), 0.0f);
    EXPECT_EQ(node->m_engine.GetTransformEnvelope(SG::Node::kScaleX)->GetDefaultValue(), 2.0f);
}

TEST(FwdBases, KeyedPositionIsEvaluatedByTheEngine)
{
    PlayerDocument document;
    Ref node(WithSegment(new TransformNode<SG::Node>()));
    ASSERT_TRUE(node->Initialise());
    FX::PropertyNumber* x = Number(node.get(), "Transform", "Position X");
    const float zero = 0.0f;
    const float ten = 10.0f;
    x->SetValuesAtTime(0, &zero, true, Orvane::Core::kInterpLinear, true);
    x->SetValuesAtTime(100, &ten, true, Orvane::Core::kInterpLinear, true);
    SG::Envelope* envelope = node->m_engine.GetTransformEnvelope(SG::Node::kPositionX);
    EXPECT_EQ(envelope->GetKeyframe(), x->GetKeyframe());
    EXPECT_FLOAT_EQ(envelope->Evaluate(0.5f), 5.0f);
}

// ---- modifier update ------------------------------------------------------------------------------

TEST(FwdBases, ModifierMarksPostProcessSettingsChangedOnRangeOrActiveChanges)
{
    Ref node(WithSegment(new ModifierNode<Orvane::Fwd::BasePostProcessNode>()));
    ASSERT_TRUE(node->Initialise());
    // The sync marks the settings as changed as well.
    EXPECT_EQ(node->m_engine.m_settingsChanged, 1);
    uint8_t& changed = node->m_engine.m_settingsChanged;
    const auto update = [&]() {
        changed = 0;
        node->Update(FX::UpdateContext());
        return changed;
    };
    EXPECT_EQ(update(), 1); // the range arrives with the first update
    EXPECT_EQ(update(), 0);
    node->SetActive(false);
    EXPECT_EQ(update(), 1);
    EXPECT_EQ(update(), 0);
    node->GetTime().GetSegment(0)->SetStart(100);
    EXPECT_EQ(update(), 1);
    EXPECT_DOUBLE_EQ(node->m_engine.GetStartTime(), 1.0);
    node->m_engine.SetStartTime(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(update(), 1);
    EXPECT_EQ(update(), 0);
}

TEST(FwdBases, ModifierMarksAVideoProcessingNodeOnRangeChangesOnly)
{
    Ref node(WithSegment(new ModifierNode<Orvane::Fwd::VideoProcessingBaseNode>()));
    ASSERT_TRUE(node->Initialise());
    uint8_t& changed = node->m_engine.m_settingsChanged;
    EXPECT_EQ(changed, 0); // the sync leaves it alone
    node->Update(FX::UpdateContext());
    EXPECT_EQ(changed, 1);
    changed = 0;
    node->Update(FX::UpdateContext());
    EXPECT_EQ(changed, 0);
    node->GetTime().GetSegment(0)->SetEnd(400);
    node->Update(FX::UpdateContext());
    EXPECT_EQ(changed, 1);
}

TEST(FwdBases, ModifierSyncNamesTransformNodesOnly)
{
    Ref node(WithSegment(new ModifierNode<SG::Node>()));
    node->SetName("Driver");
    ASSERT_TRUE(node->Initialise());
    EXPECT_EQ(node->m_engine.GetName(), "Driver");
    node->SetActive(false);
    node->Update(FX::UpdateContext());
    EXPECT_EQ(node->m_engine.m_flags & Orvane::Core::BaseNode::kFlagActive, 0u);
}

// ---- events -----------------------------------------------------------------------------------------

template <typename NodeType>
void CheckEventHandOver()
{
    Ref node(WithSegment(new NodeType()));
    auto* recorder = new EventRecorder();
    node->AddSubNode(recorder);
    recorder->Release();
    ASSERT_TRUE(node->Initialise());

    FX::TimeEvent time;
    FX::OutOfRangeEvent outOfRange;
    FX::ResetStateEvent reset;
    FX::TimeLoopedEvent looped;
    node->OnEvent(&time);
    EXPECT_EQ(node->m_engine.m_timeEvents, 1);
    EXPECT_EQ(node->m_engine.m_inactiveCalls, 0);
    node->OnEvent(&outOfRange);
    node->OnEvent(&reset);
    EXPECT_EQ(node->m_engine.m_inactiveCalls, 2);
    node->OnEvent(&looped);
    EXPECT_EQ(node->m_engine.m_timeEvents, 1);
    EXPECT_EQ(node->m_engine.m_inactiveCalls, 2);
    // The node's own handling follows in every case (the out-of-range event stays with
    // the node itself).
    EXPECT_EQ(recorder->m_types, (std::vector<int32_t>{FX::kEventTime, FX::kEventResetState, FX::kEventTimeLooped}));
}

TEST(FwdBases, EventsReachTheEngineHooksThenTheNode)
{
    CheckEventHandOver<TransformNode<CountingEngine<SG::Node>>>();
    CheckEventHandOver<ModifierNode<CountingEngine<SG::BaseNode>>>();
}

// ---- property information ------------------------------------------------------------------------

TEST(FwdBases, PropertyInfoTable)
{
    Ref node(new TransformNode<SG::Node>());
    float triple[3] = {};
    node->AddPropertyFloat("Extra", "Position", "0,0,0", triple);
    node->AddPropertyFloat("Extra", "Scale", "1,1,1", triple);
    node->AddPropertyFloat("Extra", "Rotation", "0,0,0", triple);

    struct Channels {
        const char* name;
        std::vector<std::string> expected;
    };
    for (const Channels& c : {Channels{"Position", {"X", "Y", "Z"}}, Channels{"Scale", {"X", "Y", "Z"}},
                              Channels{"Rotation", {"Pitch", "Heading", "Bank"}}}) {
        Answer answer;
        Ask(node.get(), FX::kInfoChannelNames, "Extra", c.name, answer);
        ASSERT_TRUE(answer.answered);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < answer.request.m_channelNames.GetCount(); ++i)
            names.push_back(*answer.request.m_channelNames.At(i));
        EXPECT_EQ(names, c.expected) << c.name;
    }

    struct Widget {
        const char* group;
        const char* name;
        int32_t widget;
    };
    for (const Widget& w : {Widget{"Inherit Transform Channels", "Scale Y", FX::kWidgetCheckBox},
                            Widget{"Inherit Transform Channels", "Inherit Time", FX::kWidgetCheckBox},
                            Widget{"Transform", "Scale Y", FX::kWidgetNumber}}) {
        Answer answer;
        Ask(node.get(), FX::kInfoWidget, w.group, w.name, answer);
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.request.m_widget, w.widget) << w.group << " / " << w.name;
    }

    Answer step;
    Ask(node.get(), FX::kInfoStep, "Transform", "Position Z", step);
    EXPECT_TRUE(step.answered);
    EXPECT_FLOAT_EQ(step.request.m_step, 0.01f);
    for (const char* name : {"Rotation Heading", "Rotation Pitch", "Rotation Bank"}) {
        Answer angle;
        Ask(node.get(), FX::kInfoIsRotation, "Transform", name, angle);
        EXPECT_TRUE(angle.answered && angle.request.m_isRotation) << name;
    }

    Ref modifier(new ModifierNode<SG::BaseNode>());
    float value = 0.0f;
    modifier->AddPropertyFloat("Attributes", "Amount", "0", &value);
    Answer modifierStep;
    Ask(modifier.get(), FX::kInfoStep, "Attributes", "Amount", modifierStep);
    EXPECT_TRUE(modifierStep.answered);
    EXPECT_FLOAT_EQ(modifierStep.request.m_step, 0.01f);
    Answer modifierWidget;
    Ask(modifier.get(), FX::kInfoWidget, "Attributes", "Amount", modifierWidget);
    EXPECT_EQ(modifierWidget.request.m_widget, FX::kWidgetNumber);
}

// ---- root answers: render context, size factor, camera properties -----------------------------------

TEST(FwdBases, RootAnswersOutsideAndInsideALayer)
{
    Ref outside(new TransformNode<SG::Node>());
    EXPECT_FLOAT_EQ(outside->GetManipulatorScale(), 2.0f);
    EXPECT_EQ(outside->GetRootRenderContext(), nullptr);
    FX::Property* out[FX::Effect::kNumCameraProperties];
    SG::CameraNode camera;
    outside->GetCameraProperties(&camera, out);
    for (FX::Property* property : out)
        EXPECT_EQ(property, nullptr);

    RootLayer layer;
    auto* node = WithSegment(new TransformNode<SG::Node>());
    node->GenerateGuid();
    auto* modifier = WithSegment(new ModifierNode<SG::BaseNode>());
    modifier->GenerateGuid();
    layer.Add(node);
    layer.Add(modifier);
    EXPECT_EQ(node->GetRootRenderContext(), layer.Root()->GetRenderContext());
    EXPECT_EQ(modifier->GetRootRenderContext(), layer.Root()->GetRenderContext());
    EXPECT_EQ(layer.Root()->GetRootRenderContext(), layer.Root()->GetRenderContext());
    // The layer root's size factor: an empty scene gives the smallest, 0.5.
    EXPECT_FLOAT_EQ(node->GetManipulatorScale(), 0.5f);
}

TEST(FwdBases, CameraPropertiesOfTheRootViewsAndOfLayerCameras)
{
    RootLayer layer;
    auto* cameraNode = WithSegment(new TransformNode<SG::CameraNode>());
    cameraNode->GenerateGuid();
    layer.Add(cameraNode);
    auto* asker = WithSegment(new ModifierNode<SG::BaseNode>());
    asker->GenerateGuid();
    layer.Add(asker);
    layer.Rebuild();
    FX::Node* root = layer.Root();
    const auto rootProperty = [&](const std::string& name) {
        return root->FindNodeProperty("Perspective Camera", name);
    };

    FX::Property* out[FX::Effect::kNumCameraProperties];
    asker->GetCameraProperties(layer.Root()->GetBuiltInView(4), out);
    EXPECT_EQ(out[0], rootProperty("Orbit Camera Position X"));
    EXPECT_EQ(out[2], rootProperty("Orbit Camera Position Z"));
    EXPECT_EQ(out[3], rootProperty("Orbit Camera Rotation X"));
    EXPECT_EQ(out[4], rootProperty("Orbit Camera Rotation Y"));
    EXPECT_EQ(out[5], nullptr);
    EXPECT_EQ(out[9], rootProperty("Orbit Camera Distance"));
    ASSERT_NE(out[9], nullptr);

    asker->GetCameraProperties(layer.Root()->GetBuiltInView(2), out);
    EXPECT_EQ(out[1], rootProperty("Front Camera Position Y"));
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(out[9], rootProperty("Front Camera Zoom"));

    cameraNode->GetCameraProperties(&cameraNode->m_engine, out);
    EXPECT_EQ(out[0], cameraNode->FindProperty("Transform", "Position X"));
    EXPECT_EQ(out[3], cameraNode->FindProperty("Transform", "Rotation Pitch"));
    EXPECT_EQ(out[4], cameraNode->FindProperty("Transform", "Rotation Heading"));
    EXPECT_EQ(out[5], cameraNode->FindProperty("Transform", "Rotation Bank"));
    for (int i = 6; i < 10; ++i)
        EXPECT_EQ(out[i], nullptr) << i;

    SG::CameraNode stranger;
    asker->GetCameraProperties(&stranger, out);
    for (FX::Property* property : out)
        EXPECT_EQ(property, nullptr);
}

} // namespace FwdBaseNodeTests
