// Orientation, viewports, scissors, culling, depth and stencil: what lands where.
#include "RenderFixture.h"

namespace Orvane::Test {

using namespace Gpu;

namespace {

// Two clockwise triangles over the whole clip square at depth z.
std::vector<Float4> RasterQuad(float z = 0.5f)
{
    return {{-1, 1, z, 1}, {1, 1, z, 1}, {-1, -1, z, 1}, {1, 1, z, 1}, {1, -1, z, 1}, {-1, -1, z, 1}};
}

// The left half of the clip square, clockwise.
std::vector<Float4> LeftHalf(float z)
{
    return {{-1, 1, z, 1}, {0, 1, z, 1}, {-1, -1, z, 1}, {0, 1, z, 1}, {0, -1, z, 1}, {-1, -1, z, 1}};
}

bool IsColour(const std::array<uint8_t, 4>& p, uint8_t r, uint8_t g, uint8_t b)
{
    return p[0] == r && p[1] == g && p[2] == b;
}

// The rectangle of pixels with a red channel above 127: left, top, right, bottom (exclusive).
Rect RedBounds(const Image& image)
{
    Rect r{static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), 0, 0};
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            if (image.At(x, y)[0] > 127) {
                r.left = std::min(r.left, static_cast<int32_t>(x));
                r.top = std::min(r.top, static_cast<int32_t>(y));
                r.right = std::max(r.right, static_cast<int32_t>(x) + 1);
                r.bottom = std::max(r.bottom, static_cast<int32_t>(y) + 1);
            }
    return r;
}

class RasterTest : public RenderTest {
protected:
    RasterizerState* Rasterizer(const RasterizerDesc& desc)
    {
        RasterizerState* state = nullptr;
        EXPECT_EQ(Dev()->CreateRasterizerState(&desc, &state), S_OK);
        return Own(state);
    }
    DepthStencilState* DepthState(const DepthStencilDesc& desc)
    {
        DepthStencilState* state = nullptr;
        EXPECT_EQ(Dev()->CreateDepthStencilState(&desc, &state), S_OK);
        return Own(state);
    }
};

} // namespace

TEST_F(RasterTest, TopLeftOfClipSpaceIsTheTopLeftOfTheImage)
{
    const Target target = MakeTarget(64, 64);
    SetTarget(target);
    Clear(target, 0, 0, 0, 1);
    DrawTriangles({{-1, 1, 0.5f, 1}, {0, 1, 0.5f, 1}, {-1, 0, 0.5f, 1}}, {1, 0, 0, 1});
    const Image image = Read(target.texture);
    EXPECT_TRUE(IsColour(image.At(2, 2), 255, 0, 0));
    EXPECT_TRUE(IsColour(image.At(61, 2), 0, 0, 0));
    EXPECT_TRUE(IsColour(image.At(2, 61), 0, 0, 0));
    EXPECT_TRUE(IsColour(image.At(61, 61), 0, 0, 0));
}

TEST_F(RasterTest, ViewportAndScissorSelectThePlatformsPixels)
{
    const Target target = MakeTarget(64, 64);
    SetTarget(target);
    Clear(target, 0, 0, 0, 1);
    SetViewport(16, 8, 32, 24);
    DrawTriangles(RasterQuad(), {1, 0, 0, 1});
    Rect bounds = RedBounds(Read(target.texture));
    EXPECT_EQ(bounds.left, 16);
    EXPECT_EQ(bounds.top, 8);
    EXPECT_EQ(bounds.right, 48);
    EXPECT_EQ(bounds.bottom, 32);

    Clear(target, 0, 0, 0, 1);
    SetViewport(0, 0, 64, 64);
    RasterizerDesc desc;
    desc.ScissorEnable = true;
    Ctx()->RSSetState(Rasterizer(desc));
    const Rect scissor{4, 40, 12, 60};
    Ctx()->RSSetScissorRects(1, &scissor);
    DrawTriangles(RasterQuad(), {1, 0, 0, 1});
    bounds = RedBounds(Read(target.texture));
    EXPECT_EQ(bounds.left, 4);
    EXPECT_EQ(bounds.top, 40);
    EXPECT_EQ(bounds.right, 12);
    EXPECT_EQ(bounds.bottom, 60);
}

