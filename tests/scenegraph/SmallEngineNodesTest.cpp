// The small engine nodes driven by framework nodes: bones, IK chains, mocap sensors,
// mapping nodes, OSC output and time stretch.
#include "Core/System/OscHandler.h"
#include "scenegraph/Bone.h"
#include "scenegraph/IKChainNode.h"
#include "scenegraph/MappingNode.h"
#include "scenegraph/MocapSensorNode.h"
#include "scenegraph/OSCOutputNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/TimeStretchNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace SmallEngineNodesTests {

namespace SG = Orvane::Scenegraph;

TEST(SmallEngineNodes, KindsFollowTheTableOfPrimes)
{
    SG::Bone bone;
    EXPECT_EQ(bone.GetTypeId(), 3u * 19u);
    EXPECT_TRUE(bone.IsKindOf(SG::Node::kTypeId));
    SG::MappingNode mapping;
    EXPECT_EQ(mapping.GetTypeId(), 3u * 1669u);
    EXPECT_FALSE(mapping.IsKindOf(SG::Bone::kTypeId));
    EXPECT_EQ(mapping.m_dimension, 3);
    ASSERT_NE(mapping.FindEnvelope("Active"), nullptr);
    EXPECT_EQ(mapping.FindEnvelope("Active")->GetDefaultValue(), 1.0f);
    EXPECT_EQ(mapping.FindEnvelope("UV Scale Y")->GetDefaultValue(), 1.0f);
}

TEST(SmallEngineNodes, IKChainTakesTransformNodesOnItsThreeInputs)
{
    SG::IKChainNode chain;
    const char* names[] = {"Chain Start", "Chain End", "End Goal"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Orvane::Core::NodeInput* input = chain.FindInput(name);
        ASSERT_NE(input, nullptr);
        SG::Node transform;
        SG::BaseNode plain;
        EXPECT_TRUE(input->AcceptsType(transform.GetTypeId()));
        EXPECT_FALSE(input->AcceptsType(plain.GetTypeId()));
    }
}

TEST(SmallEngineNodes, MocapSensorWithoutReaderKeepsTheIdentityOrientation)
{
    SG::MocapSensorNode sensor;
    EXPECT_EQ(sensor.FindEnvelope("Max Step Distance")->GetDefaultValue(), 1.0f);
    ASSERT_NE(sensor.FindEnvelope("Smoothing"), nullptr);
    ASSERT_NE(sensor.FindEnvelope("Predict Amount"), nullptr);
    sensor.GetTransformEnvelope(SG::Node::kPositionX)->SetDefaultValue(2.0f);
    sensor.GetTransformEnvelope(SG::Node::kRotationHeading)->SetDefaultValue(1.0f);
    sensor.GetTransformEnvelope(SG::Node::kScaleY)->SetDefaultValue(3.0f);
    SG::RenderContext context;
    sensor.EvaluateEnvelopes(context, 0.0, 0);
    sensor.ComputeLocalTransform(nullptr);
    const Orvane::Core::Matrix4 expected(1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1);
    EXPECT_EQ(sensor.m_localMatrix, expected);
    EXPECT_FALSE(sensor.SetInitialPose());
}

// An OSC output node in its time range with its envelopes at the given values.
struct OscOutputFixture : testing::Test {
    OscOutputFixture()
    {
        node.SetStartTime(0.0);
        node.SetEndTime(10.0);
        context.m_globalTime = 1.0;
    }
    void Frame(float value, float sendActive)
    {
        node.GetValueEnvelope().SetDefaultValue(value);
        node.GetSendActiveEnvelope().SetDefaultValue(sendActive);
        node.EvaluateEnvelopes(context, context.m_globalTime, 0);
        node.BeginFrame(nullptr, &context, nullptr);
    }
    SG::OSCOutputNode node;
    SG::RenderContext context;
};

