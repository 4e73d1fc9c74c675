#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "platform/gpu/View.h"

#include <vector>

namespace Orvane::Test {

using D3D11::TextureArray;

using TextureArrayTest = D3D11Test;

TEST_F(TextureArrayTest, CubeViews)
{
    const struct {
        uint32_t slices;
        uint32_t dimension;
    } cases[] = {{6, Gpu::SRV_DIMENSION_TEXTURECUBE}, {12, Gpu::SRV_DIMENSION_TEXTURECUBEARRAY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slices);
        auto* array = new TextureArray();
        ASSERT_TRUE(array->CreateRenderTargetArray(16, 16, c.slices, 2, Gpu::FORMAT_R8G8B8A8_UNORM, 0, true, false, 0, 0));
        EXPECT_EQ(array->GetShaderViewDesc().ViewDimension, c.dimension);
        if (c.slices == 12) {
            EXPECT_EQ(array->GetShaderViewDesc().TextureCubeArray.NumCubes, 2u);
        }
        ASSERT_EQ(array->GetLevelShaderViews().GetCount(), 2u);
        ASSERT_EQ(array->GetLevelArrayShaderViews().GetCount(), 2u);
        const Gpu::ShaderResourceViewDesc& level = (*array->GetLevelArrayShaderViews().At(1))->Desc();
        EXPECT_EQ(level.ViewDimension, uint32_t(Gpu::SRV_DIMENSION_TEXTURE2DARRAY));
        EXPECT_EQ(level.Texture2DArray.ArraySize, c.slices);
        EXPECT_EQ(level.Texture2DArray.MostDetailedMip, 1u);
        EXPECT_EQ(array->GetMemorySize(), 16u * 16 * c.slices * 4);
        array->Release();
    }
}

TEST_F(TextureArrayTest, SliceAndLevelRenderTargets)
{
    const struct {
        uint32_t width, height, slices, levels;
        std::vector<std::array<uint32_t, 2>> levelSizes;
    } cases[] = {
        {64, 64, 4, 3, {{64, 64}, {32, 32}, {16, 16}}},
        {8, 2, 2, 4, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}}, // no level is ever 0 wide or high
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto* array = new TextureArray();
        ASSERT_TRUE(array->CreateRenderTargetArray(c.width, c.height, c.slices, c.levels, Gpu::FORMAT_R8G8B8A8_UNORM,
                                                   0, false, false, 0, 0));
        ASSERT_EQ(array->GetSliceRenderTargets().GetCount(), c.slices);
        for (uint32_t i = 0; i < c.slices; ++i) {
            const D3D11::RenderTarget* slice = *array->GetSliceRenderTargets().At(i);
            EXPECT_EQ(slice->GetWidth(), c.width);
            EXPECT_EQ(slice->GetHeight(), c.height);
            EXPECT_EQ(slice->GetViewDesc().Texture2DArray.FirstArraySlice, i);
        }
        ASSERT_EQ(array->GetLevelRenderTargets().GetCount(), c.levels);
        for (uint32_t i = 0; i < c.levels; ++i) {
            const D3D11::RenderTarget* level = *array->GetLevelRenderTargets().At(i);
            EXPECT_EQ(level->GetWidth(), c.levelSizes[i][0]);
            EXPECT_EQ(level->GetHeight(), c.levelSizes[i][1]);
        }
        EXPECT_EQ(ListenerCount(), 0u) << "arrays, their targets and their textures stay unregistered";
        array->Release();
    }
}

