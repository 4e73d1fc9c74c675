#include "scenegraph/Envelope.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "scenegraph/BaseColourModifierNode.h"
#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SelectInputNode.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Orvane;
using Scenegraph::BaseModifierNode;
using Scenegraph::Envelope;
using Scenegraph::RenderContext;

namespace {

// A render device of a given render size; nothing else is used.
class SizedDevice : public Core::BaseRenderDevice {
public:
    SizedDevice(int32_t width, int32_t height)
    {
        m_settings.width = width;
        m_settings.height = height;
    }
    void ClearRenderTargetCache() override {}
    void DrawStatistics(const char* const*, int32_t) override {}
    void UpdateFrameTiming() override {}
    void EnableReadback(uint32_t, uint32_t) override {}
    void DisableReadback() override {}
    void SetViewportRect(uint32_t, uint32_t, uint32_t, uint32_t) override {}
};

// A modifier active at the global time 1, with a given operation, value and blend amount.
void Prepare(BaseModifierNode& modifier, int32_t operation, float value, float blend = 1.0f)
{
    modifier.SetEndTime(10.0);
    modifier.m_modifierTime[0] = modifier.m_modifierTime[1] = 1.0;
    modifier.m_operation = operation;
    modifier.m_value = value;
    modifier.GetBlendAmountEnvelope().SetDefaultValue(blend);
    modifier.GetBlendAmountEnvelope().Evaluate(0.0f);
}

// Remembers the value it was handed and leaves it unchanged.
class ObservingModifier : public BaseModifierNode {
public:
    void ApplyModifier(RenderContext&, Scenegraph::BaseNode*, Envelope* envelope, float, int32_t) override
    {
        m_seen = envelope->GetValue();
    }
    float m_seen = -1.0f;
};

// The envelope evaluated at a default value, then given its inputs at global time 1.
float Apply(Envelope& envelope, float value)
{
    RenderContext context;
    context.m_globalTime = 1.0;
    envelope.SetDefaultValue(value);
    envelope.Evaluate(0.0f);
    envelope.ApplyInputs(context, nullptr, 0.0f, 0.0f, 0);
    return envelope.GetValue();
}

// A colour source active at global time 1.
void PrepareColour(Scenegraph::BaseColourModifierNode& node, float r, float g, float b, float a)
{
    node.SetEndTime(10.0);
    node.m_outputColour = Core::Colour(r, g, b, a);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Modifiers
// ---------------------------------------------------------------------------------------

TEST(ScenegraphModifierTest, OperationsCombineWithTheBlendAmount)
{
    struct Case {
        int32_t operation;
        float blend;
        float v;
        float m;
        float expected;
    };
    const Case cases[] = {
        {BaseModifierNode::kAdd, 0.0f, 3.0f, 5.0f, 3.0f},       {BaseModifierNode::kSubtract, 0.0f, 3.0f, 5.0f, 3.0f},
        {BaseModifierNode::kMultiply, 0.0f, 3.0f, 5.0f, 3.0f},  {BaseModifierNode::kReplace, 0.0f, 3.0f, 5.0f, 3.0f},
        {BaseModifierNode::kAdd, 0.5f, 3.0f, 5.0f, 5.5f},       {BaseModifierNode::kSubtract, 1.0f, 3.0f, 5.0f, -2.0f},
        {BaseModifierNode::kMultiply, 1.0f, 3.0f, 5.0f, 15.0f}, {BaseModifierNode::kReplace, 1.0f, 3.0f, 5.0f, 5.0f},
        {BaseModifierNode::kReplace, 0.25f, 4.0f, 8.0f, 5.0f},  {7, 1.0f, 3.0f, 5.0f, 3.0f},
    };
    RenderContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "operation " << c.operation << " blend " << c.blend);
        BaseModifierNode modifier;
        Prepare(modifier, c.operation, c.m, c.blend);
        Envelope envelope;
        envelope.m_value = c.v;
        modifier.ApplyModifier(context, nullptr, &envelope, 0.0f, 0);
        EXPECT_FLOAT_EQ(envelope.GetValue(), c.expected);
        EXPECT_EQ(modifier.m_updated, 1u);
    }
}

