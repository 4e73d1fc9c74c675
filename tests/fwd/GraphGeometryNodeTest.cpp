// The graph geometry node: on the CPU sample clamping, the ring of sixteen labels (at most
// one per tenth of the display duration, placement, overwrite) and the squared label fade;
// on the GPU the ring of samples, the generated strip, its drawcalls and labels, and the
// strip drawn into a target.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/DeformState.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/GraphGeometryNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/TextNode.h"
#include "scenegraph/BaseModifierNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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
    Scenegraph::Envelope* a[256];
    Scenegraph::Envelope* b[64];
    Scenegraph::EnvelopeList list(a, 256), plainList(b, 64);
    const uint32_t base = plain.GetEnvelopes(plainList);
    // Then the line group's twelve and the material group's.
    ASSERT_GE(node.GetEnvelopes(list), base + 6u + 12u);
    EXPECT_STREQ(list.At(base + 6)->m_name, node.GetLineSettings().m_linesVisible.m_name);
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

// Remembers the value a driven envelope hands it.
class ObservingModifier : public Scenegraph::BaseModifierNode {
public:
    void ApplyModifier(Scenegraph::RenderContext&, Scenegraph::BaseNode*, Scenegraph::Envelope* envelope, float,
                       int32_t) override
    {
        m_seen = envelope->GetValue();
    }
    float m_seen = -1.0f;
};

