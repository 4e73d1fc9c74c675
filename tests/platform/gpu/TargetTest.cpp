// Render targets beyond a plain 2D texture: array slices, layered targets chosen by a
// geometry stage, volume slices, multisampled targets read per sample and resolved; and the
// clears of every view kind.
#include "RenderFixture.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Test {

using namespace Gpu;

namespace {

std::vector<Float4> TargetQuad()
{
    return {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {1, 1, 0.5f, 1}, {1, -1, 0.5f, 1}, {-1, -1, 0.5f, 1}};
}

uint32_t TargetWord(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t w = 0;
    std::memcpy(&w, &bytes[index * 4], 4);
    return w;
}

class TargetTest : public RenderTest {
protected:
    RenderTargetView* ArrayRtv(Texture2D* texture, uint32_t first, uint32_t size)
    {
        RenderTargetViewDesc desc;
        desc.Format = texture->Desc().Format;
        desc.ViewDimension = RTV_DIMENSION_TEXTURE2DARRAY;
        desc.Texture2DArray.MipSlice = 0;
        desc.Texture2DArray.FirstArraySlice = first;
        desc.Texture2DArray.ArraySize = size;
        RenderTargetView* view = nullptr;
        EXPECT_EQ(Dev()->CreateRenderTargetView(texture, &desc, &view), S_OK);
        return Own(view);
    }

    void Bind(RenderTargetView* view, uint32_t width, uint32_t height)
    {
        Ctx()->OMSetRenderTargets(1, &view, nullptr);
        SetViewport(0, 0, static_cast<float>(width), static_cast<float>(height));
    }
};

} // namespace

TEST_F(TargetTest, ArraySliceTwoThroughAPerSliceView)
{
    Texture2DDesc desc;
    desc.Width = 16;
    desc.Height = 16;
    desc.ArraySize = 4;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_RENDER_TARGET;
    Texture2D* array = MakeTexture2D(desc);
    const float black[4] = {0, 0, 0, 1};
    Ctx()->ClearRenderTargetView(ArrayRtv(array, 0, 4), black);
    Bind(ArrayRtv(array, 2, 1), 16, 16);
    DrawTriangles(TargetQuad(), {1, 0, 0, 1});
    for (uint32_t slice = 0; slice < 4; ++slice) {
        SCOPED_TRACE(slice);
        EXPECT_EQ(Read(array, slice).CountRed(), slice == 2 ? 256u : 0u);
    }
}

TEST_F(TargetTest, GeometryStageChoosesTheSlicesOfALayeredTarget)
{
    Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    desc.ArraySize = 4;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_RENDER_TARGET;
    Texture2D* array = MakeTexture2D(desc);
    RenderTargetView* layered = ArrayRtv(array, 0, 4);
    const float black[4] = {0, 0, 0, 0};
    Ctx()->ClearRenderTargetView(layered, black);
    Bind(layered, 8, 8);

    Fx::ShaderPayload gs = Payload(Fx::ShaderStage::Geometry, R"(
layout(triangles) in;
layout(triangle_strip, max_vertices = 12) out;
layout(location = 0) out vec4 gs_COLOR0;
void main()
{
    for (int layer = 0; layer < 4; ++layer) {
        for (int v = 0; v < 3; ++v) {
            gl_Position = gl_in[v].gl_Position;
            gl_Layer = layer;
            gs_COLOR0 = vec4(float(layer + 1) * 0.2, 0.0, 0.0, 1.0);
            EmitVertex();
        }
        EndPrimitive();
    }
}
)");
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(location = 0) in vec4 ps_COLOR0;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = ps_COLOR0; }
)");
    DrawTriangles(TargetQuad(), {0, 0, 0, 0}); // binds the vertex input
    Ctx()->GSSetShader(MakeShader(gs));
    Ctx()->PSSetShader(MakeShader(ps));
    Ctx()->Draw(6, 0);
    for (uint32_t slice = 0; slice < 4; ++slice) {
        SCOPED_TRACE(slice);
        const Image image = Read(array, slice);
        EXPECT_NEAR(image.At(3, 3)[0], (slice + 1) * 0.2 * 255, 1.0);
        EXPECT_EQ(image.At(3, 3)[3], 255);
    }
}