TEST(ScenegraphModifierTest, UnitModesConvertTheModifierValue)
{
    struct Case {
        int32_t unitMode;
        float value;
        float expected;
    };
    const Case cases[] = {
        {BaseModifierNode::kUnitBeatsPerMinute, 120.0f, 0.5f}, {BaseModifierNode::kUnitBeatsPerMinute, 1.0f, 60.0f},
        {BaseModifierNode::kUnitBeatsPerMinute, 0.0f, 60.0f},  {BaseModifierNode::kUnitDegreesToRadians, 180.0f, 3.14159262f},
        {BaseModifierNode::kUnitNone, 7.0f, 7.0f},             {9, 7.0f, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit mode " << c.unitMode << " value " << c.value);
        BaseModifierNode modifier;
        modifier.m_unitMode = c.unitMode;
        modifier.m_value = c.value;
        EXPECT_FLOAT_EQ(modifier.GetConvertedValue(), c.expected);
    }
}

TEST(ScenegraphModifierTest, ActiveFromZeroUpToButExcludingTheEndOfItsRange)
{
    RenderContext context;
    BaseModifierNode modifier;
    Prepare(modifier, BaseModifierNode::kAdd, 1.0f);
    modifier.SetStartTime(1.0);
    modifier.SetEndTime(3.0);

    struct Case {
        double localTime;
        bool applies;
    };
    for (const Case& c : {Case{0.0, true}, Case{1.999, true}, Case{2.0, false}, Case{-0.001, false}}) {
        SCOPED_TRACE(c.localTime);
        modifier.m_modifierTime[0] = c.localTime;
        Envelope envelope;
        modifier.ApplyModifier(context, nullptr, &envelope, 0.0f, 0);
        EXPECT_EQ(envelope.GetValue(), c.applies ? 1.0f : 0.0f);
    }

    // Disabled, or with the active bit clear, it leaves the value alone and stays unmarked.
    modifier.m_modifierTime[0] = 0.5;
    for (int variant = 0; variant < 2; ++variant) {
        BaseModifierNode off;
        Prepare(off, BaseModifierNode::kAdd, 1.0f);
        if (variant == 0)
            off.m_enabled = 0;
        else
            off.m_flags &= ~Core::BaseNode::kFlagActive;
        Envelope envelope;
        off.ApplyModifier(context, nullptr, &envelope, 0.0f, 0);
        EXPECT_EQ(envelope.GetValue(), 0.0f);
        EXPECT_EQ(off.m_updated, 0u);
    }
}

TEST(ScenegraphModifierTest, EvaluateTransformSetsTheModifierTime)
{
    RenderContext context;
    context.m_globalTime = 4.5;
    context.m_time = 4.5;
    BaseModifierNode modifier;
    modifier.SetStartTime(1.5);
    modifier.SetEndTime(10.0);
    modifier.GetBlendAmountEnvelope().SetDefaultValue(0.25f);
    modifier.EvaluateTransform(nullptr, context);
    EXPECT_EQ(modifier.m_modifierTime[0], 3.0);
    EXPECT_EQ(modifier.m_modifierTime[1], 3.0);
    EXPECT_EQ(modifier.GetBlendAmountEnvelope().GetValue(), 0.25f);
}

// ---------------------------------------------------------------------------------------
// Envelope inputs
// ---------------------------------------------------------------------------------------

TEST(ScenegraphEnvelopeTest, ConnectAcceptsModifiersOnly)
{
    Envelope envelope;
    Scenegraph::Node transform;
    BaseModifierNode modifier;
    envelope.Connect(&transform);
    EXPECT_EQ(envelope.GetInput().GetConnectionCount(), 0u);
    envelope.Connect(&modifier);
    ASSERT_EQ(envelope.GetInput().GetConnectionCount(), 1u);
    EXPECT_EQ(envelope.GetInput().GetNode(0), &modifier);
}

TEST(ScenegraphEnvelopeTest, ModifiersSeeAnglesInDegrees)
{
    Envelope envelope;
    envelope.m_flags |= Core::Envelope::kFlagAngle;
    BaseModifierNode modifier;
    Prepare(modifier, BaseModifierNode::kAdd, 90.0f);
    envelope.Connect(&modifier);
    EXPECT_EQ(Apply(envelope, 0.0f), 1.5707964f);
}

// A node's frame gives its unconnected rotation envelopes the value ApplyInputs gives
// (through degrees and back), to the bit, for awkward angles too; a connected one still
// reaches its modifier.
TEST(ScenegraphEnvelopeTest, NodeFrameGivesUnconnectedAnglesTheValueOfTheirInputs)
{
    const float angles[] = {0.0f, -0.0f, 1.0f, -2.5f, 3.14159274f, 1e-40f, -1e-30f, 1e30f, 12345.678f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::max()};
    for (float angle : angles) {
        Scenegraph::Node node;
        Envelope expected;
        expected.m_flags |= Core::Envelope::kFlagAngle;
        const float want = Apply(expected, angle);
        RenderContext context;
        for (uint32_t c = Scenegraph::Node::kRotationHeading; c <= Scenegraph::Node::kRotationBank; ++c)
            node.GetTransformEnvelope(c)->SetDefaultValue(angle);
        node.EvaluateEnvelopes(context, 0.0, 0);
        for (uint32_t c = Scenegraph::Node::kRotationHeading; c <= Scenegraph::Node::kRotationBank; ++c) {
            const float got = node.GetTransformEnvelope(c)->GetValue();
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << angle;
            else
                EXPECT_EQ(std::memcmp(&got, &want, sizeof(float)), 0) << angle << ": " << got << " against " << want;
        }
    }

    Scenegraph::Node node;
    ObservingModifier modifier;
    Prepare(modifier, BaseModifierNode::kAdd, 0.0f);
    node.GetTransformEnvelope(Scenegraph::Node::kRotationPitch)->Connect(&modifier);
    node.GetTransformEnvelope(Scenegraph::Node::kRotationPitch)->SetDefaultValue(1.0f);
    RenderContext context;
    context.m_globalTime = 1.0;
    node.EvaluateEnvelopes(context, 0.0, 0);
    EXPECT_FLOAT_EQ(modifier.m_seen, 57.29578f);
}

TEST(ScenegraphEnvelopeTest, ModifiersChainInConnectionOrderAndInactiveOnesAreSkipped)
{
    Envelope envelope;
    BaseModifierNode add, multiply, late;
    Prepare(add, BaseModifierNode::kAdd, 2.0f);
    Prepare(multiply, BaseModifierNode::kMultiply, 3.0f);
    Prepare(late, BaseModifierNode::kAdd, 100.0f);
    late.SetStartTime(5.0); // not active at global time 1
    envelope.Connect(&add);
    envelope.Connect(&late);
    envelope.Connect(&multiply);
    EXPECT_EQ(Apply(envelope, 1.0f), 9.0f);
}

TEST(ScenegraphEnvelopeTest, LinkedSourceEnvelopesHandOverTheirValue)
{
    Scenegraph::Node target, plain, angled;
    Envelope* heading = target.GetTransformEnvelope(Scenegraph::Node::kRotationHeading);

    // A plain source of 90 on an angle envelope is taken as degrees.
    plain.GetTransformEnvelope(Scenegraph::Node::kPositionX)->m_value = 90.0f;
    plain.SetEndTime(10.0);
    heading->GetInput().ConnectWithData(
        &plain, static_cast<Core::Envelope*>(plain.GetTransformEnvelope(Scenegraph::Node::kPositionX)));
    EXPECT_EQ(Apply(*heading, 0.0f), 1.5707964f);

    // An angle source of 1 rad gives 1 rad.
    heading->GetInput().DisconnectAll();
    angled.GetTransformEnvelope(Scenegraph::Node::kRotationBank)->m_value = 1.0f;
    angled.SetEndTime(10.0);
    heading->GetInput().ConnectWithData(
        &angled, static_cast<Core::Envelope*>(angled.GetTransformEnvelope(Scenegraph::Node::kRotationBank)));
    EXPECT_FLOAT_EQ(Apply(*heading, 1.5707964f), 1.0f);

    // A transform node without a source envelope leaves the value as it is.
    heading->GetInput().DisconnectAll();
    heading->GetInput().Connect(&plain);
    EXPECT_FLOAT_EQ(Apply(*heading, 0.25f), 0.25f);
}

TEST(ScenegraphEnvelopeTest, PixelEnvelopesReachModifiersInPixels)
{
    SizedDevice device(1920, 1080);
    struct Case {
        uint32_t flags;
        float value;
        float seen;
    };
    const Case cases[] = {
        {Core::Envelope::kFlagPixelPosition, 0.0f, 960.0f},
        {Core::Envelope::kFlagPixelPosition, -1.0f, 0.0f},
        {Core::Envelope::kFlagPixelSize, 1.0f, 960.0f},
        {Core::Envelope::kFlagPixelPosition | Core::Envelope::kFlagUseHeight, 0.0f, 540.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " value " << c.value);
        Envelope envelope;
        envelope.m_flags |= c.flags;
        ObservingModifier observer;
        Prepare(observer, BaseModifierNode::kAdd, 0.0f);
        envelope.Connect(&observer);
        RenderContext context;
        context.m_globalTime = 1.0;
        envelope.m_value = c.value;
        envelope.ApplyInputs(context, nullptr, 0.0f, 0.0f, 0);
        EXPECT_FLOAT_EQ(observer.m_seen, c.seen);
        EXPECT_FLOAT_EQ(envelope.GetValue(), c.value);
    }
}

TEST(ScenegraphEnvelopeTest, ConnectionWithoutANodeIsReportedAndSkipped)
{
    Orvane::Test::LogCapture capture;
    Envelope envelope;
    BaseModifierNode add;
    Prepare(add, BaseModifierNode::kAdd, 2.0f);
    envelope.GetInput().Connect(nullptr);
    envelope.Connect(&add);
    EXPECT_EQ(Apply(envelope, 1.0f), 3.0f);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].expression, "m_input.GetNode(i)");
}

