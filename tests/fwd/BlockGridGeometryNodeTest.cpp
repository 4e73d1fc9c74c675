// The block grid: its fixed topology, its inputs, and on the GPU the displaced positions
// the pre-render job writes and the blocks drawn from them.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BlockGridGeometryNode.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/FieldNode.h"
#include "fwd/MaterialNode.h"
#include "fwd/MultiMaterialSelectNode.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/fx/Effect.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace BlockGridGeometryNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Scenegraph = Orvane::Scenegraph;
using Grid = Fwd::BlockGridGeometryNode;

TEST(BlockGridTopology, IndicesFollowTheCellAndWallLayout)
{
    const std::vector<uint32_t> indices = Grid::BuildIndices();
    ASSERT_EQ(indices.size(), 6912u);
    EXPECT_EQ(indices.size() / 3, 2304u);
    struct Case {
        uint32_t m_at;
        std::array<uint32_t, 6> m_six;
    };
    const Case cases[] = {
        {0, {0, 2, 3, 0, 3, 1}},                            // top of cell 0
        {6 * 1023, {4092, 4094, 4095, 4092, 4095, 4093}},   // top of the last cell
        {6144, {4098, 2, 0, 4096, 4098, 0}},                // side wall, row 0, first column
        {6144 + 6, {125, 127, 4223, 125, 4223, 4221}},      // side wall, row 0, last column
        {6144 + 6 * 63, {4093, 4095, 8191, 4093, 8191, 8189}}, // side wall, row 31, last column
        {6528, {0, 1, 4097, 0, 4097, 4096}},                // end wall, column 0, first row
        {6528 + 6, {8067, 3971, 3970, 8066, 8067, 3970}},   // end wall, column 0, last row
        {6528 + 6 * 62, {124, 125, 4221, 124, 4221, 4220}}, // end wall, column 31, first row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_at);
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(indices[c.m_at + i], c.m_six[i]);
    }
    // Every triangle has three different vertices of the grid, and every wall triangle
    // joins top vertices with base copies.
    for (size_t t = 0; t < indices.size(); t += 3) {
        const std::set<uint32_t> corners(indices.begin() + t, indices.begin() + t + 3);
        EXPECT_EQ(corners.size(), 3u) << t;
        EXPECT_LT(*corners.rbegin(), 8192u);
        if (t >= 6144)
            EXPECT_TRUE(*corners.begin() < 4096 && *corners.rbegin() >= 4096) << t;
    }
}

TEST(BlockGridTopology, UVsAndOutlinesPerCell)
{
    const std::vector<float> uvs = Grid::BuildUVs();
    ASSERT_EQ(uvs.size(), 8192u * 2);
    // Cell (row 1, column 2) = cell 34: every corner, top and base, at its centre.
    for (uint32_t corner = 0; corner < 4; ++corner)
        for (uint32_t base : {0u, 4096u}) {
            const uint32_t v = base + 4 * 34 + corner;
            EXPECT_FLOAT_EQ(uvs[2 * v], 2.5f / 32.0f);
            EXPECT_FLOAT_EQ(uvs[2 * v + 1], 1.5f / 32.0f);
        }
    const std::vector<uint32_t> lines = Grid::BuildLineIndices();
    ASSERT_EQ(lines.size(), 1024u * 8);
    // Around cell 0: 0-1, 1-3, 3-2, 2-0; only top vertices.
    const uint32_t first[8] = {0, 1, 1, 3, 3, 2, 2, 0};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(lines[i], first[i]);
    for (uint32_t index : lines)
        EXPECT_LT(index, 4096u);
}

TEST(BlockGridTopology, BlendModesOutsideTheTableSelectTheLastEntry)
{
    const std::pair<int32_t, uint32_t> cases[] = {{-1, 11}, {-100, 11}, {0, 0}, {7, 7}, {10, 10}, {11, 11}, {12, 11}};
    for (const auto& [mode, entry] : cases)
        EXPECT_EQ(Grid::BlendStateIndex(mode), entry) << mode;
}