// "Graph Input Value" carries the flags of a modifier's value envelope: an angle (modifiers
// see degrees, the node reads radians), not listed among the node's inputs.
TEST(GraphGeometryNode, TheInputValueIsAnUnlistedAngleEnvelope)
{
    GraphGeometryNode node;
    EXPECT_EQ(node.m_graphInputValue.m_flags, Orvane::Core::Envelope::kFlagAngle);

    ObservingModifier modifier;
    modifier.SetEndTime(10.0);
    node.m_graphInputValue.Connect(&modifier);
    Orvane::Fwd::RenderContext context;
    context.m_globalTime = 1.0;
    Set(node.m_graphInputValue, 1.5707963f);
    node.m_graphInputValue.ApplyInputs(context, &node, 0.0f, 0.0f, 0);
    EXPECT_NEAR(modifier.m_seen, 90.0f, 1e-4f);
    EXPECT_NEAR(node.m_graphInputValue.GetValue(), 1.5707963f, 1e-6f);

    Orvane::Core::NodeInput* inputs[64];
    Scenegraph::InputList inputList(inputs, 64);
    node.GetInputs(inputList);
    bool minimumListed = false;
    for (uint32_t i = 0; i < inputList.GetStoredCount(); ++i) {
        EXPECT_STRNE(inputList.At(i)->GetName(), "Graph Input Value");
        minimumListed = minimumListed || std::strcmp(inputList.At(i)->GetName(), "Min Value") == 0;
    }
    EXPECT_TRUE(minimumListed);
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

// --- GPU --------------------------------------------------------------------------------------

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;

struct F4 {
    float x, y, z, w;
};

struct Sample {
    float value;
    int32_t time;
};

template <typename T>
std::vector<T> Read(const D3D11::StructuredBuffer* buffer)
{
    if (!buffer)
        return {};
    const std::vector<uint8_t> bytes = Orvane::Test::FwdGpuTest::ReadBuffer(*buffer);
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

uint32_t CountOf(const D3D11::StructuredBuffer* buffer)
{
    const std::vector<uint32_t> values = Read<uint32_t>(buffer);
    return values.empty() ? 0xFFFFFFFFu : values[0];
}

// A sample source with a value, a label and a new-sample flag set by the test.
class TestSource : public Scenegraph::Node, public Orvane::Fwd::GraphSampleSource {
public:
    float GetGraphValue() const override { return m_value; }
    const char* GetGraphLabelText() const override { return m_label; }
    bool HasNewGraphSample() const override { return m_new; }
    float m_value = 0.0f;
    const char* m_label = nullptr;
    bool m_new = true;
};

class GraphGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_node = std::make_unique<GraphGeometryNode>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
        m_node->m_graphSize = 256;
        m_node->m_amplitudeScale.SetDefaultValue(1.0f);
        if (!m_node->GetGraphShader())
            GTEST_SKIP() << "no graph generator effect";
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_node.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }
    // One frame of `step` seconds: envelopes at their values, then submission.
    uint32_t Frame(float step = 0.1f)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.m_deltaTime = step;
        m_context.UpdateViewProjectionMatrices();
        Scenegraph::Envelope* buffer[256];
        Scenegraph::EnvelopeList list(buffer, 256);
        m_node->GetEnvelopes(list);
        for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
            list.At(i)->Evaluate(1.0f);
        m_node->BeginFrame(nullptr, &m_context, m_manager);
        m_node->Submit(m_context, *m_manager);
        return m_manager->GetEffectDrawcallCount();
    }
    std::vector<Sample> Ring() const { return Read<Sample>(m_node->GetGraphBuffer()); }
    void Value(float value) { m_node->m_graphInputValue.SetDefaultValue(value); }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<GraphGeometryNode> m_node;
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(GraphGpuTest, TheNewestClampedSampleComesFirstAndTinyStepsAddNothing)
{
    Value(0.5f);
    Frame();
    std::vector<Sample> ring = Ring();
    ASSERT_EQ(ring.size(), 256u);
    EXPECT_EQ(ring[0].value, 0.5f);
    EXPECT_EQ(ring[0].time, 0);
    EXPECT_LT(ring[1].time, 0); // still empty

    Value(3.0f); // above the maximum: the maximum
    Frame();
    ring = Ring();
    EXPECT_EQ(ring[0].value, 1.0f);
    EXPECT_EQ(ring[0].time, 10);
    EXPECT_EQ(ring[1].value, 0.5f);
    EXPECT_EQ(ring[1].time, 0);

    // A step below 0.00001 s adds nothing, but the geometry is generated again.
    Value(-7.0f);
    Frame(0.000005f);
    EXPECT_NE(m_node->GetPositions(), nullptr);
    ring = Ring();
    EXPECT_EQ(ring[0].time, 10);
    EXPECT_EQ(ring[0].value, 1.0f);

    Frame();
    ring = Ring();
    EXPECT_EQ(ring[0].value, -1.0f);
    EXPECT_EQ(ring[0].time, 20);
    EXPECT_EQ(ring[2].time, 0);
    EXPECT_NEAR(m_node->m_clock, 0.300005, 1e-6);
}

TEST_F(GraphGpuTest, ASourceWithoutANewSampleLeavesTheRingAlone)
{
    TestSource source;
    source.m_value = 0.25f;
    source.m_label = "peak";
    m_node->m_sourceInput.Connect(&source);
    Value(0.125f);
    Frame();
    std::vector<Sample> ring = Ring();
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(ring[0].value, 0.375f); // the node's own value plus the source's
    EXPECT_EQ(m_node->GetLabelCount(), 1u);
    EXPECT_EQ(m_node->GetLabel(0).m_text, std::wstring(L"peak"));

    source.m_new = false;
    source.m_label = nullptr;
    Frame();
    Frame();
    const std::vector<Sample> after = Ring();
    ASSERT_EQ(after.size(), ring.size());
    EXPECT_EQ(std::memcmp(after.data(), ring.data(), ring.size() * sizeof(Sample)), 0);
    EXPECT_NE(m_node->GetPositions(), nullptr);

    // A disabled source is passed over: the node's own value, a new sample every frame.
    source.m_enabled = 0;
    Frame();
    EXPECT_EQ(Ring()[0].value, 0.125f);
    m_node->m_sourceInput.DisconnectAll();
}