TEST_F(TargetTest, OneSliceOfAVolume)
{
    Texture3DDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    desc.Depth = 4;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_RENDER_TARGET;
    Texture3D* volume = MakeTexture3D(desc);
    RenderTargetView* all = nullptr;
    ASSERT_EQ(Dev()->CreateRenderTargetView(volume, nullptr, &all), S_OK);
    Own(all);
    const float black[4] = {0, 0, 0, 1};
    Ctx()->ClearRenderTargetView(all, black);
    RenderTargetViewDesc sliceDesc;
    sliceDesc.Format = FORMAT_R8G8B8A8_UNORM;
    sliceDesc.ViewDimension = RTV_DIMENSION_TEXTURE3D;
    sliceDesc.Texture3D.MipSlice = 0;
    sliceDesc.Texture3D.FirstWSlice = 2;
    sliceDesc.Texture3D.WSize = 1;
    RenderTargetView* slice = nullptr;
    ASSERT_EQ(Dev()->CreateRenderTargetView(volume, &sliceDesc, &slice), S_OK);
    Own(slice);
    Bind(slice, 8, 8);
    DrawTriangles(TargetQuad(), {1, 0, 0, 1});
    const std::vector<uint8_t> bytes = ReadSubresource(volume, 0);
    ASSERT_EQ(bytes.size(), 8u * 8 * 4 * 4);
    for (uint32_t z = 0; z < 4; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(bytes[(z * 64 + 9) * 4], z == 2 ? 255 : 0);
    }
}

TEST_F(TargetTest, FourSamplesOfAnEdgePixelThenResolved)
{
    const Target ms = MakeTarget(16, 16, FORMAT_R8G8B8A8_UNORM, BIND_SHADER_RESOURCE, 4);
    SetTarget(ms);
    Clear(ms, 0, 0, 0, 1);
    // The diagonal from the top-right to the bottom-left corner crosses pixel (7, 8) near
    // its centre, so some of its samples are covered and some are not.
    DrawTriangles({{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}}, {1, 0, 0, 1});

    ShaderResourceViewDesc srvDesc;
    srvDesc.Format = FORMAT_R8G8B8A8_UNORM;
    srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2DMS;
    ShaderResourceView* samples = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(ms.texture, &srvDesc, &samples), S_OK);
    Own(samples);
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(binding = 0) uniform sampler2DMS ps_tex0_Samples;
layout(location = 0) out vec4 ps_SV_Target0;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ps_SV_Target0 = vec4(texelFetch(ps_tex0_Samples, p, 0).r, texelFetch(ps_tex0_Samples, p, 1).r,
                         texelFetch(ps_tex0_Samples, p, 2).r, texelFetch(ps_tex0_Samples, p, 3).r);
}
)");
    ps.textures.push_back({0, 0, -1, Fx::ResourceDimension::Texture2DMS, Fx::ComponentType::Float32, false,
                           "ps_tex0_Samples"});
    const Target perSample = MakeTarget(16, 16);
    SetTarget(perSample);
    Ctx()->PSSetShaderResources(0, 1, &samples);
    DrawTriangles({{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {1, 1, 0.5f, 1}, {1, -1, 0.5f, 1},
                   {-1, -1, 0.5f, 1}},
                  {0, 0, 0, 0});
    Ctx()->PSSetShader(MakeShader(ps));
    Ctx()->Draw(6, 0);
    const std::array<uint8_t, 4> edge = Read(perSample.texture).At(7, 8);
    uint32_t covered = 0;
    for (uint8_t sample : edge) {
        EXPECT_TRUE(sample == 0 || sample == 255) << int(sample);
        covered += sample == 255 ? 1 : 0;
    }
    EXPECT_GT(covered, 0u);
    EXPECT_LT(covered, 4u);
    EXPECT_EQ(Read(perSample.texture).At(2, 2), (std::array<uint8_t, 4>{255, 255, 255, 255}));

    const Target resolved = MakeTarget(16, 16);
    Ctx()->ResolveSubresource(resolved.texture, 0, ms.texture, 0, FORMAT_R8G8B8A8_UNORM);
    const Image image = Read(resolved.texture);
    EXPECT_NEAR(image.At(7, 8)[0], covered * 255.0 / 4.0, 2.0);
    EXPECT_EQ(image.At(2, 2)[0], 255);
    EXPECT_EQ(image.At(13, 13)[0], 0);
}

