// Depth drawn into multisampled depth-stencil targets (D32 and D24S8, four samples) and read
// back per sample through a Texture2DMS variable of an effect, from a compute and from a pixel
// stage: every sample holds the depth that was drawn over it, and the pixel on a triangle's
// edge holds both depths.
#include "EffectRuntimeFixture.h"

#include <cmath>

namespace Orvane::Test {

namespace EffectMultisampleDepthTests {

constexpr uint32_t kSize = 16;
constexpr uint32_t kSamples = 4;

// The upper-left half of the target at depth 0.25 over a cleared 1.0; then every sample of
// every pixel copied into a buffer, and the sample count the texture reports.
const char* const kEffect = R"(
static const float2 Corners[3] = { float2(-1, 1), float2(1, 1), float2(-1, -1) };
float4 HalfVS(uint id : SV_VertexID) : SV_Position { return float4(Corners[id % 3], 0.25, 1); }
void DepthOnlyPS(float4 position : SV_Position) {}

Texture2DMS<float> DepthSamples;
RWStructuredBuffer<float> Output : register(u0);
RWStructuredBuffer<uint> Count : register(u1);

[numthreads(16, 16, 1)]
void ReadCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height, samples;
    DepthSamples.GetDimensions(width, height, samples);
    for (uint s = 0; s < 4; ++s)
        Output[(id.y * 16 + id.x) * 4 + s] = DepthSamples.Load(int2(id.xy), s);
    if (id.x == 0 && id.y == 0)
        Count[0] = samples;
}

// The same through the pixel stage: the four samples of the pixel as one RGBA32F texel.
static const float2 QuadCorners[6] = {
    float2(-1, 1), float2(1, 1), float2(-1, -1), float2(1, 1), float2(1, -1), float2(-1, -1)
};
float4 QuadVS(uint id : SV_VertexID) : SV_Position { return float4(QuadCorners[id % 6], 0, 1); }
float4 ReadPS(float4 position : SV_Position) : SV_Target
{
    const int2 p = int2(position.xy);
    return float4(DepthSamples.Load(p, 0), DepthSamples.Load(p, 1), DepthSamples.Load(p, 2), DepthSamples.Load(p, 3));
}

DepthStencilState DepthLess { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
RasterizerState NoCull { CullMode = NONE; };

technique11 DrawDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, HalfVS()));
        SetPixelShader(CompileShader(ps_5_0, DepthOnlyPS()));
        SetDepthStencilState(DepthLess, 0);
        SetRasterizerState(NoCull);
    }
}
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
technique11 ReadDepthPixels
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetPixelShader(CompileShader(ps_5_0, ReadPS()));
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
technique11 ReadDepth { pass P0 { SetComputeShader(CompileShader(cs_5_0, ReadCS())); } }
)";

struct DepthFormat {
    const char* name;
    uint32_t storage;
    uint32_t depthView;
    uint32_t shaderView;
    double tolerance;
};

void ExpectDrawnDepth(const std::vector<float>& samples, double tolerance);

class EffectMultisampleDepthTest : public EffectRuntimeTest, public ::testing::WithParamInterface<DepthFormat> {};