TEST_F(GraphGpuTest, OneQuadJoinsEachVisiblePairAndTheIndicesFollow)
{
    m_node->m_visibleDuration.SetDefaultValue(10.0f);
    for (const float v : {0.5f, -0.25f, 0.75f}) {
        Value(v);
        Frame();
    }
    // Samples at 0, 0.1 and 0.2 s, generated at 0.2 s: the newest lies on the wrap (u 0
    // against 0.99), so only the pair of the two older ones is drawn.
    EXPECT_EQ(CountOf(m_node->GetVertexCountBuffer()), 4u);
    EXPECT_EQ(CountOf(m_node->GetEdgeCountBuffer()), 1u);
    EXPECT_EQ(CountOf(m_node->GetPolygonCountBuffer()), 2u);
    const std::vector<F4> p = Read<F4>(m_node->GetPositions());
    ASSERT_GE(p.size(), 4u);
    // Newer (value -0.25) at u 0.99, older (0.5) at u 0.98; feet on the base line.
    EXPECT_NEAR(p[0].x, 0.98f, 1e-5f);
    EXPECT_NEAR(p[0].y, -0.25f, 1e-6f);
    EXPECT_NEAR(p[1].x, 0.96f, 1e-5f);
    EXPECT_NEAR(p[1].y, 0.5f, 1e-6f);
    EXPECT_NEAR(p[2].x, 0.98f, 1e-5f);
    EXPECT_EQ(p[2].y, 0.0f);
    EXPECT_EQ(p[3].y, 0.0f);
    EXPECT_EQ(m_node->GetLineGeometry()->m_primitiveCount, 256u);
    EXPECT_EQ(m_node->GetLineGeometry()->m_vertexCount, 512u);
    EXPECT_EQ(m_node->GetPolygonGeometry()->m_primitiveCount, 256u);

    D3D11::IndexBuffer* lines = m_node->GetLineIndices();
    D3D11::IndexBuffer* triangles = m_node->GetTriangleIndices();
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(m_node->GetLineGeometry()->m_indexBuffer, lines);
    EXPECT_EQ(m_node->GetPolygonGeometry()->m_indexBuffer, triangles);

    // A tiny step adds no sample but generates again, at the advanced clock: the newest
    // sample has left the wrap and both pairs are drawn.
    const std::vector<Sample> ring = Ring();
    Frame(0.0f);
    EXPECT_EQ(CountOf(m_node->GetVertexCountBuffer()), 8u);
    EXPECT_EQ(CountOf(m_node->GetPolygonCountBuffer()), 4u);
    const std::vector<Sample> after = Ring();
    ASSERT_EQ(after.size(), ring.size());
    EXPECT_EQ(std::memcmp(after.data(), ring.data(), ring.size() * sizeof(Sample)), 0);
}

TEST_F(GraphGpuTest, VisibleZeroHidesThePolygonsOnly)
{
    m_node->GetLineSettings().m_linesVisible.SetDefaultValue(1.0f);
    m_node->m_visible.SetDefaultValue(0.0f);
    ASSERT_EQ(Frame(), 2u);
    const Fwd::EffectDrawcall* polygons = m_manager->GetEffectDrawcallAt(0);
    const Fwd::EffectDrawcall* lines = m_manager->GetEffectDrawcallAt(1);
    EXPECT_EQ(polygons->m_geometry, m_node->GetPolygonGeometry());
    EXPECT_EQ(polygons->m_visible, 0);
    EXPECT_EQ(polygons->m_stateCallback, &GraphGeometryNode::SetBlendState);
    EXPECT_EQ(polygons->m_ownerNode, m_node.get());
    EXPECT_EQ(polygons->m_deformContext.m_objectPositionBuffer, m_node->GetPositions());
    EXPECT_EQ(polygons->m_deformContext.m_vertexColourBuffer, m_node->GetColours());
    EXPECT_EQ(lines->m_geometry, m_node->GetLineGeometry());
    EXPECT_EQ(lines->m_visible, 1);
    EXPECT_EQ(lines->m_transparent, 1);
    EXPECT_STREQ(lines->m_techniqueName, "LinesDefault");

    m_node->m_visible.SetDefaultValue(1.0f);
    EXPECT_EQ(Frame(), 2u);
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(0)->m_visible, 1);
    m_node->m_showPolygons = 0;
    m_node->GetLineSettings().m_linesVisible.SetDefaultValue(0.0f);
    EXPECT_EQ(Frame(), 0u);
    m_node->m_enabled = 0;
    m_node->m_showPolygons = 1;
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(GraphGeometryNode::BlendStateIndex(-1), 11u);
    EXPECT_EQ(GraphGeometryNode::BlendStateIndex(10), 10u);
    EXPECT_EQ(GraphGeometryNode::BlendStateIndex(11), 11u);
}