TEST_F(TextureArrayTest, DepthArrays)
{
    for (uint32_t shaderFormat : {uint32_t(Gpu::FORMAT_R24_UNORM_X8_TYPELESS), 0u}) {
        SCOPED_TRACE(shaderFormat);
        auto* array = new TextureArray();
        ASSERT_TRUE(array->CreateDepthStencilArray(32, 32, 8, Gpu::FORMAT_R24G8_TYPELESS, Gpu::FORMAT_D24_UNORM_S8_UINT,
                                                   shaderFormat, false, 1));
        EXPECT_EQ(array->GetSliceDepthStencils().GetCount(), 8u);
        EXPECT_EQ(array->GetShaderView() != nullptr, shaderFormat != 0);
        EXPECT_EQ(array->GetDesc().BindFlags, shaderFormat ? 0x48u : 0x40u);
        EXPECT_EQ(array->GetRenderTargetViewDesc().Format, uint32_t(Gpu::FORMAT_D24_UNORM_S8_UINT));
        const D3D11::DepthStencil* slice = *array->GetSliceDepthStencils().At(5);
        EXPECT_EQ(slice->GetView()->Desc().Texture2DArray.FirstArraySlice, 5u);
        EXPECT_EQ(slice->GetMemorySize(), 32u * 32 * 4);
        ASSERT_NE(array->GetDepthStencil(), nullptr);
        EXPECT_EQ(ListenerCount(), 0u);
        array->Release();
    }
}

TEST_F(TextureArrayTest, UAVArraysHaveNoTargets)
{
    auto* array = new TextureArray();
    ASSERT_TRUE(array->CreateRenderTargetArray(16, 16, 4, 1, Gpu::FORMAT_R16_TYPELESS, Gpu::FORMAT_R16_FLOAT, false, true,
                                               0, 0));
    ASSERT_NE(array->GetUAV(), nullptr);
    EXPECT_EQ(array->GetUAV()->Desc().Format, uint32_t(Gpu::FORMAT_R16_UINT));
    EXPECT_EQ(array->GetRenderTarget(), nullptr);
    EXPECT_EQ(array->GetSliceRenderTargets().GetCount(), 0u);
    EXPECT_TRUE(array->ClearUAV(3));
    array->Release();
    EXPECT_EQ(TextureArray::ChooseUAVFormat(Gpu::FORMAT_R8G8B8A8_TYPELESS), uint32_t(Gpu::FORMAT_R32_UINT));
    EXPECT_EQ(TextureArray::ChooseUAVFormat(Gpu::FORMAT_R32_TYPELESS), uint32_t(Gpu::FORMAT_R32_UINT));
    EXPECT_EQ(TextureArray::ChooseUAVFormat(Gpu::FORMAT_R16G16B16A16_TYPELESS), uint32_t(Gpu::FORMAT_R32G32_UINT));

    auto* plain = new TextureArray();
    ASSERT_TRUE(plain->CreateRenderTargetArray(4, 4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0, false, false, 0, 0));
    EXPECT_FALSE(plain->ClearUAV(3));
    LogCapture cap;
    EXPECT_FALSE(plain->CreateCubeMap(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, nullptr, 0));
    EXPECT_TRUE(cap.Contains("texture allready created"));
    plain->Release();
}

TEST_F(TextureArrayTest, PerSliceDataFillsLevelZeroOfEachSlice)
{
    // Exactly one level of data per slice of a three-level array: lower levels start zeroed.
    std::vector<uint8_t> slice0(4 * 4 * 4, 0x11);
    std::vector<uint8_t> slice1(4 * 4 * 4, 0x22);
    const void* slices[2] = {slice0.data(), slice1.data()};
    Gpu::Texture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.MipLevels = 3;
    desc.ArraySize = 2;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    auto* array = new TextureArray();
    ASSERT_TRUE(array->CreateFromDescPerSlice(desc, slices, 16, 0));
    EXPECT_EQ(ReadSubresource(array->GetTexture2D(), Gpu::CalcSubresource(0, 0, 3)), slice0);
    EXPECT_EQ(ReadSubresource(array->GetTexture2D(), Gpu::CalcSubresource(0, 1, 3)), slice1);
    EXPECT_EQ(ReadSubresource(array->GetTexture2D(), Gpu::CalcSubresource(1, 1, 3)), std::vector<uint8_t>(16, 0));
    array->Release();
}

