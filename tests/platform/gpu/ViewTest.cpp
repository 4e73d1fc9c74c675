// View creation as the platform checks it, what views read, and the hazard rule between
// shader views and outputs.
#include "RenderFixture.h"

#include "LogCapture.h"

#include <cstring>

namespace Orvane::Test {

using namespace Gpu;

namespace {

std::vector<Float4> ViewQuad()
{
    return {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {1, 1, 0.5f, 1}, {1, -1, 0.5f, 1}, {-1, -1, 0.5f, 1}};
}

Texture2DDesc Tex2D(uint32_t format, uint32_t bind, uint32_t samples = 1, uint32_t mips = 1, uint32_t array = 1)
{
    Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    desc.Format = format;
    desc.BindFlags = bind;
    desc.SampleDesc.Count = samples;
    desc.MipLevels = mips;
    desc.ArraySize = array;
    return desc;
}

ShaderResourceViewDesc Srv2D(uint32_t format, uint32_t first = 0, uint32_t levels = ALL_REMAINING)
{
    ShaderResourceViewDesc desc;
    desc.Format = format;
    desc.ViewDimension = SRV_DIMENSION_TEXTURE2D;
    desc.Texture2D.MostDetailedMip = first;
    desc.Texture2D.MipLevels = levels;
    return desc;
}

class ViewTest : public RenderTest {
protected:
    // Draws a full quad whose pixel stage copies texel (x, y) of t0 (Load, no sampler).
    Image CopyTexels(ShaderResourceView* view, uint32_t width, uint32_t height)
    {
        Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(binding = 0) uniform sampler2D ps_tex0_Source;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = texelFetch(ps_tex0_Source, ivec2(gl_FragCoord.xy), 0); }
)");
        ps.textures.push_back({0, 0, -1, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, false,
                               "ps_tex0_Source"});
        const Target target = MakeTarget(width, height);
        SetTarget(target);
        Clear(target, 1, 1, 1, 1);
        DrawTriangles(ViewQuad(), {0, 0, 0, 0});
        Ctx()->PSSetShader(MakeShader(ps));
        Ctx()->PSSetShaderResources(0, 1, &view);
        Ctx()->Draw(6, 0);
        return Read(target.texture);
    }
};

} // namespace