// ---------------------------------------------------------------------------------------
// Colour envelopes
// ---------------------------------------------------------------------------------------

namespace {

// A node's colour envelope over three channel envelopes (no alpha envelope).
struct ColourFixture {
    ColourFixture()
    {
        colour.SetChannelEnvelopes(&r, &g, &b, nullptr);
        r.m_value = 0.1f;
        g.m_value = 0.2f;
        b.m_value = 0.3f;
        context.m_globalTime = 1.0;
    }
    void Apply() { colour.ApplyInputs(context, nullptr, 0.0f, 0.0f, 0); }

    Envelope r, g, b;
    Scenegraph::ColourEnvelope colour;
    RenderContext context;
};

} // namespace

TEST(ScenegraphColourEnvelopeTest, ChannelsWithoutEnvelopeKeepTheDefaultColour)
{
    ColourFixture f;
    f.Apply();
    EXPECT_EQ(f.colour.GetColour().r, 0.1f);
    EXPECT_EQ(f.colour.GetColour().b, 0.3f);
    EXPECT_EQ(f.colour.GetColour().a, 1.0f);
    EXPECT_EQ(f.r.GetValue(), 0.1f);
    EXPECT_TRUE(f.colour.IsColour());

    // The last active colour source in connection order wins.
    Scenegraph::BaseColourModifierNode first, second, inactive;
    PrepareColour(first, 0.5f, 0.5f, 0.5f, 0.5f);
    PrepareColour(second, 0.7f, 0.8f, 0.9f, 0.25f);
    PrepareColour(inactive, 0.0f, 0.0f, 0.0f, 0.0f);
    inactive.m_flags &= ~Core::BaseNode::kFlagActive;
    f.colour.GetInput().Connect(&first);
    f.colour.GetInput().Connect(&second);
    f.colour.GetInput().Connect(&inactive);
    f.Apply();
    EXPECT_EQ(f.r.GetValue(), 0.7f);
    EXPECT_EQ(f.g.GetValue(), 0.8f);
    EXPECT_EQ(f.b.GetValue(), 0.9f);
    EXPECT_EQ(f.colour.GetColour().a, 0.25f);
}

