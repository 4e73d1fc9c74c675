// Mesh parts' geometry: unique ids, empty parts, the part parameters an effect receives,
// the triangle-count override and tessellation topology taken off after each draw, and the
// thread groups of the per-triangle dispatch.
#include "FwdGpuTest.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/RenderContext.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/DrawObserver.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace MeshGeometryTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

const char* const kPartEffect = R"(
uint Id : MESHGEOMETRYUNIQUEID;
uint Base : VERTEXBASEINDEX;
uint Index0 : VERTEXINDEX0;
uint BufferIndex : VERTEXINDEX0BUFFERINDEX;
uint Triangles : NUMTRIANGLES;
StructuredBuffer<uint> Offsets : VERTEXINDEX0BUFFER;
RWStructuredBuffer<uint> Out : RWOUT;
float4 PartVS(uint id : SV_VertexID) : SV_Position
{
    uint k = id + ((Index0 & 0x80000000u) != 0 ? Offsets[BufferIndex] : Index0) + Base + Id;
    return float4(k == 0xFFFFFFFFu ? 1.0 : 0.0, 0.0, 0.5, 1.0);
}
float4 PartPS() : SV_Target { return float4(1, 1, 1, 1); }
[numthreads(64, 1, 1)]
void CountCS(uint3 id : SV_DispatchThreadID) { if (id.x < Triangles) InterlockedAdd(Out[0], 1); }
technique11 Draw { pass P0 { SetVertexShader(CompileShader(vs_5_0, PartVS()));
    SetPixelShader(CompileShader(ps_5_0, PartPS())); } }
StructuredBuffer<float2> Corners;
float4 PullVS(uint id : SV_VertexID) : SV_Position
{
    uint k = id + ((Index0 & 0x80000000u) != 0 ? Offsets[BufferIndex] : Index0);
    return float4(Corners[k], 0.5, 1.0);
}
RasterizerState NoCull { CullMode = NONE; };
technique11 Pull { pass P0 { SetRasterizerState(NoCull); SetVertexShader(CompileShader(vs_5_0, PullVS()));
    SetPixelShader(CompileShader(ps_5_0, PartPS())); } }
technique11 Count { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountCS())); } }
)";

// Dispatch groups, and the watched geometry's topology at each draw.
struct Events : Fwd::ShaderTestHook {
    Events() { Fwd::BaseShader::SetTestHook(this); }
    ~Events() override { Fwd::BaseShader::SetTestHook(nullptr); }
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_groups.push_back(event.m_values[0]);
        if (event.m_kind == Fwd::ShaderEvent::kDraw && m_watched)
            m_passTopologies.push_back(m_watched->m_topology);
    }
    const Fwd::BaseGeometry* m_watched = nullptr;
    std::vector<uint32_t> m_groups;
    std::vector<uint32_t> m_passTopologies;
};

struct DrawCount {
    DrawCount() { Gpu::SetDrawObserver([](const Gpu::DrawRecord&, void* user) { ++*static_cast<int*>(user); }, &m_draws); }
    ~DrawCount() { Gpu::SetDrawObserver(nullptr, nullptr); }
    DrawCount(const DrawCount&) = delete;
    DrawCount& operator=(const DrawCount&) = delete;
    int m_draws = 0;
};

class MeshGeometryTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateEffectFromSource("part.fx", kPartEffect, std::strlen(kPartEffect), *m_effect));
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_handler->Release();
        m_effect->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    uint32_t Value(const char* semantic) const
    {
        uint32_t value = 0xDEADBEEFu;
        D3D11::ShaderParam* param = m_effect->GetParameterBySemantic(semantic);
        EXPECT_NE(param, nullptr) << semantic;
        if (param) {
            EXPECT_TRUE(param->GetVariable()->GetRawValue(&value, 0, 4)) << semantic;
        }
        return value;
    }
    void Select(const char* technique) { ASSERT_TRUE(m_effect->SelectTechnique(m_effect->GetTechniqueByName(technique))); }

    Fwd::BaseShader* m_effect = nullptr;
    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::RenderContext m_context;
};

