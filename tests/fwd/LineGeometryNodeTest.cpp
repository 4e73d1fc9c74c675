// The line geometry node: the buffers it fills on the CPU from the connected nodes, the
// rebuild on a new connection, the drawcall it records, child deformers on copies with the
// deformed positions kept for the next frame, and a line drawn into a target.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/DeformState.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/LineGeometryNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/PipelineTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace FwdLineGeometryNodeTests {

using namespace Orvane;

struct F4 {
    float x, y, z, w;
};

template <typename T>
std::vector<T> Read(const D3D11::StructuredBuffer* buffer)
{
    const std::vector<uint8_t> bytes = Test::FwdGpuTest::ReadBuffer(*buffer);
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// Hands back, in a borrowed buffer, the incoming positions moved up by 10 in y.
class LiftDeformer : public Fwd::BaseObjectDeformerNode {
public:
    LiftDeformer() { SetEndTime(100.0); }
    void Deform(Fwd::RenderContext&, Fwd::DeformState& state, D3D11::DrawIndirectArgumentBuffer*) override
    {
        ++m_calls;
        m_seen = state.m_positions;
        std::vector<F4> points = Read<F4>(state.m_positions);
        for (F4& p : points)
            p.y += 10.0f;
        D3D11::StructuredBuffer* made = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache()->LockStructuredBuffer(
            static_cast<uint32_t>(points.size()), 16, false, false);
        made->UploadData(points.data());
        state.m_positions = made;
    }
    int m_calls = 0;
    D3D11::StructuredBuffer* m_seen = nullptr;
};

class LineGeometryNodeTest : public Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_node = std::make_unique<Fwd::LineGeometryNode>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_node.reset();
        m_ends.clear();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }
    Scenegraph::Node* End(float x, float y, float z)
    {
        m_ends.push_back(std::make_unique<Scenegraph::Node>());
        m_ends.back()->m_world.SetTranslation(x, y, z);
        return m_ends.back().get();
    }
    // One frame: envelopes at their values, submission, the pre-render jobs.
    uint32_t Frame()
    {
        m_manager->BeginFrame();
        m_manager->m_previousPositionsRequested = m_requestPrevious;
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.UpdateViewProjectionMatrices();
        Scenegraph::Envelope* buffer[128];
        Scenegraph::EnvelopeList list(buffer, 128);
        m_node->GetEnvelopes(list);
        for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
            list.At(i)->Evaluate(1.0f);
        m_node->Submit(m_context, *m_manager);
        m_manager->RunPreRenderJobs(m_context);
        return m_manager->GetEffectDrawcallCount();
    }
    Fwd::EffectDrawcall* Drawcall() const { return m_manager->GetEffectDrawcallAt(0); }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Fwd::LineGeometryNode> m_node;
    std::vector<std::unique_ptr<Scenegraph::Node>> m_ends;
    uint8_t m_requestPrevious = 0;
};

TEST_F(LineGeometryNodeTest, InputsAndEnvelopesInOrder)
{
    Core::NodeInput* inputs[32];
    Scenegraph::InputList inputList(inputs, 32);
    m_node->GetInputs(inputList);
    ASSERT_GE(inputList.GetStoredCount(), 5u);
    EXPECT_STREQ(inputList.At(0)->GetName(), "Line Source Nodes");
    EXPECT_STREQ(inputList.At(1)->GetName(), "Line Destination Nodes");

    Scenegraph::Envelope* envelopes[64];
    Scenegraph::EnvelopeList list(envelopes, 64);
    Scenegraph::Node plain;
    Scenegraph::Envelope* plainBuffer[64];
    Scenegraph::EnvelopeList plainList(plainBuffer, 64);
    const uint32_t base = plain.GetEnvelopes(plainList);
    EXPECT_EQ(m_node->GetEnvelopes(list), base + 13u);
    EXPECT_STREQ(list.At(base)->m_name, "Visible");
    EXPECT_STREQ(list.At(base + 1)->m_name, "Lines Visible");
    EXPECT_EQ(Fwd::LineGeometryNode::kTypeId, Scenegraph::Node::kTypeId * 3449u);
}