TEST_F(RasterTest, CullingFollowsTheWindingRule)
{
    const std::vector<Float4> clockwise = {{-1, 1, 0.5f, 1}, {0, 1, 0.5f, 1}, {-1, 0, 0.5f, 1}};
    const std::vector<Float4> counterClockwise = {{-1, 1, 0.5f, 1}, {-1, 0, 0.5f, 1}, {0, 1, 0.5f, 1}};
    struct Case {
        const char* name;
        uint32_t cull;
        bool frontCounterClockwise;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    const Case cases[] = {
        {"default", CULL_BACK, false, true, false},
        {"front counter-clockwise", CULL_BACK, true, false, true},
        {"cull front", CULL_FRONT, false, false, true},
        {"cull none", CULL_NONE, false, true, true},
    };
    const Target target = MakeTarget(32, 32);
    SetTarget(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterizerDesc desc;
        desc.CullMode = c.cull;
        desc.FrontCounterClockwise = c.frontCounterClockwise;
        Ctx()->RSSetState(std::string(c.name) == "default" ? nullptr : Rasterizer(desc));
        Clear(target, 0, 0, 0, 1);
        DrawTriangles(clockwise, {1, 0, 0, 1});
        EXPECT_EQ(Read(target.texture).At(2, 2)[0] == 255, c.clockwiseDrawn);
        Clear(target, 0, 0, 0, 1);
        DrawTriangles(counterClockwise, {1, 0, 0, 1});
        EXPECT_EQ(Read(target.texture).At(2, 2)[0] == 255, c.counterClockwiseDrawn);
    }
}

TEST_F(RasterTest, DepthLessAndStencilOperations)
{
    const Target target = MakeTarget(32, 32);
    Texture2DDesc depthDesc;
    depthDesc.Width = 32;
    depthDesc.Height = 32;
    depthDesc.Format = FORMAT_D24_UNORM_S8_UINT;
    depthDesc.BindFlags = BIND_DEPTH_STENCIL;
    Texture2D* depth = MakeTexture2D(depthDesc);
    DepthStencilView* dsv = nullptr;
    ASSERT_EQ(Dev()->CreateDepthStencilView(depth, nullptr, &dsv), S_OK);
    Own(dsv);
    SetTarget(target, dsv);
    Clear(target, 0, 0, 0, 1);
    Ctx()->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, 0);

    // The default state tests LESS and writes depth.
    DrawTriangles(RasterQuad(0.5f), {1, 0, 0, 1});
    DrawTriangles(LeftHalf(0.7f), {0, 1, 0, 1});
    DrawTriangles(LeftHalf(0.3f), {0, 0, 1, 1});
    Image image = Read(target.texture);
    EXPECT_TRUE(IsColour(image.At(4, 16), 0, 0, 255));
    EXPECT_TRUE(IsColour(image.At(28, 16), 255, 0, 0));

    // Stencil: replace with 5 where the left half is drawn, then draw only where it equals 5.
    DepthStencilDesc write;
    write.DepthEnable = false;
    write.StencilEnable = true;
    write.FrontFace.StencilPassOp = STENCIL_OP_REPLACE;
    write.BackFace.StencilPassOp = STENCIL_OP_REPLACE;
    Ctx()->OMSetDepthStencilState(DepthState(write), 5);
    DrawTriangles(LeftHalf(0.9f), {1, 1, 1, 1});
    DepthStencilDesc test = write;
    test.FrontFace = DepthStencilOpDesc();
    test.FrontFace.StencilFunc = COMPARISON_EQUAL;
    test.FrontFace.StencilPassOp = STENCIL_OP_INCR_SAT;
    test.BackFace = test.FrontFace;
    Ctx()->OMSetDepthStencilState(DepthState(test), 5);
    DrawTriangles(RasterQuad(0.9f), {1, 1, 0, 1});
    image = Read(target.texture);
    EXPECT_TRUE(IsColour(image.At(4, 16), 255, 255, 0));
    EXPECT_TRUE(IsColour(image.At(28, 16), 255, 0, 0));
    // The depth-stencil bytes: depth in the low 24 bits, stencil in the top byte.
    const std::vector<uint8_t> ds = ReadSubresource(depth, 0);
    auto word = [&ds](uint32_t x, uint32_t y) {
        uint32_t w = 0;
        std::memcpy(&w, &ds[(y * 32 + x) * 4], 4);
        return w;
    };
    EXPECT_EQ(word(4, 16) >> 24, 6u);   // replaced with 5, then incremented
    EXPECT_EQ(word(28, 16) >> 24, 0u);
    EXPECT_NEAR((word(4, 16) & 0xFFFFFF) / 16777215.0, 0.3, 1e-4);
    EXPECT_NEAR((word(28, 16) & 0xFFFFFF) / 16777215.0, 0.5, 1e-4);
}

