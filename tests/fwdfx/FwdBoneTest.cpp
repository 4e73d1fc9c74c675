// The bone node and its rest-pose actions, the IK chain node and the mocap sensor node.
#include "FwdNodeTestUtil.h"

#include "FXBase/Application/Instance.h"
#include "fwd/Bone.h"
#include "fwdfx/FwdBone.h"
#include "fwdfx/FwdIKChainNode.h"
#include "fwdfx/FwdMocapSensorNode.h"
#include "scenegraph/IKChainNode.h"
#include "scenegraph/MocapSensorNode.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdBoneTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::FwdBone;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::Number;
using FwdFX::Testing::PlayerDocument;
using FwdFX::Testing::RootLayer;

constexpr const char* kBoneId = "4AA32E3F-8379-4DD2-BF36-18861BD96A5B";

template <typename T>
struct Ref {
    T* p;
    explicit Ref(T* node) : p(node) {}
    ~Ref()
    {
        if (p)
            p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
};

float Value(FX::Node* node, const char* group, const char* name)
{
    FX::PropertyNumber* property = Number(node, group, name);
    return property ? property->GetValue(0) : -12345.0f;
}

SG::Bone* EngineBone(FwdBone* bone)
{
    return static_cast<SG::Bone*>(bone->GetEngineNode());
}

// Places the bone and lets its engine bone evaluate the pose, as a frame would.
void Pose(FwdBone* bone, float x, float y, float z, float heading = 0.0f)
{
    Edit(bone, "Transform", "Position X", std::to_string(x));
    Edit(bone, "Transform", "Position Y", std::to_string(y));
    Edit(bone, "Transform", "Position Z", std::to_string(z));
    Edit(bone, "Transform", "Rotation Heading", std::to_string(heading));
    SG::RenderContext context;
    EngineBone(bone)->EvaluateEnvelopes(context, 0.0, 0);
}

// Bones in a layer with the renderer's root, linked root -> first -> second -> ...
struct BoneLayer : testing::Test {
    FwdBone* AddBone()
    {
        FwdBone* bone = document.Create<FwdBone>(kBoneId);
        layer.Add(bone);
        return bone;
    }
    PlayerDocument document;
    RootLayer layer;
};

TEST(FwdBone, SettingsReachTheEngineBoneWithLimitsInRadians)
{
    PlayerDocument document;
    Ref bone(document.Create<FwdBone>(kBoneId));
    SG::Bone* engine = EngineBone(bone.get());
    EXPECT_NE(dynamic_cast<Orvane::Fwd::Bone*>(engine), nullptr);
    EXPECT_NEAR(engine->m_headingMinimum, -6.2832f, 1e-4f);
    EXPECT_NEAR(engine->m_pitchMaximum, 6.2832f, 1e-4f);
    EXPECT_NEAR(engine->m_bankMinimum, -6.2832f, 1e-4f);
    EXPECT_EQ(Number(bone.get(), "Limits", "Bank Limits")->GetNumChannels(), 2u);

    Edit(bone.get(), "Limits", "Pitch Limits", "-90,45");
    Edit(bone.get(), "Attributes", "Weightmap Name", "arm");
    Edit(bone.get(), "Attributes", "Weightmap Only", "1");
    Edit(bone.get(), "Attributes", "Bone Strength", "0.5");
    Edit(bone.get(), "Attributes", "Rest Pitch", "0.25");
    EXPECT_NEAR(engine->m_pitchMinimum, -1.5708f, 1e-4f);
    EXPECT_NEAR(engine->m_pitchMaximum, 0.7854f, 1e-4f);
    EXPECT_EQ(engine->m_weightMapName, "arm");
    EXPECT_EQ(engine->m_weightMapOnly, 1);
    EXPECT_EQ(engine->m_active, 1);
    EXPECT_FLOAT_EQ(engine->m_boneStrength, 0.5f);
    EXPECT_FLOAT_EQ(engine->m_restRotation[1], 0.25f);
    EXPECT_EQ(engine->GetName(), bone->GetName());

    std::vector<FX::NodeAction> actions;
    bone->GetActions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].m_label, "Record Rest Pose");
    EXPECT_EQ(actions[1].m_label, "Reset To Rest Pose");
    EXPECT_TRUE(actions[1].m_enabled && !actions[1].m_flagB && actions[1].m_flagC);
    for (const char* name : {"Active", "Weightmap Only"}) {
        Answer toggle;
        Ask(bone.get(), FX::kInfoWidget, "Attributes", name, toggle);
        EXPECT_EQ(toggle.request.m_widget, FX::kWidgetCheckBox) << name;
    }
}

