// The GPU geometry: stream-less geometry pulling its vertices from a structured buffer by
// vertex id, the counts each draw issues, the refusals of empty geometry, shared stream
// buffers, index-buffer ownership, the indices per primitive of each topology and the
// warnings of passes that cannot draw.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/DrawObserver.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace BaseGeometryTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
using Fwd::BaseGeometry;

constexpr uint32_t kSize = 64;

// Vertices come from a structured buffer by vertex id, so the geometry needs no streams.
// "Streamed" reads a position stream; "Instanced" one per-instance offset stream.
const char* const kPullEffect = R"(
StructuredBuffer<float2> Corners;
float4 PullVS(uint id : SV_VertexID) : SV_Position { return float4(Corners[id], 0.5, 1.0); }
float4 StreamVS(float3 pos : POSITION) : SV_Position { return float4(pos, 1.0); }
float4 WhitePS() : SV_Target { return float4(1, 1, 1, 1); }
RasterizerState NoCull { CullMode = NONE; };
technique11 Pull { pass P0 { SetRasterizerState(NoCull);
    SetVertexShader(CompileShader(vs_5_0, PullVS()));
    SetPixelShader(CompileShader(ps_5_0, WhitePS())); } }
technique11 Streamed { pass P0 { SetRasterizerState(NoCull);
    SetVertexShader(CompileShader(vs_5_0, StreamVS()));
    SetPixelShader(CompileShader(ps_5_0, WhitePS())); }
  pass P1 { SetRasterizerState(NoCull);
    SetVertexShader(CompileShader(vs_5_0, PullVS()));
    SetPixelShader(CompileShader(ps_5_0, WhitePS())); } }
)";

// Every draw a context issues while the recorder lives.
struct DrawRecorder {
    DrawRecorder() { Gpu::SetDrawObserver(&DrawRecorder::Hear, this); }
    ~DrawRecorder() { Gpu::SetDrawObserver(nullptr, nullptr); }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;
    static void Hear(const Gpu::DrawRecord& record, void* user)
    {
        static_cast<DrawRecorder*>(user)->m_draws.push_back(record);
    }
    std::vector<Gpu::DrawRecord> m_draws;
};

class BaseGeometryTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateEffectFromSource("pull.fx", kPullEffect, std::strlen(kPullEffect), *m_effect));
        m_target = new D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        m_target->Release();
        m_effect->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    void Select(const char* technique) { ASSERT_TRUE(m_effect->SelectTechnique(m_effect->GetTechniqueByName(technique))); }

    void SetCorners(const std::vector<float>& xy)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        ASSERT_TRUE(buffer->Create(static_cast<uint32_t>(xy.size() / 2), 8, false, false, xy.data()));
        m_buffers.push_back(buffer);
        D3D11::ShaderParam* param = m_effect->GetParameterByName("Corners");
        ASSERT_NE(param, nullptr);
        param->SetStructuredBuffer(buffer);
    }

    // Runs the draw into the cleared target and answers the white pixels.
    template <typename DrawFn>
    uint32_t Covered(DrawFn&& draw)
    {
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(m_target->GetView(), black);
        D3D11::RenderTarget* targets[1] = {m_target};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        m_device->SetViewport(0, kSize, kSize);
        draw();
        m_device->PopRenderTargets();
        const std::vector<uint8_t> pixels = ReadBack(m_target->GetTexture()->GetTexture2D());
        uint32_t count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            count += pixels[i] == 255 ? 1u : 0u;
        return count;
    }

    Fwd::BaseShader* m_effect = nullptr;
    D3D11::RenderTarget* m_target = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    Fwd::RenderContext m_context;
};

// A geometry with `triangles` triangles and no streams, as mesh parts make them.
BaseGeometry* StreamLess(uint32_t triangles)
{
    auto* geometry = new BaseGeometry();
    geometry->m_vertexCount = 3 * triangles;
    geometry->m_primitiveCount = triangles;
    return geometry;
}

D3D11::VertexBuffer* FloatBuffer(const std::vector<float>& values)
{
    auto* buffer = new D3D11::VertexBuffer();
    EXPECT_TRUE(buffer->Create(static_cast<uint32_t>(values.size() * 4), false, values.data()));
    return buffer;
}

D3D11::VertexElement Element(const char* semantic, uint32_t index, uint32_t format)
{
    D3D11::VertexElement element;
    element.SemanticName = semantic;
    element.SemanticIndex = index;
    element.Format = format;
    element.InputSlot = 7; // replaced by the stream's position
    return element;
}