TEST_F(OscOutputFixture, SendsEveryFrameAboveHalfSendActive)
{
    Orvane::Core::OscHandler handler;
    node.SetAddress("/level");
    EXPECT_TRUE(handler.IsAddressRegistered("/level"));

    Frame(4.0f, 0.5f);
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 0u);
    Frame(4.0f, 0.51f);
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 1u);
    Frame(4.0f, 0.51f);
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 2u);
    EXPECT_EQ(node.GetLastValueSent(), 4.0f);
    // "/level\0\0" ",f\0\0" and 4.0f (0x40800000) big-endian.
    ASSERT_EQ(handler.GetPacket().size(), 16u);
    EXPECT_EQ(std::memcmp(handler.GetPacket().data(), "/level\0\0,f\0\0\x40\x80\0\0", 16), 0);

    // Inactive or out of its range: nothing.
    node.m_flags &= ~Orvane::Core::BaseNode::kFlagActive;
    Frame(5.0f, 1.0f);
    node.m_flags |= Orvane::Core::BaseNode::kFlagActive;
    context.m_globalTime = 20.0;
    Frame(5.0f, 1.0f);
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 2u);
}

TEST_F(OscOutputFixture, EmptyAddressOrNoHandlerSendsAndRegistersNothing)
{
    {
        Orvane::Core::OscHandler handler;
        node.SetAddress("");
        Frame(1.0f, 1.0f);
        EXPECT_EQ(handler.GetNumMessagesBuilt(), 0u);
        EXPECT_EQ(handler.GetNumRegisteredAddresses(), 0u);
    }
    node.SetAddress("/later");
    EXPECT_EQ(node.GetAddress(), "/later");
    Frame(1.0f, 1.0f);
    EXPECT_EQ(node.GetLastValueSent(), 0.0f);
}

// A "Current Time" envelope driven by a time stretch node through its input.
struct TimeStretchFixture : testing::Test {
    TimeStretchFixture()
    {
        stretch.SetStartTime(0.0);
        stretch.SetEndTime(100.0);
        context.m_globalTime = 1.0;
        currentTime.Connect(&stretch);
    }
    float Apply(float incoming)
    {
        stretch.EvaluateEnvelopes(context, context.m_globalTime, 0);
        currentTime.m_value = incoming;
        currentTime.ApplyInputs(context, &owner, 0.0f, 0.0f, 0);
        return currentTime.GetValue();
    }
    SG::TimeStretchNode stretch;
    SG::Node owner;
    SG::Envelope currentTime{"Current Time", 0.0f};
    SG::RenderContext context;
};

TEST_F(TimeStretchFixture, SpeedAndAbsoluteTimeModes)
{
    stretch.GetSpeedEnvelope().SetDefaultValue(2.0f);
    stretch.GetTimeOffsetEnvelope().SetDefaultValue(1.0f);
    EXPECT_FLOAT_EQ(Apply(3.0f), 7.0f);

    stretch.m_timeModificationMode = SG::TimeStretchNode::kModeAbsoluteTime;
    stretch.GetTimeEnvelope().SetDefaultValue(5.0f);
    stretch.GetTimeOffsetEnvelope().SetDefaultValue(0.5f);
    EXPECT_FLOAT_EQ(Apply(3.0f), 5.5f);
    EXPECT_FLOAT_EQ(Apply(42.0f), 5.5f);
}

TEST_F(TimeStretchFixture, DisabledOrClosedGatePassesTheTimeUnchanged)
{
    stretch.GetSpeedEnvelope().SetDefaultValue(2.0f);
    stretch.GetEnabledEnvelope().SetDefaultValue(0.5f);
    EXPECT_FLOAT_EQ(Apply(3.0f), 3.0f);
    stretch.GetEnabledEnvelope().SetDefaultValue(1.0f);
    stretch.m_stretchGate = 0;
    EXPECT_FLOAT_EQ(Apply(3.0f), 3.0f);
    stretch.m_stretchGate = 1;
    EXPECT_FLOAT_EQ(Apply(3.0f), 6.0f);
}

} // namespace SmallEngineNodesTests
