// The render manager's GPU state tables, read back through pixels: blend modes, write
// masks, culling, samplers; the multisample count rule; the post list's target slots; the
// render layer's clear of the bound target.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace Orvane;

namespace {

const char* const kStatesEffect = R"(
cbuffer Values
{
    float4 Colour;
    float4 Coords[2];
};
Texture2D Source;
SamplerState Sampler { Filter = MIN_MAG_MIP_POINT; };

// One triangle over the whole target, clockwise on screen.
float4 FullVS(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3.0 : -1.0, id == 2 ? -3.0 : 1.0, 0.5, 1.0);
}
float4 ColourPS() : SV_Target { return Colour; }
float4 SamplePS(float4 position : SV_Position) : SV_Target
{
    return Source.SampleLevel(Sampler, Coords[min((uint)position.x, 1u)].xy, 0);
}
technique11 Fill { pass P0 { SetVertexShader(CompileShader(vs_5_0, FullVS())); SetPixelShader(CompileShader(ps_5_0, ColourPS())); } }
technique11 Sample { pass P0 { SetVertexShader(CompileShader(vs_5_0, FullVS())); SetPixelShader(CompileShader(ps_5_0, SamplePS())); } }
)";

using Pixel = std::array<float, 4>;

class RenderManagerStatesTest : public Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_effect = new D3D11::Shader();
        ASSERT_TRUE(m_effect->CreateFromSource("states.fx", kStatesEffect, std::strlen(kStatesEffect), nullptr, nullptr, 0))
            << m_effect->GetErrorText();
        m_target = new D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    }
    void TearDown() override
    {
        Ctx()->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
        Ctx()->RSSetState(nullptr);
        if (m_texture)
            m_texture->Release();
        if (m_view)
            m_view->Release();
        m_target->Release();
        m_effect->Release();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    Gpu::Context* Ctx() const { return m_device->GetDeviceContext(); }

    void Clear(const Pixel& colour) { Ctx()->ClearRenderTargetView(m_target->GetView(), colour.data()); }

    // Draws the technique over the target with the states (null: the defaults).
    void Draw(const char* technique, Gpu::BlendState* blend, Gpu::RasterizerState* raster)
    {
        D3D11::RenderTarget* targets[1] = {m_target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        m_device->SetViewport(0, kSize, kSize);
        Ctx()->IASetInputLayout(nullptr);
        Ctx()->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        ASSERT_TRUE(m_effect->SelectTechnique(m_effect->GetTechniqueByName(technique)));
        ASSERT_TRUE(m_effect->ApplyPass(0));
        Ctx()->OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
        Ctx()->RSSetState(raster);
        Ctx()->Draw(3, 0);
        m_device->PopRenderTargets();
    }

    void FillOver(const Pixel& destination, const Pixel& source, Gpu::BlendState* blend,
                  Gpu::RasterizerState* raster = nullptr)
    {
        Clear(destination);
        m_effect->GetParameterByName("Colour")->SetFloat4(source[0], source[1], source[2], source[3]);
        Draw("Fill", blend, raster);
    }

    // Pixel (x, 0) of the target as floats.
    Pixel Read(uint32_t x = 0)
    {
        Gpu::Texture2DDesc desc;
        desc.Width = kSize;
        desc.Height = kSize;
        desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Texture2D* staging = nullptr;
        Pixel pixel{-1, -1, -1, -1};
        if (m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK)
            return pixel;
        Ctx()->CopyResource(staging, m_target->GetTexture()->GetTexture2D());
        Gpu::MappedSubresource mapped;
        if (Ctx()->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK) {
            const auto* bytes = static_cast<const uint8_t*>(mapped.pData) + x * 4;
            for (int c = 0; c < 4; ++c)
                pixel[c] = bytes[c] / 255.0f;
            Ctx()->Unmap(staging, 0);
        }
        staging->Release();
        return pixel;
    }

    // A 2 x 2 source: red grows with the column, green with the row, alpha 1.
    void MakeSource()
    {
        const uint8_t texels[16] = {0, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 0, 255};
        Gpu::Texture2DDesc desc;
        desc.Width = 2;
        desc.Height = 2;
        desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        Gpu::SubresourceData data{texels, 8, 0};
        ASSERT_EQ(m_device->GetDevice()->CreateTexture2D(desc, &data, 1, &m_texture), Gpu::S_OK);
        ASSERT_EQ(m_device->GetDevice()->CreateShaderResourceView(m_texture, nullptr, &m_view), Gpu::S_OK);
        m_effect->GetParameterByName("Source")->SetShaderResourceView(m_view);
    }

    // Samples the source at two coordinates with the sampler state (pixels 0 and 1).
    std::array<Pixel, 2> SampleAt(Gpu::SamplerState* sampler, float u0, float v0, float u1, float v1)
    {
        const float coords[8] = {u0, v0, 0, 0, u1, v1, 0, 0};
        m_effect->GetParameterByName("Coords")->SetFloat4Array(coords, 2);
        m_effect->GetParameterByName("Sampler")->SetSampler(sampler);
        Clear({0, 0, 0, 0});
        Draw("Sample", nullptr, nullptr);
        return {Read(0), Read(1)};
    }

    static constexpr uint32_t kSize = 4;
    Fwd::RenderManager* m_manager = nullptr;
    D3D11::Shader* m_effect = nullptr;
    D3D11::RenderTarget* m_target = nullptr;
    Gpu::Texture2D* m_texture = nullptr;
    Gpu::ShaderResourceView* m_view = nullptr;
};

void ExpectNear(const Pixel& actual, const Pixel& expected, float tolerance = 2.5f / 255.0f)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

// --- the blend equation, written out for the expectations ---------------------------------
enum Factor { kZero, kOne, kSrcColour, kSrcAlpha, kInvSrcAlpha, kDestColour, kInvDestColour };
enum Op { kAdd, kSubtract, kRevSubtract, kMin, kMax };

float FactorValue(Factor f, const Pixel& s, const Pixel& d, int c)
{
    switch (f) {
    case kZero: return 0.0f;
    case kOne: return 1.0f;
    case kSrcColour: return s[c];
    case kSrcAlpha: return s[3];
    case kInvSrcAlpha: return 1.0f - s[3];
    case kDestColour: return d[c];
    case kInvDestColour: return 1.0f - d[c];
    }
    return 0.0f;
}

float Combine(Op op, float s, float fs, float d, float fd)
{
    float v = 0.0f;
    switch (op) {
    case kAdd: v = s * fs + d * fd; break;
    case kSubtract: v = s * fs - d * fd; break;
    case kRevSubtract: v = d * fd - s * fs; break;
    case kMin: v = std::min(s, d); break;
    case kMax: v = std::max(s, d); break;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

TEST_F(RenderManagerStatesTest, BlendModesOfSetBOverAKnownDestination)
{
    struct Mode {
        Factor cs, cd;
        Op co;
        Factor as, ad;
        Op ao;
    };
    const Mode setB[12] = {
        {kOne, kZero, kAdd, kZero, kInvSrcAlpha, kAdd},
        {kSrcAlpha, kInvSrcAlpha, kAdd, kZero, kInvSrcAlpha, kAdd},
        {kSrcAlpha, kOne, kAdd, kZero, kInvSrcAlpha, kAdd},
        {kSrcAlpha, kOne, kRevSubtract, kZero, kInvSrcAlpha, kRevSubtract},
        {kZero, kSrcColour, kAdd, kZero, kInvSrcAlpha, kAdd},
        {kSrcAlpha, kOne, kMax, kZero, kInvSrcAlpha, kAdd},
        {kSrcAlpha, kOne, kMin, kZero, kInvSrcAlpha, kAdd},
        {kInvDestColour, kOne, kAdd, kZero, kInvSrcAlpha, kAdd},
        {kDestColour, kOne, kAdd, kZero, kInvSrcAlpha, kAdd},
        {kOne, kInvSrcAlpha, kAdd, kZero, kInvSrcAlpha, kAdd},
        {kSrcAlpha, kInvSrcAlpha, kAdd, kZero, kOne, kAdd},
        {kSrcAlpha, kOne, kSubtract, kZero, kOne, kAdd},
    };
    const Pixel source{0.6f, 0.2f, 0.4f, 0.5f};
    const Pixel destination{0.2f, 0.4f, 0.8f, 0.6f};
    // The inputs as the 8-bit target and the shader see them.
    Pixel d;
    for (int c = 0; c < 4; ++c)
        d[c] = std::round(destination[c] * 255.0f) / 255.0f;
    for (uint32_t mode = 0; mode < 12; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const Mode& m = setB[mode];
        Pixel expected;
        for (int c = 0; c < 3; ++c)
            expected[c] = Combine(m.co, source[c], FactorValue(m.cs, source, d, c), d[c], FactorValue(m.cd, source, d, c));
        expected[3] = Combine(m.ao, source[3], FactorValue(m.as, source, d, 3), d[3], FactorValue(m.ad, source, d, 3));
        ASSERT_NE(m_manager->GetBlendStateB(mode), nullptr);
        FillOver(destination, source, m_manager->GetBlendStateB(mode));
        ExpectNear(Read(), expected);
    }
    EXPECT_EQ(m_manager->GetBlendStateB(40), m_manager->GetBlendStateB(11)) << "clamped to 11";
    // Set A keeps the destination alpha in the additive modes.
    FillOver(destination, source, m_manager->GetBlendState(2));
    ExpectNear(Read(), {d[0] + 0.3f, d[1] + 0.1f, 1.0f, 1.0f});
}

TEST_F(RenderManagerStatesTest, WriteMaskStatesWriteTheirChannelsOnly)
{
    const Pixel destination{0.2f, 0.4f, 0.8f, 0.6f};
    FillOver(destination, {1, 1, 1, 1}, m_manager->GetWriteMaskBlendState(5)); // red and blue
    ExpectNear(Read(), {1.0f, 0.4f, 1.0f, 0.6f});
    FillOver(destination, {1, 1, 1, 1}, m_manager->GetWriteMaskBlendState(0));
    ExpectNear(Read(), destination);

    Orvane::Test::LogCapture capture;
    EXPECT_EQ(m_manager->GetWriteMaskBlendState(16), nullptr);
    const std::vector<Orvane::Test::LogRecord> records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "RenderManager");
    EXPECT_EQ(records[0].line, 865);
    EXPECT_EQ(records[0].expression, "i < 16");
}

TEST_F(RenderManagerStatesTest, CullModesAndTheirMirroredExchange)
{
    struct Case {
        uint32_t cullMode;
        bool mirrored;
        bool drawn; // the triangle is clockwise on screen: a front face
    };
    const Case cases[] = {{0, false, true}, {1, false, false}, {2, false, true},
                          {0, true, true},  {1, true, true},   {2, true, false}};
    const Pixel black{0, 0, 0, 1};
    const Pixel white{1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cullMode << " " << c.mirrored);
        Gpu::RasterizerState* state = m_manager->GetRasterState(c.cullMode, c.mirrored);
        ASSERT_NE(state, nullptr);
        FillOver(black, white, nullptr, state);
        ExpectNear(Read(), c.drawn ? white : black);
    }
    EXPECT_NE(m_manager->GetWireframeRasterState(), nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NE(m_manager->GetDepthStencilState(i), nullptr);
}

TEST_F(RenderManagerStatesTest, SamplersAtTheirComputedIndex)
{
    MakeSource();
    // Results along the tested axis (value, alpha) at two coordinates, per addressing.
    struct Expect {
        float v0, a0, v1, a1;
    };
    // Point filter at 1.25 and 1.75; linear filter at 0.0 and 1.5.
    const Expect point[4] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 0, 1}};
    const Expect linear[4] = {{0.5f, 1, 0.5f, 1}, {0, 1, 1, 1}, {0, 0.5f, 0, 0}, {0, 1, 0.5f, 1}};
    const char* const names[4] = {"wrap", "clamp", "border", "mirror"};
    for (uint32_t filter = 0; filter < 2; ++filter)
        for (uint32_t mode = 0; mode < 4; ++mode)
            for (int axis = 0; axis < 2; ++axis) {
                SCOPED_TRACE(testing::Message() << names[mode] << (filter ? " linear" : " point") << (axis ? " V" : " U"));
                const Expect& e = filter ? linear[mode] : point[mode];
                const float c0 = filter ? 0.0f : 1.25f;
                const float c1 = filter ? 1.5f : 1.75f;
                // The other axis is clamped and samples the centre of the first row or column.
                const uint32_t index = axis ? Fwd::RenderManager::SamplerIndex(mode, 1, filter)
                                            : Fwd::RenderManager::SamplerIndex(1, mode, filter);
                Gpu::SamplerState* sampler = m_manager->GetSamplerState(index);
                ASSERT_NE(sampler, nullptr);
                const std::array<Pixel, 2> got =
                    axis ? SampleAt(sampler, 0.25f, c0, 0.25f, c1) : SampleAt(sampler, c0, 0.25f, c1, 0.25f);
                EXPECT_NEAR(got[0][axis], e.v0, 2.5f / 255.0f);
                EXPECT_NEAR(got[0][3], e.a0, 2.5f / 255.0f);
                EXPECT_NEAR(got[1][axis], e.v1, 2.5f / 255.0f);
                EXPECT_NEAR(got[1][3], e.a1, 2.5f / 255.0f);
            }
    for (uint32_t i = 0; i < Fwd::RenderManager::kSamplerCount; ++i)
        EXPECT_NE(m_manager->GetSamplerState(i), nullptr) << i;
    EXPECT_EQ(m_manager->GetSamplerState(48), nullptr);
}