TEST_F(BaseGeometryTest, StreamLessGeometryDrawsItsVerticesPulledById)
{
    // Two triangles over the left half of the target.
    SetCorners({-1, -1, -1, 1, 0, 1, -1, -1, 0, 1, 0, -1});
    Select("Pull");
    BaseGeometry* geometry = StreamLess(2);
    DrawRecorder recorder;
    bool drawn = false;
    EXPECT_EQ(Covered([&] { drawn = geometry->Draw(m_context, *m_effect); }), kSize * kSize / 2);
    EXPECT_TRUE(drawn);
    ASSERT_EQ(recorder.m_draws.size(), 1u);
    EXPECT_EQ(recorder.m_draws[0].vertexCount, 6u);
    EXPECT_EQ(recorder.m_draws[0].startVertex, 0u);
    EXPECT_EQ(recorder.m_draws[0].topology, BaseGeometry::kTopologyTriangleList);

    // The instance count repeats the same triangles: the same pixels.
    EXPECT_EQ(Covered([&] { drawn = geometry->DrawInstanced(m_context, *m_effect, nullptr, 3); }), kSize * kSize / 2);
    EXPECT_TRUE(drawn);
    ASSERT_EQ(recorder.m_draws.size(), 2u);
    EXPECT_EQ(recorder.m_draws[1].instanceCount, 3u);
    geometry->Release();
}

TEST_F(BaseGeometryTest, CountsOfEachDraw)
{
    SetCorners(std::vector<float>(64, 0.0f));
    Select("Pull");
    DrawRecorder recorder;
    auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
    ASSERT_TRUE(arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced, nullptr));

    // A default geometry refuses every draw and issues nothing.
    auto* empty = new BaseGeometry();
    auto* instances = StreamLess(4);
    EXPECT_FALSE(empty->Draw(m_context, *m_effect));
    EXPECT_FALSE(empty->DrawInstanced(m_context, *m_effect, instances, 0));
    EXPECT_FALSE(empty->DrawIndirect(m_context, *m_effect, nullptr, *arguments));
    EXPECT_FALSE(empty->DrawIndexedIndirect(m_context, *m_effect, instances, *arguments));
    EXPECT_TRUE(recorder.m_draws.empty());

    // The full-screen triangle: three vertices from vertex 0.
    BaseGeometry* triangle = Fwd::CreateFullScreenTriangle();
    Select("Streamed");
    {
        Orvane::Test::LogCapture log; // the second pass pulls by id and has no POSITION input: fine
        EXPECT_TRUE(triangle->Draw(m_context, *m_effect));
    }
    ASSERT_FALSE(recorder.m_draws.empty());
    EXPECT_EQ(recorder.m_draws[0].vertexCount, 3u);
    EXPECT_EQ(recorder.m_draws[0].startVertex, 0u);
    recorder.m_draws.clear();

    // The start vertex counts in Draw only.
    Select("Pull");
    BaseGeometry* geometry = StreamLess(2);
    geometry->m_firstVertex = 10;
    EXPECT_TRUE(geometry->Draw(m_context, *m_effect));
    EXPECT_TRUE(geometry->DrawInstanced(m_context, *m_effect, nullptr, 2));
    ASSERT_EQ(recorder.m_draws.size(), 2u);
    EXPECT_EQ(recorder.m_draws[0].startVertex, 10u);
    EXPECT_EQ(recorder.m_draws[0].instanceCount, 1u);
    EXPECT_EQ(recorder.m_draws[1].startVertex, 0u);
    EXPECT_EQ(recorder.m_draws[1].vertexCount, 6u);
    EXPECT_EQ(recorder.m_draws[1].instanceCount, 2u);
    recorder.m_draws.clear();

    // An instance count of 0 takes the instance geometry's primitives; without one it fails,
    // as it does with an instance geometry of no primitives.
    EXPECT_TRUE(geometry->DrawInstanced(m_context, *m_effect, instances, 0));
    EXPECT_FALSE(geometry->DrawInstanced(m_context, *m_effect, nullptr, 0));
    EXPECT_FALSE(geometry->DrawInstanced(m_context, *m_effect, empty, 0));
    EXPECT_FALSE(geometry->DrawIndirect(m_context, *m_effect, empty, *arguments));
    EXPECT_FALSE(geometry->DrawIndexedIndirect(m_context, *m_effect, nullptr, *arguments));
    ASSERT_EQ(recorder.m_draws.size(), 1u);
    EXPECT_EQ(recorder.m_draws[0].instanceCount, 4u);
    recorder.m_draws.clear();

    // The indirect draw takes the buffer's counts (the defaults), not the geometry's.
    EXPECT_TRUE(geometry->DrawIndirect(m_context, *m_effect, nullptr, *arguments));

    m_device->GetDeviceContext()->ClearState(); // the context holds the triangle's buffers
    arguments->Release();
    geometry->Release();
    triangle->Release();
    instances->Release();
    empty->Release();
}