TEST_F(TargetTest, ClearsIgnoreScissorAndWriteMasks)
{
    const Target target = MakeTarget(16, 16);
    Texture2DDesc depthDesc;
    depthDesc.Width = 16;
    depthDesc.Height = 16;
    depthDesc.Format = FORMAT_D24_UNORM_S8_UINT;
    depthDesc.BindFlags = BIND_DEPTH_STENCIL;
    Texture2D* depth = MakeTexture2D(depthDesc);
    DepthStencilView* dsv = nullptr;
    ASSERT_EQ(Dev()->CreateDepthStencilView(depth, nullptr, &dsv), S_OK);
    Own(dsv);
    SetTarget(target, dsv);

    RasterizerDesc raster;
    raster.ScissorEnable = true;
    RasterizerState* rs = nullptr;
    ASSERT_EQ(Dev()->CreateRasterizerState(&raster, &rs), S_OK);
    Own(rs);
    const Rect scissor{0, 0, 2, 2};
    Ctx()->RSSetState(rs);
    Ctx()->RSSetScissorRects(1, &scissor);
    BlendDesc blend;
    blend.RenderTarget[0].RenderTargetWriteMask = 0;
    BlendState* bs = nullptr;
    ASSERT_EQ(Dev()->CreateBlendState(&blend, &bs), S_OK);
    Own(bs);
    Ctx()->OMSetBlendState(bs, nullptr, 0xFFFFFFFF);
    DepthStencilDesc ds;
    ds.DepthWriteMask = DEPTH_WRITE_MASK_ZERO;
    ds.StencilWriteMask = 0;
    DepthStencilState* dss = nullptr;
    ASSERT_EQ(Dev()->CreateDepthStencilState(&ds, &dss), S_OK);
    Own(dss);
    Ctx()->OMSetDepthStencilState(dss, 0);
    DrawTriangles(TargetQuad(), {0, 0, 0, 0}); // the states reach GL

    Clear(target, 0, 1, 0, 1);
    Ctx()->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 0.25f, 7);
    const Image image = Read(target.texture);
    EXPECT_EQ(image.At(15, 15), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    const std::vector<uint8_t> words = ReadSubresource(depth, 0);
    EXPECT_EQ(TargetWord(words, 255) >> 24, 7u);
    EXPECT_NEAR((TargetWord(words, 255) & 0xFFFFFF) / 16777215.0, 0.25, 1e-6);
    // Depth only keeps the stencil.
    Ctx()->ClearDepthStencilView(dsv, CLEAR_DEPTH, 1.0f, 0);
    EXPECT_EQ(TargetWord(ReadSubresource(depth, 0), 17), 0x07FFFFFFu);
}