TEST_F(RenderManagerStatesTest, MultisampleCount)
{
    EXPECT_EQ(m_manager->GetMultisampleCount(), 1u) << "off for the frame";
    m_manager->m_multisampling = 1;
    EXPECT_EQ(m_manager->GetMultisampleCount(), 4u);

    struct Case {
        bool on;
        int32_t deviceSamples;
        std::array<uint32_t, 3> levels; // 4, 8, 16 samples
        uint32_t expected;
    };
    const Case cases[] = {
        {false, 4, {1, 1, 1}, 1}, {true, 0, {0, 0, 0}, 4}, {true, 4, {1, 1, 0}, 4},
        {true, 1, {0, 0, 0}, 1},  {true, 8, {0, 0, 0}, 1}, {true, 2, {0, 1, 0}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fwd::RenderManager::ChooseMultisampleCount(c.on, c.deviceSamples, c.levels.data()), c.expected)
            << c.on << " " << c.deviceSamples;
}

TEST_F(RenderManagerStatesTest, GPUObjectsExistOnTheDevice)
{
    EXPECT_NE(m_manager->GetMaterialParametersBuffer(), nullptr);
    EXPECT_NE(m_manager->GetForwardLightBuffer(), nullptr);
    EXPECT_NE(m_manager->GetDrawCallGenerator(), nullptr);
    for (uint32_t kind = 0; kind < 3; ++kind)
        EXPECT_NE(m_manager->GetArgumentBuffer(kind), nullptr) << kind;
    EXPECT_NE(m_manager->GetDeferredRenderer(), nullptr);
}

TEST_F(RenderManagerStatesTest, PostListRunGivesBackTheGlowTarget)
{
    Fwd::RenderContext context;
    D3D11::RenderTarget* glow = Cache()->LockRenderTarget(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    D3D11::RenderTarget* depth = Cache()->LockRenderTarget(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(glow, nullptr);
    context.m_postProcessGlowTarget = glow;
    context.m_postProcessDepthTarget = depth;
    m_manager->RunPostRenderJobs(context);
    EXPECT_EQ(context.m_postProcessGlowTarget, nullptr);
    EXPECT_EQ(context.m_postProcessDepthTarget, nullptr);
    // The glow target is idle in the cache again; the depth target is still the holder's.
    D3D11::RenderTarget* again = Cache()->LockRenderTarget(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    EXPECT_EQ(again, glow);
    Cache()->UnlockRenderTarget(again);
    Cache()->UnlockRenderTarget(depth);
}

TEST_F(RenderManagerStatesTest, LayerClearsTheBoundTargetForTheColourPass)
{
    Fwd::RenderContext context;
    Fwd::RenderLayer layer;
    layer.m_backgroundColour[1] = 1.0f;
    layer.m_backgroundColour[3] = 1.0f;
    layer.m_multiViewSet.m_count = 2;
    D3D11::RenderTarget* targets[1] = {m_target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    struct Case {
        int32_t pass;
        uint32_t flags;
        bool cleared;
    };
    const Case cases[] = {{0, 1, true}, {-18, 1, false}, {0, 2, false}, {1, 1, false}, {-5, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pass << " " << c.flags);
        Clear({0, 0, 0, 0});
        layer.BeginPass(context, *m_manager, c.pass, c.flags);
        EXPECT_EQ(context.m_activeMultiViewSet.m_count, 2);
        ExpectNear(Read(), c.cleared ? Pixel{0, 1, 0, 1} : Pixel{0, 0, 0, 0});
        layer.EndPass(context, *m_manager, c.pass);
        EXPECT_EQ(context.m_activeMultiViewSet.m_count, 0);
    }
    m_device->PopRenderTargets();
}