TEST(BlockGridNode, InputsAndEnvelopesInOrder)
{
    Grid grid;
    Core::NodeInput* inputs[32];
    Scenegraph::InputList inputList(inputs, 32);
    grid.GetInputs(inputList);
    ASSERT_GE(inputList.GetStoredCount(), 3u);
    EXPECT_STREQ(inputList.At(0)->GetName(), "Material");
    EXPECT_STREQ(inputList.At(1)->GetName(), "Colour Ramp");
    EXPECT_STREQ(inputList.At(2)->GetName(), "Video Node");
    EXPECT_TRUE(grid.m_videoInput.AcceptsType(Fwd::FieldNode::kTypeId));

    Scenegraph::Envelope* envelopes[256];
    Scenegraph::EnvelopeList envelopeList(envelopes, 256);
    grid.GetEnvelopes(envelopeList);
    ASSERT_GE(envelopeList.GetStoredCount(), 2u);
    EXPECT_EQ(envelopeList.At(0), &grid.m_visible);
    EXPECT_EQ(grid.m_visible.GetDefaultValue(), 1.0f);
    EXPECT_EQ(grid.GetTypeId(), Scenegraph::Node::kTypeId * 2213u);
}

class BlockGridGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_time = 1.0;
        m_grid = std::make_unique<Grid>();
        m_grid->m_flags |= Core::BaseNode::kFlagActive;
        m_grid->SetEndTime(100.0);
        m_grid->m_visible.m_value = 1.0f; // as a frame's evaluation leaves it
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_grid.reset();
        m_fields.clear();
        m_manager->BeginFrame();
        m_manager->Release();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    // A field node whose output is one colour; connected to "Video Node".
    Fwd::FieldNode* Field(uint32_t colour, double start = 0.0, bool withTarget = true)
    {
        auto field = std::make_unique<Fwd::FieldNode>();
        field->m_flags |= Core::BaseNode::kFlagActive;
        field->SetStartTime(start);
        field->SetEndTime(start + 100.0);
        if (withTarget) {
            auto* target = new D3D11::RenderTarget();
            EXPECT_TRUE(target->Create(8, 8, 28, 1)); // R8G8B8A8 unorm
            target->Clear(colour);
            m_targets.push_back(target);
            field->m_outputTarget = target;
        }
        m_grid->m_videoInput.Connect(field.get());
        m_fields.push_back(std::move(field));
        return m_fields.back().get();
    }

    // One frame: submission queues the job, the pre-render jobs write the positions.
    std::vector<float> Frame()
    {
        m_manager->BeginFrame();
        m_grid->BeginFrame(nullptr, &m_context, m_manager);
        m_grid->Submit(m_context, *m_manager);
        m_manager->RunPreRenderJobs(m_context);
        EXPECT_NE(m_grid->GetPositions(), nullptr);
        if (!m_grid->GetPositions())
            return {};
        const std::vector<uint8_t> bytes = ReadBuffer(*m_grid->GetPositions());
        std::vector<float> floats(bytes.size() / 4);
        std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
        return floats;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Grid> m_grid;
    std::vector<std::unique_ptr<Fwd::FieldNode>> m_fields;
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(BlockGridGpuTest, AWhiteSourceLowersTheTopsAndKeepsTheBases)
{
    Field(0xFFFFFFFFu);
    const std::vector<float> p = Frame();
    ASSERT_EQ(p.size(), 8192u * 4);
    // Vertex 3: corner (1, 1) of cell 0; vertex 4 * 33: corner 0 of cell (1, 1).
    EXPECT_FLOAT_EQ(p[3 * 4 + 0], -1.0f + 2.0f / 32.0f);
    EXPECT_FLOAT_EQ(p[3 * 4 + 1], -1.0f + 2.0f / 32.0f);
    EXPECT_FLOAT_EQ(p[4 * 33 * 4 + 0], -1.0f + 2.0f / 32.0f);
    EXPECT_FLOAT_EQ(p[4 * 33 * 4 + 1], -1.0f + 2.0f / 32.0f);
    for (uint32_t n = 0; n < 8192; ++n) {
        EXPECT_NEAR(p[n * 4 + 2], n < 4096 ? -1.0f : 0.0f, 1e-5f) << n;
        EXPECT_EQ(p[n * 4 + 3], 1.0f);
        if (n >= 4096) {
            EXPECT_EQ(p[n * 4 + 0], p[(n - 4096) * 4 + 0]);
            EXPECT_EQ(p[n * 4 + 1], p[(n - 4096) * 4 + 1]);
        }
    }
    EXPECT_EQ(m_grid->GetBlockGeometry()->m_vertexCount, 8192u);
    EXPECT_EQ(m_grid->GetBlockGeometry()->m_primitiveCount, 2304u);
}

TEST_F(BlockGridGpuTest, SourcesWithoutImageOrInactiveLeaveTheFlatGridOrTheEarlierImage)
{
    // Without a source: the flat grid (written, not left undefined).
    std::vector<float> p = Frame();
    ASSERT_EQ(p.size(), 8192u * 4);
    for (uint32_t n = 0; n < 8192; ++n)
        ASSERT_EQ(p[n * 4 + 2], 0.0f) << n;

    struct Case {
        const char* m_name;
        std::vector<std::tuple<uint32_t, double, bool>> m_fields; // colour, start, target
        float m_topZ;
    };
    const Case cases[] = {
        {"black", {{0xFF000000u, 0.0, true}}, 0.0f},
        {"the last source wins", {{0xFFFFFFFFu, 0.0, true}, {0xFF000000u, 0.0, true}}, 0.0f},
        {"a field without image keeps the earlier", {{0xFFFFFFFFu, 0.0, true}, {0u, 0.0, false}}, -1.0f},
        {"an inactive connection is skipped", {{0xFFFFFFFFu, 0.0, true}, {0xFF000000u, 5.0, true}}, -1.0f},
        {"grey", {{0xFF808080u, 0.0, true}}, -128.0f / 255.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        m_grid->m_videoInput.DisconnectAll();
        for (const auto& [colour, start, target] : c.m_fields)
            Field(colour, start, target);
        p = Frame();
        ASSERT_EQ(p.size(), 8192u * 4);
        EXPECT_NEAR(p[2], c.m_topZ, 1e-3f);
        EXPECT_NEAR(p[4095 * 4 + 2], c.m_topZ, 1e-3f);
        EXPECT_EQ(p[4096 * 4 + 2], 0.0f);
    }
}

TEST_F(BlockGridGpuTest, OnlyActiveVideoSourcesAreAskedForTheirOutput)
{
    Fwd::VideoProcessingBaseNode active;
    active.m_flags |= Core::BaseNode::kFlagActive;
    active.SetEndTime(100.0);
    Fwd::VideoProcessingBaseNode later;
    later.m_flags |= Core::BaseNode::kFlagActive;
    later.SetStartTime(5.0);
    later.SetEndTime(100.0);
    m_grid->m_videoInput.Connect(&active);
    m_grid->m_videoInput.Connect(&later);
    Frame();
    EXPECT_EQ(active.m_outputRequested, 1);
    EXPECT_EQ(later.m_outputRequested, 0);
    m_grid->m_videoInput.DisconnectAll();
}

TEST_F(BlockGridGpuTest, AMultiMaterialNodeBlendsItsFirstTwoMaterialsIntoBothDrawcalls)
{
    Fwd::MaterialNode red, blue;
    for (Fwd::MaterialNode* m : {&red, &blue})
        m->SetEndTime(100.0);
    const float redColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float blueColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::copy(redColour, redColour + 4, red.m_settings.m_colour);
    std::copy(blueColour, blueColour + 4, blue.m_settings.m_colour);
    Fwd::MultiMaterialSelectNode select;
    select.m_selectThreshold.m_value = 0.25f;
    select.m_blendSharpness.m_value = 4.0f;
    select.m_materialsInput.Connect(&red);
    ASSERT_TRUE(m_grid->m_materialInput.AcceptsType(Fwd::MultiMaterialSelectNode::kTypeId));
    m_grid->m_materialInput.Connect(&select);

    // One active material: drawn with it, no blend.
    Frame();
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 2u);
    Fwd::EffectDrawcall* blocks = m_manager->GetEffectDrawcallAt(0);
    EXPECT_EQ(blocks->m_hasSecondMaterial, 0);
    EXPECT_EQ(blocks->m_material.m_colour[0], 1.0f);
    EXPECT_EQ(blocks->m_material.m_colour[2], 0.0f);

    // Two: the first is the material, the second blends in by the select settings.
    select.m_materialsInput.Connect(&blue);
    Frame();
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(drawcall->m_hasSecondMaterial, 1);
        EXPECT_EQ(drawcall->m_secondMaterial.m_colour[2], 1.0f);
        EXPECT_FLOAT_EQ(drawcall->m_drawState.m_materialSelectThreshold, 0.25f);
        EXPECT_FLOAT_EQ(drawcall->m_drawState.m_hardness, 4.0f);
        EXPECT_EQ(drawcall->m_drawState.m_falloffMode, 0);
    }
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(0)->m_material.m_colour[0], 1.0f);
    // The lines take the line colour over the blended material.
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(1)->m_material.m_colour[2], 1.0f);
    EXPECT_STREQ(m_manager->GetEffectDrawcallAt(1)->m_techniqueName, "LinesDefault");
    // Nothing of the blend stays in the context after the submission.
    EXPECT_EQ(m_context.m_drawState.m_switches[Fwd::DrawStateSwitch::kSecondMaterial], 0);

    // A falloff node places the blend.
    Scenegraph::Node falloff;
    falloff.m_world.SetTranslation(2.0f, 0.0f, 0.0f);
    select.m_falloffInput.Connect(&falloff);
    Frame();
    Fwd::EffectDrawcall* placed = m_manager->GetEffectDrawcallAt(0);
    EXPECT_EQ(placed->m_drawState.m_falloffMode, 1);
    EXPECT_FLOAT_EQ(placed->m_drawState.m_falloffTransform.m[3][0], -2.0f);
    select.m_falloffInput.DisconnectAll();
    select.m_materialsInput.DisconnectAll();
    m_grid->m_materialInput.DisconnectAll();
}