TEST(ScenegraphColourEnvelopeTest, LinkedColourEnvelopeHandsOverItsColour)
{
    ColourFixture f;
    Scenegraph::Node source;
    source.SetEndTime(10.0);
    Scenegraph::ColourEnvelope sourceColour;
    sourceColour.m_colour = Core::Colour(0.4f, 0.5f, 0.6f, 0.7f);
    f.colour.GetInput().ConnectWithData(&source, static_cast<Core::Envelope*>(&sourceColour));
    f.Apply();
    EXPECT_EQ(f.r.GetValue(), 0.4f);
    EXPECT_EQ(f.b.GetValue(), 0.6f);
    EXPECT_EQ(f.colour.GetColour().a, 0.7f);
}

TEST(ScenegraphColourEnvelopeTest, SelectInputIndexTruncatesTowardZero)
{
    Scenegraph::BaseColourModifierNode sources[3];
    PrepareColour(sources[0], 0.0f, 0.0f, 0.0f, 1.0f);
    PrepareColour(sources[1], 0.5f, 0.5f, 0.5f, 1.0f);
    PrepareColour(sources[2], 1.0f, 1.0f, 1.0f, 1.0f);
    Scenegraph::SelectInputNode select;
    select.SetEndTime(10.0);
    for (auto& source : sources)
        select.GetInputsInput().Connect(&source);

    struct Case {
        float index;
        float red; // 0.1 when nothing is selected
    };
    for (const Case& c : {Case{1.9995f, 1.0f}, Case{-1.5f, 0.1f}, Case{-0.5f, 0.0f}, Case{0.998f, 0.0f}, Case{0.9995f, 0.5f}, Case{3.0f, 0.1f}}) {
        SCOPED_TRACE(c.index);
        ColourFixture f;
        f.colour.GetInput().Connect(&select);
        select.GetIndexEnvelope().m_value = c.index;
        f.Apply();
        EXPECT_EQ(f.r.GetValue(), c.red);
    }
}