TEST_F(LineGeometryNodeTest, TwoSourcesByThreeDestinationsFillEveryVertex)
{
    const float src[2][3] = {{0, 0, 0}, {1, 2, 3}};
    const float dst[3][3] = {{4, 0, 0}, {1, 2, 3}, {-2, 6, 1}};
    for (const auto& p : src)
        m_node->GetSourceInput().Connect(End(p[0], p[1], p[2]));
    for (const auto& p : dst)
        m_node->GetDestinationInput().Connect(End(p[0], p[1], p[2]));
    m_node->m_segments = 4;
    ASSERT_EQ(Frame(), 1u);

    const Fwd::BaseGeometry* geometry = m_node->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->m_primitiveCount, 6u);
    EXPECT_EQ(geometry->m_vertexCount, 48u);
    EXPECT_EQ(geometry->m_topology, Fwd::BaseGeometry::kTopologyLineList);
    const std::vector<F4> positions = Read<F4>(m_node->GetPositions());
    const std::vector<F4> normals = Read<F4>(m_node->GetNormals());
    const std::vector<float> uvs = Read<float>(m_node->GetUVs());
    ASSERT_EQ(positions.size(), 48u);
    ASSERT_EQ(normals.size(), 48u);
    ASSERT_EQ(uvs.size(), 96u);
    for (uint32_t s = 0; s < 2; ++s)
        for (uint32_t d = 0; d < 3; ++d) {
            const float delta[3] = {dst[d][0] - src[s][0], dst[d][1] - src[s][1], dst[d][2] - src[s][2]};
            const float len = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
            const float u[3] = {len ? delta[0] / len : 0, len ? delta[1] / len : 0, len ? delta[2] / len : 0};
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t e = 0; e < 2; ++e) {
                    SCOPED_TRACE(testing::Message() << "pair " << s << "," << d << " segment " << k << " end " << e);
                    const uint32_t v = 2 * ((s * 3 + d) * 4 + k) + e;
                    const float t = static_cast<float>(k + e) / 4.0f;
                    EXPECT_NEAR(positions[v].x, src[s][0] + delta[0] * t, 1e-5f);
                    EXPECT_NEAR(positions[v].y, src[s][1] + delta[1] * t, 1e-5f);
                    EXPECT_NEAR(positions[v].z, src[s][2] + delta[2] * t, 1e-5f);
                    EXPECT_EQ(positions[v].w, 0.0f);
                    // (u.z, u.x, u.y, 0); the zero-length pair (1,2,3)-(1,2,3) gives zeros.
                    EXPECT_NEAR(normals[v].x, u[2], 1e-5f);
                    EXPECT_NEAR(normals[v].y, u[0], 1e-5f);
                    EXPECT_NEAR(normals[v].z, u[1], 1e-5f);
                    EXPECT_EQ(normals[v].w, 0.0f);
                    EXPECT_EQ(uvs[v * 2], 0.0f);
                    EXPECT_EQ(uvs[v * 2 + 1], 0.0f);
                }
        }
    const std::vector<F4> zero(normals.begin() + 2 * (4 * 4), normals.begin() + 2 * (5 * 4));
    for (const F4& n : zero)
        EXPECT_TRUE(n.x == 0.0f && n.y == 0.0f && n.z == 0.0f && n.w == 0.0f);
    for (uint32_t id : Read<uint32_t>(m_node->GetVertexIds()))
        EXPECT_EQ(id, 0xFFFFFFFFu);
    const std::vector<uint32_t> count = Read<uint32_t>(m_node->GetVertexCountBuffer());
    EXPECT_EQ(count, (std::vector<uint32_t>{48, 0, 0, 0}));
}