TEST_F(TargetTest, UnorderedAccessClearsCopyBitsOrConvertFloats)
{
    struct Case {
        const char* name;
        uint32_t format;
        bool useFloat;
        uint32_t values[4];
        float floats[4];
        std::vector<uint8_t> expected; // one texel
    };
    const Case cases[] = {
        {"R32_UINT bits", FORMAT_R32_UINT, false, {0x12345678u, 1, 2, 3}, {}, {0x78, 0x56, 0x34, 0x12}},
        {"R8G8B8A8_UNORM bits", FORMAT_R8G8B8A8_UNORM, false, {255, 128, 1, 300}, {}, {255, 128, 1, 44}},
        {"R16G16B16A16_FLOAT converted", FORMAT_R16G16B16A16_FLOAT, true, {}, {1.5f, -2.0f, 0.25f, 65504.0f},
         {0x00, 0x3E, 0x00, 0xC0, 0x00, 0x34, 0xFF, 0x7B}},
        {"R16G16B16A16_FLOAT bits", FORMAT_R16G16B16A16_FLOAT, false, {0x3C00, 0x13C00, 0, 0x7BFF}, {},
         {0x00, 0x3C, 0x00, 0x3C, 0x00, 0x00, 0xFF, 0x7B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2DDesc desc;
        desc.Width = 4;
        desc.Height = 4;
        desc.Format = c.format;
        desc.BindFlags = BIND_UNORDERED_ACCESS;
        Texture2D* texture = MakeTexture2D(desc);
        UnorderedAccessView* uav = nullptr;
        ASSERT_EQ(Dev()->CreateUnorderedAccessView(texture, nullptr, &uav), S_OK);
        Own(uav);
        if (c.useFloat)
            Ctx()->ClearUnorderedAccessViewFloat(uav, c.floats);
        else
            Ctx()->ClearUnorderedAccessViewUint(uav, c.values);
        const std::vector<uint8_t> bytes = ReadSubresource(texture, 0);
        const size_t texel = c.expected.size();
        ASSERT_EQ(bytes.size(), 16 * texel);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 15 * texel, bytes.end()), c.expected);
    }

    // Raw and structured buffers take the first value in every word, within the view's range.
    BufferDesc raw;
    raw.ByteWidth = 64;
    raw.BindFlags = BIND_UNORDERED_ACCESS;
    raw.MiscFlags = RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    Buffer* buffer = MakeBuffer(raw);
    UnorderedAccessViewDesc view;
    view.Format = FORMAT_R32_TYPELESS;
    view.ViewDimension = UAV_DIMENSION_BUFFER;
    view.Buffer.FirstElement = 4;
    view.Buffer.NumElements = 8;
    view.Buffer.Flags = BUFFER_UAV_FLAG_RAW;
    UnorderedAccessView* rawView = nullptr;
    ASSERT_EQ(Dev()->CreateUnorderedAccessView(buffer, &view, &rawView), S_OK);
    Own(rawView);
    const uint32_t values[4] = {0xDEADBEEF, 1, 2, 3};
    Ctx()->ClearUnorderedAccessViewUint(rawView, values);
    const std::vector<uint8_t> words = ReadSubresource(buffer, 0);
    EXPECT_EQ(TargetWord(words, 3), 0u);
    EXPECT_EQ(TargetWord(words, 4), 0xDEADBEEFu);
    EXPECT_EQ(TargetWord(words, 11), 0xDEADBEEFu);
    EXPECT_EQ(TargetWord(words, 12), 0u);
}

// Drawing without attachments rasterises at the sample count asked for: a power of two
// within the device's limit, back to one after ClearState.
TEST_F(TargetTest, RasterisingWithoutAttachmentsTakesASampleCountWithinTheLimit)
{
    const auto limit = static_cast<uint32_t>(Dev()->GetLimits().maxEmptyTargetSamples);
    ASSERT_GE(limit, 4u) << "GL guarantees four samples without attachments";
    EXPECT_EQ(Ctx()->OMGetEmptyTargetSampleCount(), 1u);
    struct Case {
        uint32_t asked, used;
    };
    for (const Case& c : {Case{8, std::min(limit, 8u)}, Case{3, 2}, Case{4, 4}, Case{0, 1}, Case{1, 1}}) {
        Ctx()->OMSetEmptyTargetSampleCount(c.asked);
        EXPECT_EQ(Ctx()->OMGetEmptyTargetSampleCount(), c.used) << c.asked;
    }
    Ctx()->OMSetEmptyTargetSampleCount(4);
    Ctx()->ClearState();
    EXPECT_EQ(Ctx()->OMGetEmptyTargetSampleCount(), 1u);
}

} // namespace Orvane::Test
