// Blend states (factors, write masks, independent blending), samplers (filters and address
// modes, comparison) and the sharing of equal state objects.
#include "RenderFixture.h"

#include "LogCapture.h"

#include <cmath>

namespace Orvane::Test {

using namespace Gpu;

namespace {

std::vector<Float4> FullQuad()
{
    return {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {1, 1, 0.5f, 1}, {1, -1, 0.5f, 1}, {-1, -1, 0.5f, 1}};
}

class BlendSamplerTest : public RenderTest {
protected:
    BlendState* Blend(const BlendDesc& desc)
    {
        BlendState* state = nullptr;
        EXPECT_EQ(Dev()->CreateBlendState(&desc, &state), S_OK);
        return Own(state);
    }

    SamplerState* Sampler(const SamplerDesc& desc)
    {
        SamplerState* state = nullptr;
        EXPECT_EQ(Dev()->CreateSamplerState(&desc, &state), S_OK);
        return Own(state);
    }

    // A 2x2 RGBA8 texture: red, green on the top row; blue, white below.
    ShaderResourceView* Checker()
    {
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        Texture2DDesc desc;
        desc.Width = 2;
        desc.Height = 2;
        desc.Format = FORMAT_R8G8B8A8_UNORM;
        desc.BindFlags = BIND_SHADER_RESOURCE;
        SubresourceData data{texels, 8, 0};
        Texture2D* texture = MakeTexture2D(desc, &data, 1);
        ShaderResourceView* view = nullptr;
        EXPECT_EQ(Dev()->CreateShaderResourceView(texture, nullptr, &view), S_OK);
        return Own(view);
    }

    // Samples the view at each coordinate (one pixel per coordinate, left to right) through
    // sampler slot s0 holding the state.
    Image SampleAt(ShaderResourceView* view, SamplerState* sampler, const std::vector<Float4>& coordinates)
    {
        Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(std140, binding = 0) uniform ps_b0_Coordinates { vec4 uv[8]; } ps_b0;
layout(binding = 0) uniform sampler2D ps_tex0_Image_Sampler;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = textureLod(ps_tex0_Image_Sampler, ps_b0.uv[int(gl_FragCoord.x)].xy, 0.0); }
)");
        ps.constantBuffers.push_back({0, 0, 128, "ps_b0_Coordinates"});
        ps.textures.push_back({0, 0, 0, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, false,
                               "ps_tex0_Image_Sampler"});
        Shader* shader = MakeShader(ps);
        const Target target = MakeTarget(static_cast<uint32_t>(coordinates.size()), 1);
        SetTarget(target);
        std::vector<Float4> uv = coordinates;
        uv.resize(8, Float4{0, 0, 0, 0});
        Buffer* cb = ConstantBuffer(uv);
        DrawTriangles(FullQuad(), {0, 0, 0, 0});
        Ctx()->PSSetShader(shader);
        Ctx()->PSSetConstantBuffers(0, 1, &cb);
        Ctx()->PSSetShaderResources(0, 1, &view);
        Ctx()->PSSetSamplers(0, 1, &sampler);
        Ctx()->Draw(6, 0);
        return Read(target.texture);
    }
};

} // namespace

TEST_F(BlendSamplerTest, SourceAlphaBlendingAndWriteMasks)
{
    const Target target = MakeTarget(8, 8);
    SetTarget(target);
    Clear(target, 0, 0, 1, 1);
    BlendDesc alpha;
    alpha.RenderTarget[0].BlendEnable = true;
    alpha.RenderTarget[0].SrcBlend = BLEND_SRC_ALPHA;
    alpha.RenderTarget[0].DestBlend = BLEND_INV_SRC_ALPHA;
    Ctx()->OMSetBlendState(Blend(alpha), nullptr, 0xFFFFFFFF);
    DrawTriangles(FullQuad(), {1, 0, 0, 0.25f});
    std::array<uint8_t, 4> p = Read(target.texture).At(4, 4);
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 191, 1);

    BlendDesc masked;
    masked.RenderTarget[0].RenderTargetWriteMask = COLOR_WRITE_ENABLE_RED | COLOR_WRITE_ENABLE_ALPHA;
    Ctx()->OMSetBlendState(Blend(masked), nullptr, 0xFFFFFFFF);
    Clear(target, 0, 0, 0, 0);
    DrawTriangles(FullQuad(), {1, 1, 1, 1});
    EXPECT_EQ(Read(target.texture).At(4, 4), (std::array<uint8_t, 4>{255, 0, 0, 255}));

    // The factor replaces the colour with BLEND_FACTOR.
    BlendDesc factor;
    factor.RenderTarget[0].BlendEnable = true;
    factor.RenderTarget[0].SrcBlend = BLEND_BLEND_FACTOR;
    factor.RenderTarget[0].DestBlend = BLEND_ZERO;
    const float constant[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    Ctx()->OMSetBlendState(Blend(factor), constant, 0xFFFFFFFF);
    DrawTriangles(FullQuad(), {1, 1, 1, 1});
    p = Read(target.texture).At(4, 4);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 64, 1);
    EXPECT_EQ(p[2], 255);
}