TEST_F(LineGeometryNodeTest, SubdivisionsBelowOneActAsOneAndNewConnectionsRebuild)
{
    m_node->GetSourceInput().Connect(End(0, 0, 0));
    // No destination: nothing made, nothing drawn.
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(m_node->GetGeometry(), nullptr);

    m_node->GetDestinationInput().Connect(End(2, 0, 0));
    ASSERT_EQ(Frame(), 1u);
    EXPECT_EQ(m_node->m_segments, 1);
    EXPECT_EQ(m_node->GetBuiltSegments(), 1);
    EXPECT_EQ(m_node->GetGeometry()->m_vertexCount, 2u);
    std::vector<F4> positions = Read<F4>(m_node->GetPositions());
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[1].x, 2.0f);

    // A second destination: every buffer is made anew for two pairs.
    m_node->GetDestinationInput().Connect(End(0, 3, 0));
    ASSERT_EQ(Frame(), 1u);
    EXPECT_EQ(m_node->GetBuiltPairs(), 2);
    EXPECT_EQ(m_node->GetGeometry()->m_vertexCount, 4u);
    EXPECT_EQ(m_node->GetGeometry()->m_primitiveCount, 2u);
    EXPECT_EQ(m_node->GetNormals()->GetElementCount(), 4u);
    EXPECT_EQ(Read<uint32_t>(m_node->GetVertexCountBuffer())[0], 4u);
    positions = Read<F4>(m_node->GetPositions());
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[3].y, 3.0f);

    // The ends move: the same buffers are written again.
    m_ends[1]->m_world.SetTranslation(5, 0, 0);
    const D3D11::StructuredBuffer* kept = m_node->GetPositions();
    ASSERT_EQ(Frame(), 1u);
    EXPECT_EQ(m_node->GetPositions(), kept);
    EXPECT_EQ(Read<F4>(m_node->GetPositions())[1].x, 5.0f);
}

TEST_F(LineGeometryNodeTest, SizesBeyondTheLimitDrawNothing)
{
    m_node->GetSourceInput().Connect(End(0, 0, 0));
    m_node->GetSourceInput().Connect(End(1, 0, 0));
    m_node->GetDestinationInput().Connect(End(2, 0, 0));
    // 2 pairs x 2^31-1 segments x 2 vertices would wrap in 32 bits; 4.2 M vertices of 16
    // bytes is just above 64 MiB, 8.4 M above 128 MiB.
    for (const int32_t segments : {INT32_MAX, 2100000}) {
        SCOPED_TRACE(segments);
        m_node->m_segments = segments;
        EXPECT_EQ(Frame(), 0u);
        EXPECT_EQ(m_node->GetGeometry(), nullptr);
        EXPECT_EQ(m_node->GetPositions(), nullptr);
    }
    m_node->m_segments = 3;
    ASSERT_EQ(Frame(), 1u);
    EXPECT_EQ(m_node->GetGeometry()->m_vertexCount, 12u);
}

TEST_F(LineGeometryNodeTest, TheDrawcallFollowsTheLineGroupNotVisible)
{
    m_node->GetSourceInput().Connect(End(0, 0, 0));
    m_node->GetDestinationInput().Connect(End(1, 0, 0));
    auto& lines = m_node->GetLineSettings();
    lines.m_colour[0] = 0.25f;
    lines.m_colour[3] = 0.5f;
    lines.m_linesAlpha.SetDefaultValue(0.5f);
    lines.m_blendMode = 3;
    m_node->GetVisibleEnvelope().SetDefaultValue(0.0f);
    for (const int32_t thick : {0, 1}) {
        lines.m_thickLines = thick;
        ASSERT_EQ(Frame(), 1u);
        const Fwd::EffectDrawcall& drawcall = *Drawcall();
        EXPECT_EQ(drawcall.m_geometry, m_node->GetGeometry());
        EXPECT_EQ(drawcall.m_ownerNode, m_node.get());
        EXPECT_EQ(drawcall.m_transparent, 1);
        EXPECT_STREQ(drawcall.m_techniqueName, thick ? "LinesExpandedDefault" : "LinesDefault");
        EXPECT_EQ(drawcall.m_material.m_colour[0], 0.25f);
        EXPECT_EQ(drawcall.m_material.m_colour[3], 0.25f);
        EXPECT_EQ(drawcall.m_material.m_blendMode, 3);
        EXPECT_EQ(drawcall.m_material.m_lit, 0);
        EXPECT_EQ(drawcall.m_deformContext.m_objectPositionBuffer, m_node->GetPositions());
        EXPECT_EQ(drawcall.m_deformContext.m_indexedNormalBuffer, m_node->GetNormals());
        EXPECT_EQ(drawcall.m_deformContext.m_indexedUVBuffers[0], m_node->GetUVs());
        EXPECT_EQ(drawcall.m_deformContext.m_indexBuffer, nullptr);
    }
    m_node->m_enabled = 0;
    EXPECT_EQ(Frame(), 0u);
}