// An effect holding only the state that the drawcalls' per-draw callback sets.
constexpr const char* kGridBlendProbe = R"(
BlendState CurrentBlendState { BlendEnable[0] = FALSE; };
float4 ProbeVS(uint id : SV_VertexID) : SV_Position { return float4(0, 0, 0.5, 1); }
float4 ProbePS(float4 p : SV_Position) : SV_Target { return float4(1, 1, 1, 1); }
technique11 Probe
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ProbeVS()));
        SetPixelShader(CompileShader(ps_5_0, ProbePS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}
)";

Fwd::SharedBuiltInEffect<Fwd::BaseShader> g_gridBlendProbe("BlockGridBlendProbe", kGridBlendProbe);

TEST_F(BlockGridGpuTest, BothDrawcallsSetTheBlendStateOfTheNodesOwnBlendMode)
{
    // The node's own group says mode 4 (option word 8); a connected material says 2.
    m_grid->m_material.Option(8) = 4;
    Fwd::MaterialNode connected;
    connected.SetEndTime(100.0);
    connected.m_settings.m_blendMode = 2;
    m_grid->m_materialInput.Connect(&connected);
    Frame();
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 2u);

    Fwd::BaseShader* probe = g_gridBlendProbe.Acquire();
    ASSERT_NE(probe, nullptr);
    D3D11::ShaderParam* state = probe->GetParameterByName("CurrentBlendState");
    ASSERT_NE(state, nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(i);
        EXPECT_EQ(drawcall->m_material.m_blendMode, 2);
        ASSERT_EQ(drawcall->m_stateCallback, &Grid::SetBlendState);
        state->SetBlendState(nullptr);
        EXPECT_TRUE(drawcall->m_stateCallback(drawcall->m_ownerNode, *probe, *m_manager));
        EXPECT_EQ(state->GetVariable()->AsBlend()->GetBlendState(0), m_manager->GetBlendStateB(4));
    }
    EXPECT_NE(m_manager->GetBlendStateB(4), m_manager->GetBlendStateB(2));
    g_gridBlendProbe.Release(probe);
    m_grid->m_materialInput.DisconnectAll();
}