TEST(ScenegraphColourEnvelopeTest, CircleOfSelectInputNodesGivesNoResult)
{
    Scenegraph::SelectInputNode a, b;
    a.SetEndTime(10.0);
    b.SetEndTime(10.0);
    a.GetInputsInput().Connect(&b);
    b.GetInputsInput().Connect(&a);
    ColourFixture f;
    f.colour.GetInput().Connect(&a);
    f.Apply();
    EXPECT_EQ(f.r.GetValue(), 0.1f);
    EXPECT_EQ(f.colour.GetColour().a, 1.0f);
}

namespace Orvane::Scenegraph {
namespace {

TEST(SelectInputNodeTest, TakesTheAcceptedTypesOfTheInputItFeeds)
{
    SelectInputNode select;
    Core::NodeInput target("Camera", 1);
    target.AddAcceptedType(15);
    select.OnConnectedToInput(nullptr, &target);
    EXPECT_TRUE(select.GetInputsInput().AcceptsType(15 * 7));
    EXPECT_FALSE(select.GetInputsInput().AcceptsType(3));
    // An input without accepted types lets every kind in again.
    Core::NodeInput open("Any", 1);
    select.OnConnectedToInput(nullptr, &open);
    EXPECT_TRUE(select.GetInputsInput().AcceptsType(3));
}

} // namespace
} // namespace Orvane::Scenegraph