TEST_F(BlendSamplerTest, IndependentBlendGivesEachTargetItsOwnState)
{
    const Target first = MakeTarget(4, 4);
    const Target second = MakeTarget(4, 4);
    RenderTargetView* views[2] = {first.rtv, second.rtv};
    Ctx()->OMSetRenderTargets(2, views, nullptr);
    SetViewport(0, 0, 4, 4);
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(location = 0) out vec4 ps_SV_Target0;
layout(location = 1) out vec4 ps_SV_Target1;
void main() { ps_SV_Target0 = vec4(1.0); ps_SV_Target1 = vec4(1.0); }
)");
    Shader* both = MakeShader(ps);
    BlendDesc desc;
    desc.RenderTarget[0].RenderTargetWriteMask = COLOR_WRITE_ENABLE_RED;
    desc.RenderTarget[1].RenderTargetWriteMask = COLOR_WRITE_ENABLE_GREEN;
    for (const bool independent : {false, true}) {
        SCOPED_TRACE(independent);
        desc.IndependentBlendEnable = independent;
        Ctx()->OMSetBlendState(Blend(desc), nullptr, 0xFFFFFFFF);
        Clear(first, 0, 0, 0, 0);
        Clear(second, 0, 0, 0, 0);
        DrawTriangles(FullQuad(), {0, 0, 0, 0});
        Ctx()->PSSetShader(both);
        Ctx()->Draw(6, 0);
        EXPECT_EQ(Read(first.texture).At(1, 1), (std::array<uint8_t, 4>{255, 0, 0, 0}));
        const std::array<uint8_t, 4> expected = independent ? std::array<uint8_t, 4>{0, 255, 0, 0}
                                                            : std::array<uint8_t, 4>{255, 0, 0, 0};
        EXPECT_EQ(Read(second.texture).At(1, 1), expected);
    }
}