TEST_F(BlockGridGpuTest, TheBlocksAreDrawnFromThePositionsOfTheSameFrame)
{
    // Half size, pushed back into the view: the flat grid covers the middle of the target.
    m_grid->m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 0.25f);
    m_grid->m_world.SetTranslation(0.0f, 0.0f, 0.5f);
    m_grid->m_showLines = 0;
    constexpr uint32_t kSize = 64;

    m_manager->BeginFrame();
    m_grid->BeginFrame(nullptr, &m_context, m_manager);
    m_grid->Submit(m_context, *m_manager);
    EXPECT_GT(m_manager->GetEffectDrawcallCount(), 0u);
    m_manager->RunPreRenderJobs(m_context);
    m_manager->PrepareDrawcalls(m_context);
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
    // The grid spans pixels 16 .. 48 on both axes.
    uint32_t inside = 0, outside = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool in = x >= 17 && x < 47 && y >= 17 && y < 47;
            const bool out = x < 15 || x >= 49 || y < 15 || y >= 49;
            if (in)
                inside += surface(x, y) ? 1 : 0;
            if (out)
                outside += surface(x, y) ? 1 : 0;
        }
    EXPECT_EQ(inside, 30u * 30u);
    EXPECT_EQ(outside, 0u);
}

} // namespace BlockGridGeometryNodeTests