TEST_F(GraphGpuTest, InactivityResetsTheClockAndTheRing)
{
    Value(0.5f);
    Frame();
    Frame();
    ASSERT_NE(m_node->GetGraphBuffer(), nullptr);
    m_node->OnInactive();
    EXPECT_EQ(m_node->GetGraphBuffer(), nullptr);
    EXPECT_EQ(m_node->GetPositions(), nullptr);
    EXPECT_EQ(m_node->m_clock, 0.0);
    Frame();
    const std::vector<Sample> ring = Ring();
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(ring[0].time, 0);
    EXPECT_LT(ring[1].time, 0);
}

TEST_F(GraphGpuTest, RingsPastTheBufferLimitDrawNothing)
{
    // 4 vertices of 16 bytes a sample: over 128 MiB from 2,097,153 samples.
    EXPECT_EQ(GraphGeometryNode::LargestBufferBytes(2097152u), GraphGeometryNode::kMaxBufferBytes);
    EXPECT_EQ(GraphGeometryNode::LargestBufferBytes(0xFFFFFFFFull), 0xFFFFFFFFull * 64u);
    m_node->m_graphSize = 2097153u;
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(m_node->GetGraphBuffer(), nullptr);
    EXPECT_EQ(m_node->GetPositions(), nullptr);
}