// In a process of its own (the threadsafe style runs the statement in a fresh run of this
// program), the first two mesh geometries get ids 1 and 2.
TEST(MeshGeometryIds, TheFirstIdsOfAProcessAreOneAndTwo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* handler = new Fwd::ObjectLoaderHandler();
            Fwd::MeshGeometry* first = handler->CreateMeshGeometry();
            Fwd::MeshGeometry* second = handler->CreateMeshGeometry();
            std::exit(first->m_uniqueId == 1 && second->m_uniqueId == 2 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(MeshGeometryTest, UniqueIdsCountFromOneAndEmptyPartsDrawNothing)
{
    // The counter is process-wide and starts at 1; objects loaded by earlier tests of this
    // program (the gizmo model's parts) have taken ids already, so only the order is fixed.
    Fwd::MeshGeometry* first = m_handler->CreateMeshGeometry();
    Fwd::MeshGeometry* second = m_handler->CreateMeshGeometry();
    EXPECT_GE(first->m_uniqueId, 1u);
    EXPECT_EQ(second->m_uniqueId, first->m_uniqueId + 1);

    first->CreateGPUData();
    ASSERT_NE(first->GetDrawGeometry(), nullptr);
    ASSERT_NE(first->GetForwardGeometry(), nullptr);
    EXPECT_EQ(first->GetDrawGeometry()->m_primitiveCount, 0u);
    EXPECT_TRUE(first->GetDrawGeometry()->m_streams.empty());
    Select("Draw");
    auto* counts = new D3D11::StructuredBuffer();
    const uint32_t zeros[4] = {};
    ASSERT_TRUE(counts->Create(4, 4, false, false, zeros));
    DrawCount draws;
    first->BindDrawParameters(m_context, *m_effect);
    first->DrawForward(m_context, *m_effect);
    first->DrawIndirectFromCounts(m_context, *m_effect, counts, nullptr);
    first->DrawInstancedIndirect(m_context, *m_effect, counts, nullptr, nullptr);
    EXPECT_EQ(draws.m_draws, 0);

    counts->Release();
    delete second;
    delete first;
}

TEST_F(MeshGeometryTest, PartParametersOverridesAndDispatchGroups)
{
    Fwd::MeshGeometry* part = m_handler->CreateMeshGeometry();
    part->m_numTriangles = 4;
    part->m_firstTriangle = 5;
    part->m_vertexBaseIndex = 7;
    part->m_bufferIndex = 2;
    part->CreateGPUData();
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    Select("Draw");

    part->BindDrawParameters(m_context, *m_effect);
    EXPECT_EQ(Value("MESHGEOMETRYUNIQUEID"), part->m_uniqueId);
    EXPECT_EQ(Value("VERTEXBASEINDEX"), 7u);
    EXPECT_EQ(Value("VERTEXINDEX0"), 15u);
    EXPECT_EQ(Value("VERTEXINDEX0BUFFERINDEX"), 2u);

    // A subdivided object reads a global index list: no base index.
    deform.m_subdivisionLevel = 2;
    part->DrawForward(m_context, *m_effect);
    EXPECT_EQ(Value("VERTEXBASEINDEX"), 0u);
    deform.m_subdivisionLevel = 0;

    // An index-offset buffer sets exactly the high bit.
    auto* offsets = new D3D11::StructuredBuffer();
    const uint32_t words[4] = {0, 0, 12, 0};
    ASSERT_TRUE(offsets->Create(4, 4, false, false, words));
    part->DrawIndirectFromCounts(m_context, *m_effect, offsets, offsets);
    EXPECT_EQ(Value("VERTEXINDEX0"), 0x80000000u);

    // Tessellation draws three-point patches and the count override its triangles; both
    // are undone after the draw. An override of 0 draws nothing.
    Fwd::BaseGeometry* geometry = part->GetDrawGeometry();
    {
        Events events;
        events.m_watched = geometry;
        deform.m_tessellation = 1;
        deform.m_triangleCountOverride = 2;
        part->BindDrawParameters(m_context, *m_effect);
        EXPECT_EQ(events.m_passTopologies, (std::vector<uint32_t>{35}));
    }
    EXPECT_EQ(geometry->m_topology, Fwd::BaseGeometry::kTopologyTriangleList);
    EXPECT_EQ(geometry->m_primitiveCount, 4u);
    EXPECT_EQ(geometry->m_vertexCount, 12u);
    deform.m_tessellation = 0;
    {
        DrawCount draws;
        deform.m_triangleCountOverride = 0;
        part->BindDrawParameters(m_context, *m_effect);
        part->DrawIndirectFromCounts(m_context, *m_effect, offsets, nullptr);
        EXPECT_EQ(draws.m_draws, 0);
        deform.m_triangleCountOverride = 2;
        part->BindDrawParameters(m_context, *m_effect);
        EXPECT_EQ(draws.m_draws, 1);
        deform.m_triangleCountOverride = -1;
    }
    EXPECT_EQ(geometry->m_primitiveCount, 4u);

    // 64 triangles a group.
    Select("Count");
    auto* out = new D3D11::StructuredBuffer();
    ASSERT_TRUE(out->Create(4, 4, false, true, words));
    m_effect->SetBySemantic("RWOUT", out->GetUAV());
    {
        Events events;
        for (uint32_t triangles : {64u, 65u}) {
            part->m_numTriangles = triangles;
            part->DispatchPerTriangle(*m_effect, m_context);
            EXPECT_EQ(Value("NUMTRIANGLES"), triangles);
        }
        EXPECT_EQ(events.m_groups, (std::vector<uint32_t>{1, 2}));
    }
    std::vector<uint8_t> bytes = ReadBuffer(*out);
    uint32_t counted = 0;
    std::memcpy(&counted, bytes.data(), 4);
    EXPECT_EQ(counted, 64u + 65u);

    m_device->GetDeviceContext()->ClearState();
    out->Release();
    offsets->Release();
    delete part;
}

// Two parts share one corner list: each draws its own range, plainly and with its vertex
// count and first corner read from GPU buffers.
TEST_F(MeshGeometryTest, PartsOfOneListDrawTheirRanges)
{
    constexpr uint32_t kSize = 64;
    // Part 0 covers the left half, part 1 the right half.
    const float corners[24] = {-1, -1, -1, 1, 0, 1, -1, -1, 0, 1, 0, -1,
                               0, -1, 0, 1, 1, 1, 0, -1, 1, 1, 1, -1};
    auto* cornerBuffer = new D3D11::StructuredBuffer();
    ASSERT_TRUE(cornerBuffer->Create(12, 8, false, false, corners));
    const uint32_t countsAndOffsets[4] = {6, 6, 0, 6};
    auto* counts = new D3D11::StructuredBuffer();
    ASSERT_TRUE(counts->Create(2, 4, false, false, countsAndOffsets));
    auto* offsets = new D3D11::StructuredBuffer();
    ASSERT_TRUE(offsets->Create(2, 4, false, false, countsAndOffsets + 2));
    m_effect->GetParameterByName("Corners")->SetStructuredBuffer(cornerBuffer);
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));

    Fwd::MeshGeometry* parts[2] = {m_handler->CreateMeshGeometry(), m_handler->CreateMeshGeometry()};
    for (uint32_t i = 0; i < 2; ++i) {
        parts[i]->m_numTriangles = 2;
        parts[i]->m_firstTriangle = 2 * i;
        parts[i]->m_bufferIndex = i;
        parts[i]->CreateGPUData();
    }
    Select("Pull");
    // White pixels of the left and right halves after the draw.
    const auto covered = [&](const auto& draw) {
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), black);
        D3D11::RenderTarget* targets[1] = {target};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        m_device->SetViewport(0, kSize, kSize);
        draw();
        m_device->PopRenderTargets();
        const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
        std::vector<uint32_t> halves(2, 0);
        for (size_t i = 0; i < pixels.size(); i += 4)
            halves[(i / 4) % kSize < kSize / 2 ? 0 : 1] += pixels[i] == 255 ? 1u : 0u;
        return halves;
    };
    const std::vector<uint32_t> left = {kSize * kSize / 2, 0};
    const std::vector<uint32_t> right = {0, kSize * kSize / 2};
    EXPECT_EQ(covered([&] { parts[0]->BindDrawParameters(m_context, *m_effect); }), left);
    EXPECT_EQ(covered([&] { parts[1]->BindDrawParameters(m_context, *m_effect); }), right);
    EXPECT_EQ(covered([&] { parts[1]->DrawIndirectFromCounts(m_context, *m_effect, counts, offsets); }), right);
    EXPECT_EQ(covered([&] { parts[0]->DrawIndirectFromCounts(m_context, *m_effect, counts, offsets); }), left);

    m_device->GetDeviceContext()->ClearState();
    delete parts[1];
    delete parts[0];
    target->Release();
    offsets->Release();
    counts->Release();
    cornerBuffer->Release();
}

} // namespace MeshGeometryTests