TEST_F(LineGeometryNodeTest, ChildDeformersMoveCopiesAndTheirResultIsNextFramesPrevious)
{
    m_node->GetSourceInput().Connect(End(0, 0, 0));
    m_node->GetDestinationInput().Connect(End(4, 0, 0));
    m_node->m_segments = 2;
    LiftDeformer lift;
    LiftDeformer* deformer = &lift;
    m_node->AddChild(deformer);
    m_requestPrevious = 1;

    ASSERT_EQ(Frame(), 1u);
    ASSERT_EQ(deformer->m_calls, 1);
    EXPECT_NE(deformer->m_seen, m_node->GetPositions());
    D3D11::StructuredBuffer* deformed = Drawcall()->m_deformContext.m_objectPositionBuffer;
    ASSERT_NE(deformed, nullptr);
    EXPECT_NE(deformed, m_node->GetPositions());
    EXPECT_EQ(Drawcall()->m_deformContext.m_hasDeformers, 1);
    const std::vector<F4> moved = Read<F4>(deformed);
    ASSERT_EQ(moved.size(), 4u);
    for (uint32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(moved[v].y, 10.0f);
        EXPECT_EQ(moved[v].x, static_cast<float>((v + 1) / 2 * 2));
    }
    // The node's own buffer is untouched.
    EXPECT_EQ(Read<F4>(m_node->GetPositions())[1].y, 0.0f);

    m_manager->RunPostRenderJobs(m_context);
    EXPECT_EQ(m_node->GetPreviousDeformedPositions(), deformed);
    ASSERT_EQ(Frame(), 1u);
    EXPECT_EQ(Drawcall()->m_deformContext.m_previousPositionBuffer, deformed);
    m_manager->RunPostRenderJobs(m_context);
    m_node->RemoveChild(deformer);
}

TEST_F(LineGeometryNodeTest, ALineDrawsIntoTheTarget)
{
    if (!m_node->GetDefaultUberShader())
        GTEST_SKIP() << "no object uber-shader";
    // Identity view and projection: the line crosses the target at y = 0.25, depth 0.5.
    m_node->GetSourceInput().Connect(End(-2.0f, 0.25f, 0.5f));
    m_node->GetDestinationInput().Connect(End(2.0f, 0.25f, 0.5f));
    auto& lines = m_node->GetLineSettings();
    lines.m_colour[0] = 1.0f;
    lines.m_colour[1] = 0.0f;
    lines.m_colour[2] = 0.0f;
    lines.m_blendMode = 0;
    ASSERT_EQ(Frame(), 1u);
    m_manager->PrepareDrawcalls(m_context);

    constexpr uint32_t kSize = 64;
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1));
    target->Clear(0);
    ASSERT_TRUE(m_device->SetRenderTargets(&target, 1, nullptr, false));
    m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
    // Lines are transparent: the transparent pass draws them.
    EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, 1), 0u);
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);
    const std::vector<float> f = ReadFloats(target->GetTexture()->GetTexture2D());
    target->Release();
    ASSERT_GE(f.size(), kSize * kSize * 4u);
    // y = 0.25 is row 24 counted from the top.
    uint32_t onLine = 0, elsewhere = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool red = f[(y * kSize + x) * 4] > 0.5f;
            if (y >= 23 && y <= 24)
                onLine += red;
            else
                elsewhere += red;
        }
    EXPECT_GE(onLine, kSize - 2);
    EXPECT_EQ(elsewhere, 0u);
}

} // namespace FwdLineGeometryNodeTests