TEST_F(GraphGpuTest, LabelsInTheWindowTakeTheTemplateThePlaceAndTheFade)
{
    Fwd::TextNode templateNode;
    templateNode.m_flags |= Core::BaseNode::kFlagActive;
    templateNode.SetEndTime(100.0);
    templateNode.m_pointSize = 33;
    m_node->m_textNodeInput.Connect(&templateNode);
    TestSource source;
    source.m_label = "one";
    m_node->m_sourceInput.Connect(&source);
    m_node->m_visibleDuration.SetDefaultValue(10.0f);
    // Written at clock 0; the clock is 0.25 when the labels are drawn: half way through
    // the fade-in, squared.
    Frame(0.25f);
    Fwd::TextNode* label = m_node->GetLabelNode(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(m_node->GetLabelNode(1), nullptr);
    EXPECT_EQ(label->GetText(), std::wstring(L"one"));
    EXPECT_EQ(label->GetTargetText(), std::wstring(L"one"));
    EXPECT_EQ(label->m_pointSize, 33);
    EXPECT_EQ(label->m_justification, 2); // linear: centred
    EXPECT_NEAR(label->GetAlphaEnvelope().GetDefaultValue(), 0.25f, 1e-5f);
    EXPECT_NEAR(label->GetTransformEnvelope(Scenegraph::Node::kPositionX)->GetDefaultValue(), -1.0f, 1e-6f);
    EXPECT_NEAR(label->GetTransformEnvelope(Scenegraph::Node::kPositionY)->GetDefaultValue(), 0.6f, 1e-6f);

    source.m_label = nullptr;
    Frame(0.25f);
    EXPECT_NEAR(label->GetAlphaEnvelope().GetDefaultValue(), 1.0f, 1e-5f);
    // Radial: left of the origin right-justified, else left-justified.
    m_node->m_displayMode = 1;
    Frame(0.25f);
    EXPECT_EQ(label->m_justification, 1); // placed at x -1 when it was written
    m_node->m_textNodeInput.DisconnectAll();
    m_node->m_sourceInput.DisconnectAll();
}

TEST_F(GraphGpuTest, AStripOfKnownSamplesCoversItsPlace)
{
    if (!m_node->GetDefaultUberShader())
        GTEST_SKIP() << "no object uber-shader";
    // Four seconds on screen; 3 s of samples of 0.5 fill u 0.25 .. 1, x -0.5 .. 1, y 0 .. 0.5.
    m_node->m_visibleDuration.SetDefaultValue(4.0f);
    m_node->m_world.SetTranslation(0.0f, 0.0f, 0.5f);
    Value(0.5f);
    for (int i = 0; i < 30; ++i)
        Frame();
    m_manager->PrepareDrawcalls(m_context);
    constexpr uint32_t kSize = 64;
    std::vector<D3D11::RenderTarget*> targets;
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
        auto* target = new D3D11::RenderTarget();
        ASSERT_TRUE(target->Create(kSize, kSize, Fwd::kGBufferFormats[t], 1));
        target->Clear(0);
        m_targets.push_back(target);
        targets.push_back(target);
    }
    ASSERT_TRUE(m_device->SetRenderTargets(targets.data(), static_cast<uint32_t>(targets.size()), nullptr, false));
    m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
    EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, -5), 0u);
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);

    const std::vector<uint8_t> bytes = ReadBack(targets[Fwd::kGBufferNormal]->GetTexture()->GetTexture2D());
    ASSERT_GE(bytes.size(), kSize * kSize * 8u);
    auto surface = [&](uint32_t x, uint32_t y) {
        const size_t pixel = static_cast<size_t>(y) * kSize + x;
        float n[4];
        for (int c = 0; c < 4; ++c) {
            uint16_t half = 0;
            std::memcpy(&half, &bytes[pixel * 8 + c * 2], 2);
            n[c] = Core::HalfToFloat(half);
        }
        return Fwd::GBufferHasSurface(n);
    };
    // x -0.5 .. 0.98 is columns 16 .. 63; y 0 .. 0.5 rows 16 .. 32 from the top.
    uint32_t inside = 0, outside = 0, insideCount = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool in = x >= 18 && x < 61 && y >= 18 && y < 31;
            const bool out = x < 14 || y < 14 || y >= 34;
            if (in) {
                inside += surface(x, y) ? 1 : 0;
                ++insideCount;
            }
            if (out)
                outside += surface(x, y) ? 1 : 0;
        }
    EXPECT_EQ(inside, insideCount);
    EXPECT_EQ(outside, 0u);
}

