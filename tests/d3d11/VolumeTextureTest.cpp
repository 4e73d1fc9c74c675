#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "platform/gpu/View.h"

#include <vector>

namespace Orvane::Test {

using D3D11::VolumeTexture;

using VolumeTextureTest = D3D11Test;

TEST_F(VolumeTextureTest, CreateChoosesUsage)
{
    std::vector<uint8_t> data(8 * 8 * 8 * 2, 0);
    const struct {
        bool data;
        bool uav;
        uint32_t usage;
        uint32_t bind;
        uint32_t cpu;
    } cases[] = {
        {true, false, Gpu::USAGE_DEFAULT, 0x8, 0},
        {false, false, Gpu::USAGE_DYNAMIC, 0x8, 0x10000},
        {true, true, Gpu::USAGE_DEFAULT, 0x88, 0},
        {false, true, Gpu::USAGE_DEFAULT, 0x88, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data * 2 + c.uav);
        auto* volume = new VolumeTexture();
        ASSERT_TRUE(volume->Create(8, 8, 8, 1, Gpu::FORMAT_R16_FLOAT, c.data ? data.data() : nullptr, 16, 0, c.uav));
        EXPECT_EQ(volume->GetDesc().Usage, c.usage);
        EXPECT_EQ(volume->GetDesc().BindFlags, c.bind);
        EXPECT_EQ(volume->GetDesc().CPUAccessFlags, c.cpu);
        EXPECT_EQ(volume->GetTextureType(), 2);
        EXPECT_EQ(volume->GetMemorySize(), 8u * 8 * 8 * 2);
        EXPECT_EQ(ListenerCount(), 0u) << "volumes never register";
        volume->Release();
    }
}

TEST_F(VolumeTextureTest, LevelUAVsCoverEveryLevelAndNeverLoseOne)
{
    const struct {
        uint32_t depth;
        uint32_t levels;
        std::vector<uint32_t> slices;
    } cases[] = {
        {64, 4, {64, 32, 16, 8}},
        {2, 4, {2, 1, 1, 1}}, // a shallow volume keeps one slice per level
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        auto* volume = new VolumeTexture();
        LogCapture cap;
        ASSERT_TRUE(volume->Create(64, 64, c.depth, c.levels, Gpu::FORMAT_R32_FLOAT, nullptr, 0, 0, true));
        EXPECT_TRUE(cap.Records().empty());
        ASSERT_EQ(volume->GetLevelUAVs().GetCount(), c.levels);
        for (uint32_t i = 0; i < c.levels; ++i) {
            const Gpu::UnorderedAccessViewDesc& desc = (*volume->GetLevelUAVs().At(i))->Desc();
            EXPECT_EQ(desc.Texture3D.MipSlice, i);
            EXPECT_EQ(desc.Texture3D.WSize, c.slices[i]);
        }
        EXPECT_EQ(volume->GetLevelShaderViews().GetCount(), c.levels);
        volume->Release();
    }
}

TEST_F(VolumeTextureTest, TypelessVolumesGetUnsignedUAVs)
{
    const struct {
        uint32_t format;
        uint32_t viewFormat;
        uint32_t uavFormat;
    } cases[] = {
        {Gpu::FORMAT_R8G8B8A8_TYPELESS, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R32_UINT},
        {Gpu::FORMAT_R16G16B16A16_TYPELESS, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R32G32_UINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(VolumeTexture::ChooseUAVFormat(c.format), c.uavFormat);
        auto* volume = new VolumeTexture();
        ASSERT_TRUE(volume->Create(8, 8, 8, 1, c.format, nullptr, 0, c.viewFormat, true));
        ASSERT_NE(volume->GetUAV(), nullptr);
        EXPECT_EQ(volume->GetUAV()->Desc().Format, c.uavFormat);
        volume->Release();
    }
    EXPECT_EQ(VolumeTexture::ChooseUAVFormat(Gpu::FORMAT_R10G10B10A2_TYPELESS), uint32_t(Gpu::FORMAT_R32_UINT));
    EXPECT_EQ(VolumeTexture::ChooseUAVFormat(Gpu::FORMAT_R16G16_TYPELESS), uint32_t(Gpu::FORMAT_R32_UINT));
    EXPECT_EQ(VolumeTexture::ChooseUAVFormat(Gpu::FORMAT_R32_TYPELESS), uint32_t(Gpu::FORMAT_R32_UINT));
    EXPECT_EQ(VolumeTexture::ChooseUAVFormat(Gpu::FORMAT_R16_FLOAT), uint32_t(Gpu::FORMAT_R16_FLOAT));
}

TEST_F(VolumeTextureTest, ClearsWithoutViewsDoNothingAndRenderTargetsClearAsColour)
{
    auto* plain = new VolumeTexture();
    ASSERT_TRUE(plain->Create(4, 4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, nullptr, 0, 0, false));
    LogCapture cap;
    plain->ClearUAV(0xFFFFFFFFu); // neither UAV nor render target: nothing
    plain->ClearFloat(1.0f);
    EXPECT_TRUE(cap.Records().empty());
    plain->Release();

    auto* target = new VolumeTexture();
    ASSERT_TRUE(target->CreateWithRenderTargets(4, 4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
    target->ClearUAV(0xFF000000u);
    std::vector<uint8_t> pixels = ReadSubresource(target->GetTexture3D(), 0);
    ASSERT_EQ(pixels.size(), 4u * 4 * 2 * 4);
    EXPECT_EQ(PixelAt(pixels, 4, 1, 1), (std::array<uint8_t, 4>{0, 0, 0, 255})) << "opaque black";
    target->ClearFloat(1.0f);
    pixels = ReadSubresource(target->GetTexture3D(), 0);
    EXPECT_EQ(PixelAt(pixels, 4, 1, 5), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    target->Release();
}

TEST_F(VolumeTextureTest, RenderTargetsPerLevelAndDataForLevelZeroOnly)
{
    auto* volume = new VolumeTexture();
    ASSERT_TRUE(volume->CreateWithRenderTargets(16, 16, 8, 3, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
    ASSERT_NE(volume->GetRenderTarget(), nullptr);
    EXPECT_EQ(volume->GetRenderTarget()->GetTexture(), nullptr);
    ASSERT_EQ(volume->GetLevelRenderTargets().GetCount(), 3u);
    EXPECT_EQ((*volume->GetLevelRenderTargets().At(2))->GetViewDesc().Texture3D.MipSlice, 2u);
    EXPECT_EQ(ListenerCount(), 0u);
    volume->Release();

    // Exactly level 0's bytes for a three-level volume: the lower levels start zeroed.
    std::vector<uint8_t> level0(4 * 4 * 4 * 4, 0x5A);
    auto* filled = new VolumeTexture();
    ASSERT_TRUE(filled->Create(4, 4, 4, 3, Gpu::FORMAT_R8G8B8A8_UNORM, level0.data(), 16, 0, false));
    EXPECT_EQ(ReadSubresource(filled->GetTexture3D(), 0), level0);
    EXPECT_EQ(ReadSubresource(filled->GetTexture3D(), 1), std::vector<uint8_t>(2 * 2 * 2 * 4, 0));
    filled->Release();
}

TEST_F(VolumeTextureTest, StagingVolumeLocksForReading)
{
    auto* staging = new VolumeTexture();
    ASSERT_TRUE(staging->CreateStaging(4, 4, 2, Gpu::FORMAT_R8G8B8A8_UNORM));
    EXPECT_EQ(staging->GetShaderView(), nullptr);
    Gpu::MappedSubresource mapping;
    ASSERT_TRUE(staging->Lock(mapping));
    EXPECT_NE(mapping.pData, nullptr);
    EXPECT_GE(mapping.DepthPitch, mapping.RowPitch * 4);
    EXPECT_TRUE(staging->Unlock());
    staging->Release();

    auto* empty = new VolumeTexture();
    LogCapture cap;
    EXPECT_FALSE(empty->Lock(mapping));
    EXPECT_TRUE(cap.Contains("Texture.Lock: invalid texture"));
    empty->Release();
}

// A draw through the volume's render target, routed to slice 2 by a geometry shader, lands
// in that slice only.
TEST_F(VolumeTextureTest, DrawLandsInOneSlice)
{
    auto* volume = new VolumeTexture();
    ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
    volume->ClearFloat(0.0f);
    D3D11::RenderTarget* target = volume->GetRenderTarget();
    ASSERT_TRUE(m_device->PushRenderTargets(&target, 1, nullptr, false));
    Fx::ShaderPayload gs = Payload(Fx::ShaderStage::Geometry, R"(
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main()
{
    for (int v = 0; v < 3; ++v) {
        gl_Position = gl_in[v].gl_Position;
        gl_Layer = 2;
        EmitVertex();
    }
    EndPrimitive();
}
)");
    DrawTriangles(FullQuad(), {1, 0, 0, 1}, nullptr, MakeShader(gs));
    ASSERT_TRUE(m_device->PopRenderTargets());
    const std::vector<uint8_t> pixels = ReadSubresource(volume->GetTexture3D(), 0);
    for (uint32_t slice = 0; slice < 4; ++slice) {
        SCOPED_TRACE(slice);
        EXPECT_EQ(PixelAt(pixels, 8, 3, slice * 8 + 3)[0], slice == 2 ? 255 : 0);
    }
    Ctx()->ClearState();
    volume->Release();
}

} // namespace Orvane::Test
