// Conformance of pass apply over the whole pipeline: tessellation stages, geometry-shader
// routing to array slices, multisampled loads, external constant buffers in HLSL layout, and
// passes whose programs exceed GL's limits.
#include "EffectRuntimeFixture.h"

#include "LogCapture.h"
#include "platform/gpu/Shader.h"

#include <cmath>

namespace Orvane::Test {

using namespace Gpu;

TEST_F(EffectRuntimeTest, TessellatedPatchCoversTheTriangleWithMorePrimitives)
{
    Fx::Effect* effect = Load("tessellation.fx", R"(
cbuffer Tessellation { float TessFactor = 1; };
RWStructuredBuffer<uint> PixelCount : register(u1);

struct ControlPoint { float3 pos : POSITION; };
struct PatchConstants { float edges[3] : SV_TessFactor; float inside : SV_InsideTessFactor; };

static const float3 Corners[3] = { float3(-0.8, -0.8, 0), float3(0, 0.8, 0), float3(0.8, -0.8, 0) };
ControlPoint PatchVS(uint id : SV_VertexID) { ControlPoint p; p.pos = Corners[id]; return p; }

PatchConstants PatchFunction(InputPatch<ControlPoint, 3> patch)
{
    PatchConstants o;
    o.edges[0] = o.edges[1] = o.edges[2] = TessFactor;
    o.inside = TessFactor;
    return o;
}

[domain("tri")]
[partitioning("fractional_even")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("PatchFunction")]
ControlPoint TriangleHS(InputPatch<ControlPoint, 3> patch, uint i : SV_OutputControlPointID) { return patch[i]; }

[domain("tri")]
float4 TriangleDS(PatchConstants pc, float3 bary : SV_DomainLocation, const OutputPatch<ControlPoint, 3> patch) : SV_Position
{
    return float4(patch[0].pos * bary.x + patch[1].pos * bary.y + patch[2].pos * bary.z, 1);
}

float4 CountPS() : SV_Target
{
    InterlockedAdd(PixelCount[0], 1);
    return float4(1, 1, 1, 1);
}

RasterizerState Solid { FillMode = SOLID; CullMode = NONE; };
RasterizerState Wire { FillMode = WIREFRAME; CullMode = NONE; };

technique11 Fill
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, PatchVS()));
        SetHullShader(CompileShader(hs_5_0, TriangleHS()));
        SetDomainShader(CompileShader(ds_5_0, TriangleDS()));
        SetPixelShader(CompileShader(ps_5_0, CountPS()));
        SetRasterizerState(Solid);
    }
}

technique11 Edges
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, PatchVS()));
        SetHullShader(CompileShader(hs_5_0, TriangleHS()));
        SetDomainShader(CompileShader(ds_5_0, TriangleDS()));
        SetPixelShader(CompileShader(ps_5_0, CountPS()));
        SetRasterizerState(Wire);
    }
}
)");
    ASSERT_NE(effect, nullptr);
    Target target = MakeTarget(64, 64);
    Buffer* counter = nullptr;
    effect->GetVariableByName("PixelCount")->AsUnorderedAccessView()->SetUnorderedAccessView(
        OutputBuffer(1, 4, &counter));
    Ctx()->IASetInputLayout(nullptr);
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST);

    struct Result {
        Image fill;
        uint32_t edgePixels = 0;
    };
    auto draw = [&](float factor) {
        Result r;
        EXPECT_TRUE(effect->GetVariableByName("TessFactor")->AsScalar()->SetFloat(factor));
        SetTarget(target);
        Clear(target, 0, 0, 0, 0);
        EXPECT_TRUE(Apply(effect, "Fill"));
        Ctx()->Draw(3, 0);
        r.fill = Read(target.texture);
        const uint32_t zero[4] = {0, 0, 0, 0};
        UnorderedAccessView* uav = effect->GetVariableByName("PixelCount")->AsUnorderedAccessView()->GetUnorderedAccessView();
        Ctx()->ClearUnorderedAccessViewUint(uav, zero);
        EXPECT_TRUE(Apply(effect, "Edges"));
        Ctx()->Draw(3, 0);
        r.edgePixels = ReadBuffer<uint32_t>(counter)[0];
        return r;
    };
    const Result one = draw(1.0f);
    const Result eight = draw(8.0f);
    EXPECT_GT(one.fill.CountRed(), 1000u);
    EXPECT_EQ(one.fill.bytes, eight.fill.bytes) << "the same triangle covered";
    EXPECT_GT(eight.edgePixels, 2 * one.edgePixels) << "wireframe of many more primitives";

    // A pass without hull and domain shaders leaves those stages empty.
    Fx::Effect* plain = Load("plain.fx", std::string(QuadVertexSource()) + R"(
float4 WhitePS() : SV_Target { return 1; }
technique11 Draw { pass P0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, WhitePS())); } }
)");
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(Apply(plain, "Draw"));
    for (ShaderStage stage : {ShaderStage::Hull, ShaderStage::Domain, ShaderStage::Geometry, ShaderStage::Compute}) {
        Shader* shader = nullptr;
        Ctx()->GetShader(stage, &shader);
        EXPECT_EQ(shader, nullptr);
        SafeRelease(shader);
    }
}