TEST_F(GraphGpuTest, TheRadialStripBendsRoundTheOrigin)
{
    m_node->m_displayMode = 1;
    m_node->m_visibleDuration.SetDefaultValue(10.0f);
    for (const float v : {1.0f, -1.0f, 0.0f}) {
        Value(v);
        Frame();
    }
    ASSERT_EQ(CountOf(m_node->GetVertexCountBuffer()), 4u);
    const std::vector<F4> p = Read<F4>(m_node->GetPositions());
    ASSERT_GE(p.size(), 4u);
    // The pair of the samples -1 (u 0.99) and 1 (u 0.98): tops at radius
    // 1 + (v x 0.25 + 0.75) x amplitude, feet on the unit circle, at angle u x 2 pi.
    const double pi = 3.14159265358979323846;
    const struct {
        uint32_t vertex;
        double u, radius;
    } cases[] = {{0, 0.99, 1.5}, {1, 0.98, 2.0}, {2, 0.99, 1.0}, {3, 0.98, 1.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(p[c.vertex].x, std::sin(c.u * 2.0 * pi) * c.radius, 1e-4) << c.vertex;
        EXPECT_NEAR(p[c.vertex].y, std::cos(c.u * 2.0 * pi) * c.radius, 1e-4) << c.vertex;
        EXPECT_EQ(p[c.vertex].z, 0.0f);
    }
}

TEST_F(GraphGpuTest, MoreQuadsThanPolygonRoomAreCutAtTheBuffersEnd)
{
    // 64 samples, 60 of them in the window: 58 quads want 116 triangles, the polygon
    // buffers hold 64. Nothing past them is written and every index names a written vertex.
    m_node->m_graphSize = 64;
    m_node->m_visibleDuration.SetDefaultValue(100.0f);
    Value(0.5f);
    for (int i = 0; i < 60; ++i)
        Frame();
    const uint32_t vertices = CountOf(m_node->GetVertexCountBuffer());
    EXPECT_EQ(vertices, 58u * 4u);
    EXPECT_EQ(CountOf(m_node->GetPolygonCountBuffer()), 116u);
    const std::vector<uint32_t> offsets = Read<uint32_t>(m_node->m_geometry.m_polygonBuffer);
    ASSERT_EQ(offsets.size(), 64u * 2u);
    for (uint32_t p = 0; p < 64; ++p) {
        EXPECT_EQ(offsets[2 * p], 3 * p);
        EXPECT_EQ(offsets[2 * p + 1], 3u);
    }
    const std::vector<uint32_t> corners = Read<uint32_t>(m_node->m_geometry.m_polygonIndexBuffer);
    ASSERT_EQ(corners.size(), 64u * 3u);
    for (const uint32_t corner : corners)
        EXPECT_LT(corner, vertices);
}

// Hands back, in a borrowed buffer, the incoming positions moved up by 10 in y.
class LiftDeformer : public Fwd::BaseObjectDeformerNode {
public:
    LiftDeformer() { SetEndTime(100.0); }
    void Deform(Fwd::RenderContext&, Fwd::DeformState& state, D3D11::DrawIndirectArgumentBuffer*) override
    {
        ++m_calls;
        std::vector<F4> points = Read<F4>(state.m_positions);
        for (F4& p : points)
            p.y += 10.0f;
        D3D11::StructuredBuffer* made =
            D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache()->LockStructuredBuffer(
                static_cast<uint32_t>(points.size()), 16, false, false);
        made->UploadData(points.data());
        state.m_positions = made;
    }
    int m_calls = 0;
};

TEST_F(GraphGpuTest, ChildDeformersMoveACopyOfTheStrip)
{
    LiftDeformer lift;
    m_node->AddChild(&lift);
    for (const float v : {0.5f, 0.5f, 0.5f}) {
        Value(v);
        Frame();
    }
    ASSERT_EQ(lift.m_calls, 3);
    ASSERT_GE(m_manager->GetEffectDrawcallCount(), 1u);
    D3D11::StructuredBuffer* deformed = m_manager->GetEffectDrawcallAt(0)->m_deformContext.m_objectPositionBuffer;
    ASSERT_NE(deformed, nullptr);
    EXPECT_NE(deformed, m_node->GetPositions());
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(0)->m_deformContext.m_hasDeformers, 1);
    const std::vector<F4> moved = Read<F4>(deformed);
    const std::vector<F4> own = Read<F4>(m_node->GetPositions());
    ASSERT_GE(moved.size(), 4u);
    ASSERT_GE(own.size(), 4u);
    EXPECT_NEAR(moved[0].y, own[0].y + 10.0f, 1e-6f);
    EXPECT_NEAR(own[0].y, 0.5f, 1e-6f);
    m_manager->RunPostRenderJobs(m_context);
    m_node->RemoveChild(&lift);
}

} // namespace FwdGraphGeometryNodeTests