TEST_F(ViewTest, CreationIsCheckedAsOnThePlatform)
{
    Texture2D* single = MakeTexture2D(Tex2D(FORMAT_R8G8B8A8_UNORM, BIND_SHADER_RESOURCE | BIND_RENDER_TARGET, 1, 3));
    Texture2D* multi = MakeTexture2D(Tex2D(FORMAT_R8G8B8A8_UNORM, BIND_SHADER_RESOURCE | BIND_RENDER_TARGET, 4));
    Texture2D* typeless = MakeTexture2D(Tex2D(FORMAT_R8G8B8A8_TYPELESS, BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS));
    Texture2D* noSrv = MakeTexture2D(Tex2D(FORMAT_R8G8B8A8_UNORM, BIND_RENDER_TARGET));
    Texture2D* depth = MakeTexture2D(Tex2D(FORMAT_R24G8_TYPELESS, BIND_SHADER_RESOURCE | BIND_DEPTH_STENCIL));

    ShaderResourceViewDesc ms;
    ms.Format = FORMAT_R8G8B8A8_UNORM;
    ms.ViewDimension = SRV_DIMENSION_TEXTURE2DMS;
    ShaderResourceViewDesc cube = Srv2D(FORMAT_R8G8B8A8_UNORM);
    cube.ViewDimension = SRV_DIMENSION_TEXTURECUBE;
    struct Case {
        const char* name;
        Texture2D* texture;
        bool hasDesc;
        ShaderResourceViewDesc desc;
        Result expected;
        const char* logged;
    };
    const Case cases[] = {
        {"2D view, all levels", single, true, Srv2D(FORMAT_R8G8B8A8_UNORM), S_OK, nullptr},
        {"own format through 0", single, true, Srv2D(0, 1, 2), S_OK, nullptr},
        {"no description", single, false, {}, S_OK, nullptr},
        {"2DMS view of a single-sampled texture", single, true, ms, E_INVALIDARG, "samples"},
        {"2D view of a multisampled texture", multi, true, Srv2D(FORMAT_R8G8B8A8_UNORM), E_INVALIDARG, "samples"},
        {"2DMS view of a multisampled texture", multi, true, ms, S_OK, nullptr},
        {"no shader-resource binding", noSrv, true, Srv2D(FORMAT_R8G8B8A8_UNORM), E_INVALIDARG, "shader-resource"},
        {"format of another family", single, true, Srv2D(FORMAT_R16G16B16A16_FLOAT), E_INVALIDARG, "cannot view"},
        {"typed resource as sRGB", single, true, Srv2D(FORMAT_R8G8B8A8_UNORM_SRGB), E_INVALIDARG, "cannot view"},
        {"typeless resource as sRGB", typeless, true, Srv2D(FORMAT_R8G8B8A8_UNORM_SRGB), S_OK, nullptr},
        {"typeless format", typeless, true, Srv2D(FORMAT_R8G8B8A8_TYPELESS), E_INVALIDARG, "not a format"},
        {"no description of a typeless texture", typeless, false, {}, E_INVALIDARG, "not a format"},
        {"levels past the last", single, true, Srv2D(FORMAT_R8G8B8A8_UNORM, 1, 3), E_INVALIDARG, "mip levels"},
        {"cube of a plain texture", single, true, cube, E_INVALIDARG, "TEXTURECUBE"},
        {"depth through R24_UNORM_X8", depth, true, Srv2D(FORMAT_R24_UNORM_X8_TYPELESS), S_OK, nullptr},
        {"depth through its depth format", depth, true, Srv2D(FORMAT_D24_UNORM_S8_UINT), E_INVALIDARG, "not a format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        ShaderResourceView* view = nullptr;
        EXPECT_EQ(Dev()->CreateShaderResourceView(c.texture, c.hasDesc ? &c.desc : nullptr, &view), c.expected);
        Own(view);
        EXPECT_EQ(view != nullptr, c.expected == S_OK);
        if (c.logged) {
            EXPECT_EQ(capture.Records().size(), 1u);
            EXPECT_TRUE(capture.Contains(c.logged)) << (capture.Records().empty() ? "" : capture.Records()[0].text);
        } else {
            EXPECT_TRUE(capture.Records().empty());
        }
    }

    // The normalised description comes back from GetDesc.
    ShaderResourceView* view = nullptr;
    const ShaderResourceViewDesc zero = Srv2D(0, 1, ALL_REMAINING);
    ASSERT_EQ(Dev()->CreateShaderResourceView(single, &zero, &view), S_OK);
    Own(view);
    EXPECT_EQ(view->Desc().Format, FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(view->Desc().Texture2D.MipLevels, 2u);

    // Depth-stencil, render-target and unordered-access views of their own kinds.
    LogCapture capture;
    DepthStencilViewDesc dsv;
    dsv.Format = FORMAT_R24_UNORM_X8_TYPELESS;
    dsv.ViewDimension = DSV_DIMENSION_TEXTURE2D;
    DepthStencilView* depthView = nullptr;
    EXPECT_EQ(Dev()->CreateDepthStencilView(depth, &dsv, &depthView), E_INVALIDARG);
    RenderTargetView* rtv = nullptr;
    EXPECT_EQ(Dev()->CreateRenderTargetView(typeless, nullptr, &rtv), E_INVALIDARG);
    UnorderedAccessViewDesc uav;
    uav.Format = FORMAT_R32_UINT;
    uav.ViewDimension = UAV_DIMENSION_TEXTURE2D;
    uav.Texture2D.MipSlice = 0;
    UnorderedAccessView* uint32View = nullptr;
    EXPECT_EQ(Dev()->CreateUnorderedAccessView(typeless, &uav, &uint32View), S_OK)
        << "typeless textures take unordered-access views of any format of their size";
    Own(uint32View);
    EXPECT_EQ(Dev()->CreateUnorderedAccessView(single, &uav, &uint32View), E_INVALIDARG);
}

TEST_F(ViewTest, SubsetsAndReinterpretedFormatsReadTheirTexels)
{
    // Level 1 of a three-level texture, filled per level.
    Texture2DDesc desc = Tex2D(FORMAT_R8G8B8A8_TYPELESS, BIND_SHADER_RESOURCE, 1, 3);
    std::vector<uint32_t> level0(64, 0xFF0000FFu), level1(16, 0xFF00FF00u), level2(4, 0xFFFF0000u);
    const SubresourceData data[3] = {{level0.data(), 32, 0}, {level1.data(), 16, 0}, {level2.data(), 8, 0}};
    Texture2D* texture = MakeTexture2D(desc, data, 3);
    ShaderResourceView* levelOne = nullptr;
    const ShaderResourceViewDesc one = Srv2D(FORMAT_R8G8B8A8_UNORM, 1, 1);
    ASSERT_EQ(Dev()->CreateShaderResourceView(texture, &one, &levelOne), S_OK);
    Own(levelOne);
    EXPECT_EQ(CopyTexels(levelOne, 4, 4).At(3, 3), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // The same bits read as sRGB: 0x80 decodes to about 0.216.
    std::vector<uint32_t> grey(64, 0xFF808080u);
    Texture2D* greyTexture = MakeTexture2D(Tex2D(FORMAT_R8G8B8A8_TYPELESS, BIND_SHADER_RESOURCE), nullptr, 0);
    Ctx()->UpdateSubresource(greyTexture, 0, nullptr, grey.data(), 32, 0);
    ShaderResourceView* srgb = nullptr;
    const ShaderResourceViewDesc srgbDesc = Srv2D(FORMAT_R8G8B8A8_UNORM_SRGB);
    ASSERT_EQ(Dev()->CreateShaderResourceView(greyTexture, &srgbDesc, &srgb), S_OK);
    Own(srgb);
    EXPECT_NEAR(CopyTexels(srgb, 8, 8).At(2, 2)[0], 55, 1);

    // One slice of an array through a 2D-array view of one slice.
    Texture2D* array = MakeTexture2D(Tex2D(FORMAT_R8G8B8A8_UNORM, BIND_SHADER_RESOURCE, 1, 1, 3));
    std::vector<uint32_t> slice(64, 0xFFFF00FFu);
    Ctx()->UpdateSubresource(array, CalcSubresource(0, 2, 1), nullptr, slice.data(), 32, 0);
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(binding = 0) uniform sampler2DArray ps_tex0_Slices;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = texelFetch(ps_tex0_Slices, ivec3(ivec2(gl_FragCoord.xy), 0), 0); }
)");
    ps.textures.push_back({0, 0, -1, Fx::ResourceDimension::Texture2DArray, Fx::ComponentType::Float32, false,
                           "ps_tex0_Slices"});
    ShaderResourceViewDesc sliceDesc;
    sliceDesc.Format = FORMAT_R8G8B8A8_UNORM;
    sliceDesc.ViewDimension = SRV_DIMENSION_TEXTURE2DARRAY;
    sliceDesc.Texture2DArray.MostDetailedMip = 0;
    sliceDesc.Texture2DArray.MipLevels = 1;
    sliceDesc.Texture2DArray.FirstArraySlice = 2;
    sliceDesc.Texture2DArray.ArraySize = 1;
    ShaderResourceView* sliceView = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(array, &sliceDesc, &sliceView), S_OK);
    Own(sliceView);
    const Target target = MakeTarget(8, 8);
    SetTarget(target);
    DrawTriangles(ViewQuad(), {0, 0, 0, 0});
    Ctx()->PSSetShader(MakeShader(ps));
    Ctx()->PSSetShaderResources(0, 1, &sliceView);
    Ctx()->Draw(6, 0);
    EXPECT_EQ(Read(target.texture).At(5, 5), (std::array<uint8_t, 4>{255, 0, 255, 255}));
}