// A cube made from one texel shows it in every direction.
TEST_F(TextureArrayTest, OneTexelCubeShowsOnEveryFace)
{
    const uint8_t texel[4] = {10, 200, 30, 255};
    auto* cube = new TextureArray();
    ASSERT_TRUE(cube->CreateCubeMap(1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, texel, 0));
    EXPECT_EQ(cube->GetDesc().Usage, uint32_t(Gpu::USAGE_IMMUTABLE));
    EXPECT_EQ(cube->GetShaderViewDesc().ViewDimension, uint32_t(Gpu::SRV_DIMENSION_TEXTURECUBE));

    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(6, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(binding = 0) uniform samplerCube ps_tex0_Cube;
layout(location = 0) out vec4 ps_SV_Target0;
void main()
{
    const vec3 directions[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0),
                                       vec3(0, 0, 1), vec3(0, 0, -1));
    ps_SV_Target0 = textureLod(ps_tex0_Cube, directions[int(gl_FragCoord.x)], 0.0);
}
)");
    ps.textures.push_back({0, 0, -1, Fx::ResourceDimension::TextureCube, Fx::ComponentType::Float32, false,
                           "ps_tex0_Cube"});
    ASSERT_TRUE(m_device->PushRenderTargets(&target, 1, nullptr, false));
    Gpu::ShaderResourceView* view = cube->GetShaderView();
    Ctx()->PSSetShaderResources(0, 1, &view);
    DrawTriangles(FullQuad(), {0, 0, 0, 0}, MakeShader(ps));
    ASSERT_TRUE(m_device->PopRenderTargets());
    const std::vector<uint8_t> pixels = ReadSubresource(target->GetTexture()->GetTexture2D(), 0);
    for (uint32_t face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        EXPECT_EQ(PixelAt(pixels, 6, face, 0), (std::array<uint8_t, 4>{10, 200, 30, 255}));
    }
    Ctx()->ClearState();
    target->Release();
    cube->Release();
}

// A draw through the target of face 3 of a cube array lands in that slice only; a draw
// through the target of mip 2 of a mip-target texture lands in that level only.
TEST_F(TextureArrayTest, DrawsThroughSliceAndLevelTargetsLandThereOnly)
{
    auto* array = new TextureArray();
    ASSERT_TRUE(array->CreateRenderTargetArray(8, 8, 12, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0, true, false, 0, 0));
    const float black[4] = {0, 0, 0, 0};
    Ctx()->ClearRenderTargetView(array->GetRenderTargetView(), black);
    D3D11::RenderTarget* face3 = *array->GetSliceRenderTargets().At(3);
    ASSERT_TRUE(m_device->PushRenderTargets(&face3, 1, nullptr, false));
    DrawTriangles(FullQuad(), {0, 1, 0, 1});
    ASSERT_TRUE(m_device->PopRenderTargets());
    for (uint32_t slice : {2u, 3u, 4u, 9u}) {
        SCOPED_TRACE(slice);
        const auto pixels = ReadSubresource(array->GetTexture2D(), slice);
        EXPECT_EQ(PixelAt(pixels, 8, 4, 4)[1], slice == 3 ? 255 : 0);
    }

    auto* texture = new D3D11::Texture();
    ASSERT_TRUE(texture->CreateWithMipRenderTargets(32, 32, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
    for (uint32_t level = 0; level < 4; ++level)
        (*texture->GetLevelRenderTargets().At(level))->Clear(0);
    D3D11::RenderTarget* mip2 = *texture->GetLevelRenderTargets().At(2);
    ASSERT_TRUE(m_device->PushRenderTargets(&mip2, 1, nullptr, false));
    EXPECT_EQ(m_device->GetRenderTargetStack().GetViewport().Width, 8.0f);
    DrawTriangles(FullQuad(), {1, 0, 0, 1});
    ASSERT_TRUE(m_device->PopRenderTargets());
    for (uint32_t level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        const uint32_t size = 32 >> level;
        const auto pixels = ReadSubresource(texture->GetTexture2D(), level);
        EXPECT_EQ(PixelAt(pixels, size, size - 1, size - 1)[0], level == 2 ? 255 : 0);
    }
    Ctx()->ClearState();
    texture->Release();
    array->Release();
}

} // namespace Orvane::Test