TEST_F(EffectRuntimeTest, GeometryShaderRoutesInstancesToSlicesAndMultisampledLoad)
{
    Fx::Effect* effect = Load("layered.fx", FxFixture("layered.fx"));
    ASSERT_NE(effect, nullptr);
    Texture2DDesc desc;
    desc.Width = desc.Height = 8;
    desc.ArraySize = 4;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE;
    Texture2D* slices = MakeTexture2D(desc);
    RenderTargetView* rtv = nullptr;
    ASSERT_EQ(Dev()->CreateRenderTargetView(slices, nullptr, &rtv), S_OK);
    Own(rtv);
    const float clear[4] = {0, 0, 0, 0};
    Ctx()->ClearRenderTargetView(rtv, clear);
    Ctx()->OMSetRenderTargets(1, &rtv, nullptr);
    SetViewport(0, 0, 8, 8);
    Ctx()->IASetInputLayout(nullptr);
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ASSERT_TRUE(Apply(effect, "RenderToSlices"));
    Ctx()->DrawInstanced(3, 4, 0, 0);
    for (uint32_t slice = 0; slice < 4; ++slice) {
        const Image image = Read(slices, CalcSubresource(0, slice, 1));
        EXPECT_EQ(image.At(1, 1)[2], static_cast<uint8_t>(std::lround(slice / 4.0 * 255))) << "slice " << slice;
        EXPECT_EQ(image.At(1, 1)[3], 255u);
    }

    // A multisampled texture cleared to one colour, loaded sample by sample.
    Target ms = MakeTarget(8, 8, FORMAT_R8G8B8A8_UNORM, BIND_SHADER_RESOURCE, 4);
    Clear(ms, 0.0f, 1.0f, 0.0f, 1.0f);
    ShaderResourceView* msView = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(ms.texture, nullptr, &msView), S_OK);
    Own(msView);
    EXPECT_TRUE(effect->GetVariableBySemantic("MSTEXTURE")->AsShaderResource()->SetResource(msView));
    EXPECT_TRUE(effect->GetVariableBySemantic("SAMPLEINDEX")->AsScalar()->SetInt(3));
    Target target = MakeTarget(8, 8);
    SetTarget(target);
    Clear(target, 1, 0, 0, 1);
    ASSERT_TRUE(Apply(effect, "ReadSamples"));
    Ctx()->Draw(3, 0);
    EXPECT_EQ(Read(target.texture).At(2, 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

TEST_F(EffectRuntimeTest, ExternalConstantBuffersHoldHlslLayout)
{
    Fx::Effect* effect = Load("external.fx", R"(
cbuffer Packed { float A; float2 B; float C; };
cbuffer Plain { float4 D; };
RWStructuredBuffer<float4> Output : register(u0);

[numthreads(1, 1, 1)]
void ReadCS() { Output[0] = float4(A, B, C); Output[1] = D; }

technique11 Read { pass P0 { SetComputeShader(CompileShader(cs_5_0, ReadCS())); } }
)");
    ASSERT_NE(effect, nullptr);
    Buffer* output = nullptr;
    effect->GetVariableByName("Output")->AsUnorderedAccessView()->SetUnorderedAccessView(OutputBuffer(2, 16, &output));
    EXPECT_EQ(effect->GetVariableByName("B")->GetTypeDesc().hlslSize, 8u);
    Fx::VariableDesc desc;
    effect->GetVariableByName("B")->GetDesc(&desc);
    EXPECT_EQ(desc.BufferOffset, 4u) << "HLSL packing puts the float2 right after the float";

    // HLSL-layout bytes: A at 0, B at 4, C at 12; D at 0 of the second buffer.
    const float packed[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    const float plain[8] = {5, 6, 7, 8, 0, 0, 0, 0};
    BufferDesc bd;
    bd.ByteWidth = 32; // as the engine's constant buffers: 16 bytes more than asked
    bd.Usage = USAGE_DYNAMIC;
    bd.BindFlags = BIND_CONSTANT_BUFFER;
    bd.CPUAccessFlags = CPU_ACCESS_WRITE;
    Buffer* external[2] = {MakeBuffer(bd, packed), MakeBuffer(bd, plain)};
    Fx::ConstantBufferVariable* packedVar = effect->GetConstantBufferByName("Packed")->AsConstantBuffer();
    Fx::ConstantBufferVariable* plainVar = effect->GetConstantBufferByName("Plain")->AsConstantBuffer();
    EXPECT_TRUE(packedVar->SetConstantBuffer(external[0]));
    EXPECT_TRUE(plainVar->SetConstantBuffer(external[1]));
    EXPECT_EQ(packedVar->GetConstantBuffer(), external[0]);
    Dispatch(effect, "Read");
    EXPECT_EQ(ReadBuffer<float>(output), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));

    // New contents of the external buffer reach the next apply; taking it away brings
    // back the effect's own values.
    MappedSubresource mapped;
    ASSERT_EQ(Ctx()->Map(external[0], 0, MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    const float next[8] = {10, 20, 30, 40, 0, 0, 0, 0};
    std::memcpy(mapped.pData, next, sizeof(next));
    Ctx()->Unmap(external[0], 0);
    Dispatch(effect, "Read");
    EXPECT_EQ(ReadBuffer<float>(output), (std::vector<float>{10, 20, 30, 40, 5, 6, 7, 8}));
    EXPECT_TRUE(packedVar->SetConstantBuffer(nullptr));
    EXPECT_TRUE(plainVar->SetConstantBuffer(nullptr));
    effect->GetVariableByName("C")->AsScalar()->SetFloat(-1);
    Dispatch(effect, "Read");
    EXPECT_EQ(ReadBuffer<float>(output), (std::vector<float>{0, 0, 0, -1, 0, 0, 0, 0}));
}

TEST_F(EffectRuntimeTest, PassBeyondGlLimitsFailsWithALog)
{
    // More storage blocks in one stage than GL offers (llvmpipe: 16).
    std::string source;
    std::string sum;
    const int count = Dev()->GetLimits().maxComputeStorageBlocks + 1;
    for (int i = 0; i < count; ++i) {
        source += "StructuredBuffer<uint> In" + std::to_string(i) + ";\n";
        sum += " + In" + std::to_string(i) + "[0]";
    }
    source += "RWStructuredBuffer<uint> Output;\n[numthreads(1, 1, 1)] void SumCS() { Output[0] = 0" + sum +
              "; }\ntechnique11 Sum { pass Everything { SetComputeShader(CompileShader(cs_5_0, SumCS())); } }\n";
    Fx::Effect* effect = Load("limits.fx", source);
    ASSERT_NE(effect, nullptr);
    LogCapture capture;
    EXPECT_FALSE(Apply(effect, "Sum"));
    EXPECT_TRUE(capture.Contains("limits.fx")) << capture.DebugOutput();
    EXPECT_TRUE(capture.Contains("Everything")) << capture.DebugOutput();
}

} // namespace Orvane::Test
