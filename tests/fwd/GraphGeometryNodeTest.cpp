// The graph geometry node's bookkeeping on the CPU: sample clamping, the ring of sixteen
// labels (at most one per tenth of the display duration, placement, overwrite) and the
// squared label fade.
#include "fwd/GraphGeometryNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FwdGraphGeometryNodeTests {

using Orvane::Fwd::GraphGeometryNode;
namespace Scenegraph = Orvane::Scenegraph;

// Sets an envelope's value as a frame's evaluation would.
void Set(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.Evaluate(0.0f);
}

TEST(GraphGeometryNode, EnvelopesInOrderAndTypeId)
{
    GraphGeometryNode node;
    Scenegraph::Node plain;
    Scenegraph::Envelope* a[64];
    Scenegraph::Envelope* b[64];
    Scenegraph::EnvelopeList list(a, 64), plainList(b, 64);
    const uint32_t base = plain.GetEnvelopes(plainList);
    ASSERT_EQ(node.GetEnvelopes(list), base + 6u);
    const char* names[] = {"Visible", "Visible Duration", "Amplitude Scale", "Graph Input Value", "Min Value",
                           "Max Value"};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(list.At(base + i)->m_name, names[i]);
    EXPECT_EQ(GraphGeometryNode::kTypeId, Scenegraph::Node::kTypeId * 1993u);

    Orvane::Core::NodeInput* inputs[32];
    Scenegraph::InputList inputList(inputs, 32);
    node.GetInputs(inputList);
    ASSERT_GE(inputList.GetStoredCount(), 7u);
    const char* inputNames[] = {"Graph Input Source", "Material", "Colour Ramp", "Text Node"};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(inputList.At(i)->GetName(), inputNames[i]);
}

TEST(GraphGeometryNode, InactivityResetsTheClockAndTheLabels)
{
    GraphGeometryNode node;
    Set(node.m_visibleDuration, 10.0f);
    node.m_clock = 4.0;
    ASSERT_TRUE(node.AddLabel("a", 0.0f));
    node.OnInactive();
    EXPECT_EQ(node.m_clock, 0.0);
    EXPECT_EQ(node.GetLabelCount(), 0u);
    EXPECT_TRUE(node.GetLabel(0).m_text.empty());
    node.m_updatedThisFrame = true;
    node.BeginFrame(nullptr, nullptr, nullptr);
    EXPECT_FALSE(node.m_updatedThisFrame);
}

TEST(GraphGeometryNode, SamplesClampToMinimumAndMaximum)
{
    const struct {
        float value, expected;
    } cases[] = {{-3.0f, -1.0f}, {-1.0f, -1.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(GraphGeometryNode::ClampSample(c.value, -1.0f, 1.0f), c.expected) << c.value;
}

TEST(GraphGeometryNode, LabelsComeAtMostOnePerTenthOfTheDurationAndTheSeventeenthOverwritesTheFirst)
{
    GraphGeometryNode node;
    Set(node.m_visibleDuration, 10.0f);
    Set(node.m_amplitudeScale, 2.0f);
    node.m_clock = 2.5;
    ASSERT_TRUE(node.AddLabel("A\xe9", 0.5f));
    EXPECT_EQ(node.GetLabel(0).m_text, std::wstring(L"A\u00e9"));
    EXPECT_EQ(node.GetLabel(0).m_time, 2.5);
    // Linear: x = frac(clock / D) x 2 - 1, y = (value x 0.5 + 0.5) x amplitude + 0.1.
    EXPECT_NEAR(node.GetLabel(0).m_position[0], -0.5f, 1e-6f);
    EXPECT_NEAR(node.GetLabel(0).m_position[1], 1.6f, 1e-6f);
    EXPECT_EQ(node.GetLabel(0).m_position[2], 0.0f);

    // Within a tenth of the duration (1 s) of the newest: refused; at exactly 1 s: taken.
    node.m_clock = 3.4;
    EXPECT_FALSE(node.AddLabel("B", 0.0f));
    node.m_clock = 3.5;
    EXPECT_TRUE(node.AddLabel("B", 0.0f));
    EXPECT_EQ(node.GetLabelCount(), 2u);

    for (uint32_t i = 2; i < 17; ++i) {
        node.m_clock += 1.0;
        ASSERT_TRUE(node.AddLabel(i == 16 ? "last" : "x", 0.0f));
    }
    EXPECT_EQ(node.GetLabelCount(), 17u);
    EXPECT_EQ(node.GetLabel(0).m_text, std::wstring(L"last"));
    EXPECT_EQ(node.GetLabel(1).m_text, std::wstring(L"B"));

    node.ResetLabelsAndClock();
    EXPECT_EQ(node.GetLabelCount(), 0u);
    EXPECT_EQ(node.m_clock, 0.0);
    EXPECT_TRUE(node.GetLabel(0).m_text.empty());
}

TEST(GraphGeometryNode, RadialLabelsSitOnTheRingAtTheClockAngle)
{
    GraphGeometryNode node;
    node.m_displayMode = 1;
    Set(node.m_visibleDuration, 8.0f);
    Set(node.m_amplitudeScale, 1.0f);
    node.m_clock = 2.0; // a quarter turn
    ASSERT_TRUE(node.AddLabel("r", 1.0f));
    const float r = (1.0f * 0.25f + 0.75f) * 1.1f + 1.1f;
    EXPECT_NEAR(node.GetLabel(0).m_position[0], r, 1e-5f);
    EXPECT_NEAR(node.GetLabel(0).m_position[1], 0.0f, 1e-5f);
}

TEST(GraphGeometryNode, LabelsFadeInOverHalfASecondAndOutUntilTheDurationSquared)
{
    const double d = 10.0, clock = 20.0;
    const double e = 0.5 / d;
    // (age in seconds, expected alpha before squaring); age 0 is the newest.
    const struct {
        double age;
        double alpha;
    } cases[] = {{0.0, 0.0}, {0.25, 0.5}, {0.5, 1.0}, {5.0, (0.5) / (1.0 - e)}, {10.0, 0.0}};
    for (const auto& c : cases) {
        const double f = (clock - c.age - (clock - d)) / d;
        const double expected = f > 1.0 - e ? 1.0 - (f - (1.0 - e)) / e : f / (1.0 - e);
        EXPECT_NEAR(expected, c.alpha, 1e-9) << c.age;
        EXPECT_NEAR(GraphGeometryNode::LabelAlpha(clock - c.age, clock, d), c.alpha * c.alpha, 1e-6) << c.age;
    }
    EXPECT_LT(GraphGeometryNode::LabelAlpha(clock - 10.5, clock, d), 0.0f);
    EXPECT_LT(GraphGeometryNode::LabelAlpha(clock + 0.1, clock, d), 0.0f);
}

} // namespace FwdGraphGeometryNodeTests