TEST_F(BoneLayer, RecordRestPoseRecordsTheChainFromItsRoot)
{
    FwdBone* a = AddBone();
    FwdBone* b = AddBone();
    FwdBone* c = AddBone();
    layer.Root()->AddChildLink(a);
    a->AddChildLink(b);
    b->AddChildLink(c);
    layer.Rebuild();
    ASSERT_TRUE(EngineBone(a)->IsChild(EngineBone(b)));
    ASSERT_TRUE(EngineBone(b)->IsChild(EngineBone(c)));

    Pose(a, 2.0f, 0.0f, 0.0f, 0.5f);
    Pose(b, 0.0f, 3.0f, 4.0f);
    Pose(c, 1.0f, 0.0f, 0.0f);
    Edit(c, "Attributes", "Rest Length", "7");

    // Letter case matters.
    a->ExecuteAction("record rest pose");
    EXPECT_FLOAT_EQ(Value(a, "Attributes", "Rest Length"), 1.0f);

    a->ExecuteAction("Record Rest Pose");
    EXPECT_FLOAT_EQ(Value(a, "Attributes", "Rest Length"), 5.0f);
    EXPECT_FLOAT_EQ(Value(a, "Attributes", "Rest Position X"), 2.0f);
    EXPECT_FLOAT_EQ(Value(a, "Attributes", "Rest Heading"), 0.5f);
    EXPECT_FLOAT_EQ(EngineBone(a)->m_restLength, 5.0f);
    EXPECT_FLOAT_EQ(EngineBone(a)->m_restPosition[0], 2.0f);
    EXPECT_FLOAT_EQ(Value(b, "Attributes", "Rest Position Z"), 4.0f);
    EXPECT_FLOAT_EQ(Value(b, "Attributes", "Rest Length"), 1.0f);
    // No child bone: the rest length stays.
    EXPECT_FLOAT_EQ(Value(c, "Attributes", "Rest Position X"), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, "Attributes", "Rest Length"), 7.0f);

    // Back to the rest pose after the bones moved, the whole chain at once.
    Pose(a, 9.0f, 9.0f, 9.0f, 1.0f);
    Pose(b, 9.0f, 9.0f, 9.0f);
    a->ExecuteAction("Reset To Rest Pose");
    EXPECT_FLOAT_EQ(Value(a, "Transform", "Position X"), 2.0f);
    EXPECT_FLOAT_EQ(Value(a, "Transform", "Rotation Heading"), 0.5f);
    EXPECT_FLOAT_EQ(Value(b, "Transform", "Position Y"), 3.0f);
    EXPECT_FLOAT_EQ(EngineBone(b)->GetTransformEnvelope(SG::Node::kPositionZ)->GetDefaultValue(), 4.0f);
}

TEST_F(BoneLayer, RecordRestPoseSkipsAnInstanceOfABone)
{
    FwdBone* a = AddBone();
    FwdBone* source = AddBone();
    auto* instance = static_cast<FX::Node*>(source->CreateInstance());
    instance->GenerateGuid();
    layer.Add(instance);
    a->AddChildLink(instance);
    layer.Rebuild();
    Pose(source, 0.0f, 0.0f, 6.0f);
    a->ExecuteAction("Record Rest Pose");
    EXPECT_FLOAT_EQ(Value(source, "Attributes", "Rest Position Z"), 0.0f);
}