TEST_F(BaseGeometryTest, StreamsShareBuffersAndTheIndexBufferOwnershipFollowsTheFlag)
{
    D3D11::VertexBuffer* uvs = FloatBuffer({0, 0, 1, 0, 0, 1});
    auto* geometry = new BaseGeometry();
    Fwd::VertexStreamDesc first;
    first.m_element = Element("TEXCOORD", 0, Gpu::FORMAT_R32G32_FLOAT);
    first.m_stride = 8;
    Fwd::VertexStreamDesc second = first;
    second.m_element.SemanticIndex = 1;
    second.m_offset = 8;
    geometry->AddVertexStream(uvs, first);
    geometry->AddVertexStream(uvs, second);
    EXPECT_EQ(uvs->GetRefCount(), 3u);
    ASSERT_EQ(geometry->m_streams.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(geometry->m_streams[i].m_buffer, uvs);
        EXPECT_EQ(geometry->m_streams[i].m_element.InputSlot, i);
        EXPECT_EQ(geometry->m_streams[i].m_element.SemanticIndex, i);
        EXPECT_EQ(geometry->m_streams[i].m_offset, i * 8);
    }

    auto* indices = new D3D11::IndexBuffer();
    const uint32_t words[3] = {0, 1, 2};
    ASSERT_TRUE(indices->Create(sizeof(words), false, words, false));
    geometry->SetIndexBuffer(indices, false);
    EXPECT_EQ(indices->GetRefCount(), 1u);
    EXPECT_FALSE(geometry->m_ownsIndexBuffer);
    geometry->Release();
    EXPECT_EQ(uvs->GetRefCount(), 1u);
    EXPECT_EQ(indices->GetRefCount(), 1u); // still alive: never released by the geometry

    // With the flag the geometry holds a reference of its own and drops it when replaced.
    geometry = new BaseGeometry();
    geometry->SetIndexBuffer(indices, true);
    EXPECT_EQ(indices->GetRefCount(), 2u);
    geometry->SetIndexBuffer(nullptr, false);
    EXPECT_EQ(indices->GetRefCount(), 1u);
    geometry->SetIndexBuffer(indices, true);
    geometry->Release();
    EXPECT_EQ(indices->GetRefCount(), 1u);
    indices->Release();
    uvs->Release();
}

TEST(BaseGeometryTopologyTest, IndicesPerPrimitive)
{
    const struct {
        uint32_t topology;
        uint32_t indices;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {10, 2}, {11, 2}, {4, 3}, {5, 3}, {12, 3}, {13, 3},
                {35, 3}, {36, 0}, {33, 0}, {6, 0}, {64, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(BaseGeometry::IndicesPerPrimitive(row.topology), row.indices) << row.topology;
}

TEST_F(BaseGeometryTest, PassesThatCannotDrawWarn)
{
    SetCorners(std::vector<float>(64, 0.0f));
    DrawRecorder recorder;

    // The position pass has no layout for a stream-less geometry; the pulling pass still draws.
    BaseGeometry* geometry = StreamLess(1);
    Select("Streamed");
    {
        Orvane::Test::LogCapture log;
        EXPECT_TRUE(geometry->Draw(m_context, *m_effect));
        // The device says why the layout failed; the geometry's warning comes last.
        const auto records = log.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().text, "Error: shader pass has NULL input layout.");
        EXPECT_EQ(records.back().level, 1);
        EXPECT_NE(records.back().file.find("BaseGeometry"), std::string::npos) << records.back().file;
    }
    EXPECT_EQ(recorder.m_draws.size(), 1u);

    // An indexed indirect draw of a geometry without indices warns in each pass.
    Select("Pull");
    BaseGeometry* instances = StreamLess(2);
    auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
    ASSERT_TRUE(arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawIndexedInstanced, nullptr));
    {
        Orvane::Test::LogCapture log;
        EXPECT_TRUE(geometry->DrawIndexedIndirect(m_context, *m_effect, instances, *arguments));
        const auto records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "Indexed meshes only");
    }

    // More streams than the device has slots: refused with a log, nothing drawn.
    D3D11::VertexBuffer* buffer = FloatBuffer(std::vector<float>(12, 0.0f));
    for (uint32_t i = 0; i < 20; ++i) {
        geometry->AddVertexStream(buffer, Element("TEXCOORD", i, Gpu::FORMAT_R32_FLOAT), 4);
        instances->AddVertexStream(buffer, Element("COLOR", i, Gpu::FORMAT_R32_FLOAT), 4);
    }
    buffer->Release();
    recorder.m_draws.clear();
    {
        Orvane::Test::LogCapture log;
        EXPECT_FALSE(geometry->DrawInstanced(m_context, *m_effect, instances, 0));
        EXPECT_TRUE(log.Contains("vertex streams exceed"));
    }
    EXPECT_TRUE(recorder.m_draws.empty());

    arguments->Release();
    instances->Release();
    geometry->Release();
}

} // namespace BaseGeometryTests