TEST_P(EffectMultisampleDepthTest, EverySampleHoldsTheDrawnDepth)
{
    const DepthFormat& format = GetParam();
    Fx::Effect* effect = Load("msdepth.fx", kEffect);
    ASSERT_NE(effect, nullptr);

    Gpu::Texture2DDesc desc;
    desc.Width = kSize;
    desc.Height = kSize;
    desc.Format = format.storage;
    desc.SampleDesc = {kSamples, 0};
    desc.BindFlags = Gpu::BIND_DEPTH_STENCIL | Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture2D* depth = MakeTexture2D(desc);
    ASSERT_NE(depth, nullptr);
    Gpu::DepthStencilViewDesc dsvDesc;
    dsvDesc.Format = format.depthView;
    dsvDesc.ViewDimension = Gpu::DSV_DIMENSION_TEXTURE2DMS;
    Gpu::DepthStencilView* dsv = nullptr;
    ASSERT_EQ(Dev()->CreateDepthStencilView(depth, &dsvDesc, &dsv), Gpu::S_OK);
    Own(dsv);
    Gpu::ShaderResourceViewDesc srvDesc;
    srvDesc.Format = format.shaderView;
    srvDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2DMS;
    Gpu::ShaderResourceView* srv = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(depth, &srvDesc, &srv), Gpu::S_OK);
    Own(srv);

    Ctx()->OMSetRenderTargets(0, nullptr, dsv);
    SetViewport(0, 0, kSize, kSize);
    Ctx()->ClearDepthStencilView(dsv, Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
    Ctx()->IASetInputLayout(nullptr);
    Ctx()->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ASSERT_TRUE(Apply(effect, "DrawDepth"));
    Ctx()->Draw(3, 0);
    Ctx()->OMSetRenderTargets(0, nullptr, nullptr);

    Gpu::Buffer* output = nullptr;
    Gpu::Buffer* count = nullptr;
    effect->GetVariableByName("Output")->AsUnorderedAccessView()->SetUnorderedAccessView(
        OutputBuffer(kSize * kSize * kSamples, 4, &output, 0, 0x3F));
    effect->GetVariableByName("Count")->AsUnorderedAccessView()->SetUnorderedAccessView(OutputBuffer(1, 4, &count));
    ASSERT_TRUE(effect->GetVariableByName("DepthSamples")->AsShaderResource()->SetResource(srv));
    Dispatch(effect, "ReadDepth");

    EXPECT_EQ(ReadBuffer<uint32_t>(count), (std::vector<uint32_t>{kSamples}));
    const std::vector<float> computed = ReadBuffer<float>(output);
    ASSERT_EQ(computed.size(), kSize * kSize * kSamples);
    ExpectDrawnDepth(computed, format.tolerance);

    const Target pixels = MakeTarget(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT);
    SetTarget(pixels);
    DrawQuad(effect, "ReadDepthPixels");
    const std::vector<uint8_t> bytes = ReadSubresource(pixels.texture, 0);
    std::vector<float> drawn(bytes.size() / 4);
    std::memcpy(drawn.data(), bytes.data(), bytes.size());
    ASSERT_EQ(drawn.size(), kSize * kSize * kSamples);
    ExpectDrawnDepth(drawn, format.tolerance);
}

// Samples of 16 x 16 pixels, four per pixel.
void ExpectDrawnDepth(const std::vector<float>& samples, double tolerance)
{
    auto at = [&](uint32_t x, uint32_t y, uint32_t s) { return samples[(y * kSize + x) * kSamples + s]; };
    for (uint32_t s = 0; s < kSamples; ++s) {
        EXPECT_NEAR(at(2, 2, s), 0.25, tolerance) << s;   // covered
        EXPECT_NEAR(at(13, 13, s), 1.0, tolerance) << s; // cleared
    }
    // The diagonal crosses pixel (7, 8) near its centre: some samples are covered, some not.
    uint32_t covered = 0;
    for (uint32_t s = 0; s < kSamples; ++s) {
        const float d = at(7, 8, s);
        EXPECT_TRUE(std::fabs(d - 0.25) < tolerance || std::fabs(d - 1.0) < tolerance) << d;
        covered += std::fabs(d - 0.25) < tolerance ? 1 : 0;
    }
    EXPECT_GT(covered, 0u);
    EXPECT_LT(covered, kSamples);
}

INSTANTIATE_TEST_SUITE_P(Formats, EffectMultisampleDepthTest,
                         ::testing::Values(DepthFormat{"D32", Gpu::FORMAT_R32_TYPELESS, Gpu::FORMAT_D32_FLOAT,
                                                       Gpu::FORMAT_R32_FLOAT, 1e-6},
                                           DepthFormat{"D24S8", Gpu::FORMAT_R24G8_TYPELESS,
                                                       Gpu::FORMAT_D24_UNORM_S8_UINT,
                                                       Gpu::FORMAT_R24_UNORM_X8_TYPELESS, 1e-6}),
                         [](const ::testing::TestParamInfo<DepthFormat>& info) {
                             return std::string(info.param.name);
                         });

} // namespace EffectMultisampleDepthTests

} // namespace Orvane::Test