TEST(FwdBone, RestPoseActionsEndOnACycleOfBoneLinks)
{
    PlayerDocument document;
    auto* layer = new FX::Layer();
    FwdBone* a = document.Create<FwdBone>(kBoneId);
    FwdBone* b = document.Create<FwdBone>(kBoneId);
    layer->AddNode(a);
    layer->AddNode(b);
    a->Release();
    b->Release();
    a->AddChildLink(b);
    b->AddChildLink(a);
    a->AddChildLink(a);
    layer->RebuildNodeMaps();
    Pose(a, 1.0f, 0.0f, 0.0f);
    Pose(b, 0.0f, 2.0f, 0.0f);

    a->ExecuteAction("Record Rest Pose");
    EXPECT_FLOAT_EQ(Value(a, "Attributes", "Rest Position X"), 1.0f);
    EXPECT_FLOAT_EQ(Value(b, "Attributes", "Rest Position Y"), 2.0f);
    b->ExecuteAction("Reset To Rest Pose");
    EXPECT_FLOAT_EQ(Value(a, "Transform", "Position X"), 1.0f);
    layer->Release();
}

TEST(FwdBone, ABoneOutsideALayerIgnoresBothActions)
{
    PlayerDocument document;
    Ref bone(document.Create<FwdBone>(kBoneId));
    Pose(bone.get(), 1.0f, 2.0f, 3.0f);
    bone->ExecuteAction("Record Rest Pose");
    EXPECT_FLOAT_EQ(Value(bone.get(), "Attributes", "Rest Position X"), 0.0f);
    Edit(bone.get(), "Attributes", "Rest Position Y", "5");
    bone->ExecuteAction("Reset To Rest Pose");
    EXPECT_FLOAT_EQ(Value(bone.get(), "Transform", "Position Y"), 2.0f);
}

TEST(FwdIKChainNode, DeclaresNothingAndSharesTheBoneTypeName)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdIKChainNode>("96B9C7EC-42D4-42AA-BE33-57167986E796"));
    EXPECT_EQ(node->GetNumGroups(), 0u);
    EXPECT_STREQ(node->GetTypeName(), "Bone");
    auto* engine = dynamic_cast<SG::IKChainNode*>(node->GetEngineNode());
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(node->FindEngineInput("End Goal"), nullptr);
    EXPECT_EQ(engine->GetChainStartInput().GetName(), std::string("Chain Start"));
}

TEST(FwdMocapSensorNode, BindsTheSensorSettings)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdMocapSensorNode>("38B0EA16-5E08-4DA4-A9FE-18633A8726BF"));
    auto* engine = static_cast<SG::MocapSensorNode*>(node->GetEngineNode());
    EXPECT_FLOAT_EQ(engine->GetPredictAmountEnvelope().GetDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(engine->GetSmoothingEnvelope().GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(engine->GetMaxStepDistanceEnvelope().GetDefaultValue(), 0.2f);
    EXPECT_EQ(engine->m_sensorId, 0);
    EXPECT_EQ(node->GetTransformKind(), 1);

    Edit(node.get(), "Attributes", "Sensor Id", "5");
    EXPECT_EQ(engine->m_sensorId, 5);

    std::vector<FX::NodeAction> actions;
    node->GetActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_label, "Set Initial Pose");
    // Without a sensor reader nothing changes.
    const Orvane::Core::Quaternion before = engine->m_orientation;
    node->ExecuteAction("Set Initial Pose");
    EXPECT_EQ(engine->m_orientation, before);
    EXPECT_EQ(engine->m_sensorId, 5);
    EXPECT_FLOAT_EQ(Value(node.get(), "Attributes", "Smoothing"), 0.5f);
}

} // namespace FwdBoneTests