TEST_F(ViewTest, GenerateMipsFillsTheLevelsBelowTheView)
{
    Texture2DDesc desc = Tex2D(FORMAT_R8G8B8A8_UNORM, BIND_SHADER_RESOURCE | BIND_RENDER_TARGET, 1, 4);
    desc.MiscFlags = RESOURCE_MISC_GENERATE_MIPS;
    Texture2D* texture = MakeTexture2D(desc);
    std::vector<uint32_t> top(64, 0xFF4080C0u);
    Ctx()->UpdateSubresource(texture, 0, nullptr, top.data(), 32, 0);
    ShaderResourceView* view = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    Own(view);
    Ctx()->GenerateMips(view);
    const Image last = Read(texture, 3);
    ASSERT_EQ(last.width, 1u);
    EXPECT_EQ(last.At(0, 0), (std::array<uint8_t, 4>{0xC0, 0x80, 0x40, 0xFF}));

    LogCapture capture;
    ShaderResourceView* plain = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(
                  MakeTexture2D(Tex2D(FORMAT_R8G8B8A8_UNORM, BIND_SHADER_RESOURCE, 1, 2)), nullptr, &plain),
              S_OK);
    Own(plain);
    Ctx()->GenerateMips(plain);
    EXPECT_TRUE(capture.Contains("RESOURCE_MISC_GENERATE_MIPS"));
}