TEST_F(BlendSamplerTest, FiltersAndAddressModesGiveTheExpectedTexels)
{
    ShaderResourceView* checker = Checker();
    struct Case {
        const char* name;
        uint32_t filter;
        uint32_t address;
        Float4 uv;
        std::array<uint8_t, 4> expected;
    };
    const std::array<uint8_t, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const Case cases[] = {
        {"point", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_CLAMP, {0.3f, 0.3f, 0, 0}, red},
        {"point right", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_CLAMP, {0.7f, 0.3f, 0, 0}, green},
        {"point bottom", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_CLAMP, {0.3f, 0.7f, 0, 0}, blue},
        {"linear between red and green", FILTER_MIN_MAG_MIP_LINEAR, TEXTURE_ADDRESS_CLAMP, {0.5f, 0.25f, 0, 0},
         {128, 128, 0, 255}},
        {"clamp", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_CLAMP, {1.6f, 0.25f, 0, 0}, green},
        {"wrap", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_WRAP, {1.25f, 0.25f, 0, 0}, red},
        {"mirror", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_MIRROR, {1.25f, 0.25f, 0, 0}, green},
        {"mirror once", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_MIRROR_ONCE, {-0.25f, 0.25f, 0, 0}, red},
        {"mirror once beyond", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_MIRROR_ONCE, {-1.75f, 0.25f, 0, 0}, green},
        {"border", FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_BORDER, {1.5f, 0.25f, 0, 0}, {128, 64, 191, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SamplerDesc desc;
        desc.Filter = c.filter;
        desc.AddressU = desc.AddressV = desc.AddressW = c.address;
        desc.BorderColor[0] = 0.5f;
        desc.BorderColor[1] = 0.25f;
        desc.BorderColor[2] = 0.75f;
        desc.BorderColor[3] = 1.0f;
        const std::array<uint8_t, 4> got = SampleAt(checker, Sampler(desc), {c.uv}).At(0, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1) << "channel " << i;
    }
}

TEST_F(BlendSamplerTest, ComparisonSamplerComparesDepth)
{
    Texture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Format = FORMAT_R32_TYPELESS;
    desc.BindFlags = BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE;
    Texture2D* depth = MakeTexture2D(desc);
    DepthStencilViewDesc dsvDesc;
    dsvDesc.Format = FORMAT_D32_FLOAT;
    dsvDesc.ViewDimension = DSV_DIMENSION_TEXTURE2D;
    DepthStencilView* dsv = nullptr;
    ASSERT_EQ(Dev()->CreateDepthStencilView(depth, &dsvDesc, &dsv), S_OK);
    Own(dsv);
    Ctx()->ClearDepthStencilView(dsv, CLEAR_DEPTH, 0.5f, 0);
    ShaderResourceViewDesc srvDesc;
    srvDesc.Format = FORMAT_R32_FLOAT;
    srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2D;
    srvDesc.Texture2D.MipLevels = 1;
    ShaderResourceView* srv = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(depth, &srvDesc, &srv), S_OK);
    Own(srv);

    // R32_FLOAT over depth reads the depth itself in .r ...
    SamplerDesc point;
    point.Filter = FILTER_MIN_MAG_MIP_POINT;
    EXPECT_NEAR(SampleAt(srv, Sampler(point), {{0.5f, 0.5f, 0, 0}}).At(0, 0)[0], 128, 1);

    // ... and a comparison sampler compares against it.
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(binding = 0) uniform sampler2DShadow ps_tex0_Depth_Compare;
layout(location = 0) out vec4 ps_SV_Target0;
void main()
{
    float below = texture(ps_tex0_Depth_Compare, vec3(0.5, 0.5, 0.25));
    float above = texture(ps_tex0_Depth_Compare, vec3(0.5, 0.5, 0.75));
    ps_SV_Target0 = vec4(below, above, 0.0, 1.0);
}
)");
    ps.textures.push_back({0, 0, 0, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, true,
                           "ps_tex0_Depth_Compare"});
    SamplerDesc compare;
    compare.Filter = FILTER_COMPARISON_MIN_MAG_MIP_POINT;
    compare.ComparisonFunc = COMPARISON_LESS;
    SamplerState* comparison = Sampler(compare);
    const Target target = MakeTarget(1, 1);
    SetTarget(target);
    DrawTriangles(FullQuad(), {0, 0, 0, 0});
    Ctx()->PSSetShader(MakeShader(ps));
    Ctx()->PSSetShaderResources(0, 1, &srv);
    Ctx()->PSSetSamplers(0, 1, &comparison);
    Ctx()->Draw(6, 0);
    const std::array<uint8_t, 4> p = Read(target.texture).At(0, 0);
    EXPECT_EQ(p[0], 255) << "0.25 < 0.5";
    EXPECT_EQ(p[1], 0) << "0.75 < 0.5 fails";
}

TEST_F(BlendSamplerTest, EqualDescriptionsShareOneObject)
{
    BlendDesc a;
    a.RenderTarget[0].BlendEnable = true;
    BlendState* first = Blend(a);
    BlendState* second = Blend(a);
    EXPECT_EQ(first, second);
    a.RenderTarget[0].DestBlend = BLEND_ONE;
    EXPECT_NE(Blend(a), first);

    SamplerDesc s;
    EXPECT_EQ(Sampler(s), Sampler(s));
    s.MaxLOD = 3.0f;
    SamplerState* other = Sampler(s);
    SamplerDesc back;
    other->GetDesc(&back);
    EXPECT_EQ(back.MaxLOD, 3.0f);

    LogCapture capture;
    SamplerDesc bad;
    bad.AddressU = 9;
    SamplerState* refused = nullptr;
    EXPECT_EQ(Dev()->CreateSamplerState(&bad, &refused), E_INVALIDARG);
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(capture.Contains("CreateSamplerState"));
    RasterizerDesc raster;
    raster.CullMode = 0;
    RasterizerState* rs = nullptr;
    EXPECT_EQ(Dev()->CreateRasterizerState(&raster, &rs), E_INVALIDARG);
}

} // namespace Orvane::Test