TEST_F(RasterTest, ReadOnlyDepthTestsWithoutWritingWhileItIsSampled)
{
    const Target target = MakeTarget(32, 32);
    Texture2DDesc depthDesc;
    depthDesc.Width = 32;
    depthDesc.Height = 32;
    depthDesc.Format = FORMAT_R24G8_TYPELESS;
    depthDesc.BindFlags = BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE;
    Texture2D* depth = MakeTexture2D(depthDesc);
    DepthStencilViewDesc dsvDesc;
    dsvDesc.Format = FORMAT_D24_UNORM_S8_UINT;
    dsvDesc.ViewDimension = DSV_DIMENSION_TEXTURE2D;
    DepthStencilView* writable = nullptr;
    ASSERT_EQ(Dev()->CreateDepthStencilView(depth, &dsvDesc, &writable), S_OK);
    Own(writable);
    dsvDesc.Flags = DSV_READ_ONLY_DEPTH;
    DepthStencilView* readOnly = nullptr;
    ASSERT_EQ(Dev()->CreateDepthStencilView(depth, &dsvDesc, &readOnly), S_OK);
    Own(readOnly);
    ShaderResourceViewDesc srvDesc;
    srvDesc.Format = FORMAT_R24_UNORM_X8_TYPELESS;
    srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2D;
    srvDesc.Texture2D.MipLevels = 1;
    ShaderResourceView* srv = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(depth, &srvDesc, &srv), S_OK);
    Own(srv);

    SetTarget(target, writable);
    Ctx()->ClearDepthStencilView(writable, CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, 0);
    Clear(target, 0, 0, 1, 1);
    DrawTriangles(LeftHalf(0.5f), {0, 0, 1, 1});

    // The depth is sampled in .r while a read-only view of it tests depth.
    Fx::ShaderPayload p = Payload(Fx::ShaderStage::Pixel, R"(
layout(binding = 0) uniform sampler2D ps_tex0_Depth;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = vec4(texelFetch(ps_tex0_Depth, ivec2(gl_FragCoord.xy), 0).r, 0.0, 0.0, 1.0); }
)");
    p.textures.push_back({0, 0, -1, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, false, "ps_tex0_Depth"});
    Shader* sampleDepth = MakeShader(p);
    ShaderResourceView* bound = nullptr;
    Ctx()->PSSetShaderResources(0, 1, &srv);
    Ctx()->GetShaderResources(ShaderStage::Pixel, 0, 1, &bound);
    EXPECT_EQ(bound, nullptr) << "a view of a depth target bound for writing is not bound";
    SetTarget(target, readOnly);
    Ctx()->PSSetShaderResources(0, 1, &srv);
    Ctx()->GetShaderResources(ShaderStage::Pixel, 0, 1, &bound);
    EXPECT_EQ(bound, srv) << "a read-only depth target may be sampled";
    SafeRelease(bound);

    Buffer* vertices = VertexBuffer(RasterQuad(0.75f).data(), 6 * sizeof(Float4));
    const uint32_t stride = sizeof(Float4);
    const uint32_t offset = 0;
    Ctx()->IASetInputLayout(PositionLayout());
    Ctx()->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Ctx()->VSSetShader(PositionShader());
    Ctx()->PSSetShader(sampleDepth);
    Ctx()->Draw(6, 0);

    const Image image = Read(target.texture);
    EXPECT_TRUE(IsColour(image.At(4, 16), 0, 0, 255)) << "0.75 fails against the stored 0.5";
    EXPECT_TRUE(IsColour(image.At(28, 16), 255, 0, 0)) << "passes where depth is 1 and reads 1 in .r";

    // Nothing was written: binding the writable view again unbinds the shader view.
    SetTarget(target, writable);
    Ctx()->GetShaderResources(ShaderStage::Pixel, 0, 1, &bound);
    EXPECT_EQ(bound, nullptr);
    const std::vector<uint8_t> ds = ReadSubresource(depth, 0);
    uint32_t left = 0;
    uint32_t right = 0;
    std::memcpy(&left, &ds[(16 * 32 + 4) * 4], 4);
    std::memcpy(&right, &ds[(16 * 32 + 28) * 4], 4);
    EXPECT_NEAR((left & 0xFFFFFF) / 16777215.0, 0.5, 1e-4);
    EXPECT_EQ(right & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace Orvane::Test