TEST_F(ViewTest, AnUnboundShaderResourceReadsZero)
{
    const Image image = CopyTexels(nullptr, 4, 4);
    EXPECT_EQ(image.At(1, 1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    // An unbound constant buffer reads zero too.
    const Target target = MakeTarget(4, 4);
    SetTarget(target);
    Clear(target, 1, 1, 1, 1);
    DrawTriangles(ViewQuad(), {1, 1, 1, 1});
    Buffer* none = nullptr;
    Ctx()->PSSetConstantBuffers(0, 1, &none);
    Ctx()->Draw(6, 0);
    EXPECT_EQ(Read(target.texture).At(1, 1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(ViewTest, BindingForOutputUnbindsTheShaderViewsOfTheSameSubresources)
{
    Texture2D* texture = MakeTexture2D(Tex2D(FORMAT_R8G8B8A8_UNORM, BIND_SHADER_RESOURCE | BIND_RENDER_TARGET, 1, 2));
    ShaderResourceView* levelZero = nullptr;
    ShaderResourceView* levelOne = nullptr;
    const ShaderResourceViewDesc zeroDesc = Srv2D(0, 0, 1);
    const ShaderResourceViewDesc oneDesc = Srv2D(0, 1, 1);
    ASSERT_EQ(Dev()->CreateShaderResourceView(texture, &zeroDesc, &levelZero), S_OK);
    ASSERT_EQ(Dev()->CreateShaderResourceView(texture, &oneDesc, &levelOne), S_OK);
    Own(levelZero);
    Own(levelOne);
    RenderTargetViewDesc rtvDesc;
    rtvDesc.Format = FORMAT_R8G8B8A8_UNORM;
    rtvDesc.ViewDimension = RTV_DIMENSION_TEXTURE2D;
    rtvDesc.Texture2D.MipSlice = 1;
    RenderTargetView* levelOneTarget = nullptr;
    ASSERT_EQ(Dev()->CreateRenderTargetView(texture, &rtvDesc, &levelOneTarget), S_OK);
    Own(levelOneTarget);

    ShaderResourceView* views[2] = {levelZero, levelOne};
    Ctx()->VSSetShaderResources(0, 2, views);
    Ctx()->CSSetShaderResources(5, 2, views);
    Ctx()->OMSetRenderTargets(1, &levelOneTarget, nullptr);
    ShaderResourceView* bound[2] = {};
    Ctx()->GetShaderResources(ShaderStage::Vertex, 0, 2, bound);
    EXPECT_EQ(bound[0], levelZero) << "another level stays bound";
    EXPECT_EQ(bound[1], nullptr);
    SafeRelease(bound[0]);
    Ctx()->GetShaderResources(ShaderStage::Compute, 5, 2, bound);
    EXPECT_EQ(bound[0], levelZero);
    EXPECT_EQ(bound[1], nullptr);
    SafeRelease(bound[0]);

    // While it is an output, its view is not bound.
    Ctx()->PSSetShaderResources(0, 2, views);
    Ctx()->GetShaderResources(ShaderStage::Pixel, 0, 2, bound);
    EXPECT_EQ(bound[0], levelZero);
    EXPECT_EQ(bound[1], nullptr);
    SafeRelease(bound[0]);
}

TEST_F(ViewTest, BufferViewsReadTheirRanges)
{
    // A typed view (buffer texture) of words 2.. and a structured view of elements 1..
    const uint32_t words[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    BufferDesc typedDesc;
    typedDesc.ByteWidth = sizeof(words);
    typedDesc.BindFlags = BIND_SHADER_RESOURCE;
    Buffer* typed = MakeBuffer(typedDesc, words);
    Buffer* structured = StructuredBuffer(4, 8, BIND_SHADER_RESOURCE, words);
    ShaderResourceViewDesc typedView;
    typedView.Format = FORMAT_R32_UINT;
    typedView.ViewDimension = SRV_DIMENSION_BUFFER;
    typedView.Buffer.FirstElement = 4;
    typedView.Buffer.NumElements = 4;
    ShaderResourceView* typedSrv = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(typed, &typedView, &typedSrv), S_OK);
    Own(typedSrv);
    ShaderResourceViewDesc structuredView;
    structuredView.ViewDimension = SRV_DIMENSION_BUFFER;
    structuredView.Buffer.FirstElement = 2;
    structuredView.Buffer.NumElements = 2;
    ShaderResourceView* structuredSrv = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(structured, &structuredView, &structuredSrv), S_OK);
    Own(structuredSrv);

    Fx::ShaderPayload cs = Payload(Fx::ShaderStage::Compute, R"(
layout(local_size_x = 1) in;
layout(binding = 0) uniform usamplerBuffer cs_tex0_Typed;
layout(std430, binding = 0) readonly buffer cs_t1_Pairs { uvec2 cs_t1_Pairs_data[]; } cs_t1;
layout(std430, binding = 1) buffer cs_u0_Out { uint cs_u0_Out_data[]; } cs_u0;
void main()
{
    cs_u0.cs_u0_Out_data[0] = texelFetch(cs_tex0_Typed, 1).r;
    cs_u0.cs_u0_Out_data[1] = cs_t1.cs_t1_Pairs_data[1].y;
    cs_u0.cs_u0_Out_data[2] = uint(textureSize(cs_tex0_Typed));
    cs_u0.cs_u0_Out_data[3] = uint(cs_t1.cs_t1_Pairs_data.length());
}
)");
    cs.textures.push_back({0, 0, -1, Fx::ResourceDimension::Buffer, Fx::ComponentType::UInt32, false, "cs_tex0_Typed"});
    cs.buffers.push_back({Fx::SlotClass::ShaderResource, 1, 0, -1, 8, false, "cs_t1_Pairs", ""});
    cs.buffers.push_back({Fx::SlotClass::UnorderedAccess, 0, 1, -1, 4, false, "cs_u0_Out", ""});
    Buffer* out = StructuredBuffer(4, 4, BIND_UNORDERED_ACCESS);
    UnorderedAccessView* outView = nullptr;
    ASSERT_EQ(Dev()->CreateUnorderedAccessView(out, nullptr, &outView), S_OK);
    Own(outView);
    ShaderResourceView* views[2] = {typedSrv, structuredSrv};
    Ctx()->CSSetShader(MakeShader(cs));
    Ctx()->CSSetShaderResources(0, 2, views);
    Ctx()->CSSetUnorderedAccessViews(0, 1, &outView, nullptr);
    Ctx()->Dispatch(1, 1, 1);
    const std::vector<uint8_t> bytes = ReadSubresource(out, 0);
    uint32_t result[4];
    std::memcpy(result, bytes.data(), sizeof(result));
    EXPECT_EQ(result[0], 15u);
    EXPECT_EQ(result[1], 17u);
    EXPECT_EQ(result[2], 4u);
    EXPECT_EQ(result[3], 2u);

    LogCapture capture;
    ShaderResourceView* refused = nullptr;
    typedView.Buffer.NumElements = 5;
    EXPECT_EQ(Dev()->CreateShaderResourceView(typed, &typedView, &refused), E_INVALIDARG);
    structuredView.Format = FORMAT_R32_UINT;
    EXPECT_EQ(Dev()->CreateShaderResourceView(structured, &structuredView, &refused), E_INVALIDARG);
    ShaderResourceViewDesc raw;
    raw.Format = FORMAT_R32_TYPELESS;
    raw.ViewDimension = SRV_DIMENSION_BUFFEREX;
    raw.BufferEx.NumElements = 8;
    raw.BufferEx.Flags = BUFFEREX_SRV_FLAG_RAW;
    EXPECT_EQ(Dev()->CreateShaderResourceView(typed, &raw, &refused), E_INVALIDARG) << "no raw views allowed";
    EXPECT_EQ(capture.Records().size(), 3u);
}

} // namespace Orvane::Test
