// The renderer's render device: the compressed read-back texture, block-compressed frames
// read back packed, the VR user interface and the object uber-shader's variant list.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/Benchmark.h"
#include "fwd/DXTCompressionPostProcess.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderDevice.h"
#include "fwd/RenderReadbackHandler.h"
#include "fwd/Shader.h"
#include "Core/System/BaseVRUserInterface.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Orvane;

namespace {

class FwdRenderDeviceTest : public Orvane::Test::FwdGpuTest {
protected:
    std::unique_ptr<D3D11::RenderDevice> NewDevice() const override { return std::make_unique<Fwd::RenderDevice>(); }

    Fwd::RenderDevice& Device() { return static_cast<Fwd::RenderDevice&>(*m_device); }
};

} // namespace

TEST_F(FwdRenderDeviceTest, EnablingReadbackMakesABlockAlignedCompressedTextureAndReplacesTheOldOne)
{
    Fwd::RenderDevice& device = Device();
    EXPECT_EQ(device.GetCompressedReadbackTexture(), nullptr);
    device.EnableReadback(1918, 1078);
    D3D11::Texture* first = device.GetCompressedReadbackTexture();
    ASSERT_NE(first, nullptr);
    const Gpu::Texture2DDesc& desc = first->GetDesc();
    EXPECT_EQ(desc.Width, 1920u);
    EXPECT_EQ(desc.Height, 1080u);
    EXPECT_EQ(desc.Format, 71u);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(desc.Usage, 3u);
    EXPECT_EQ(desc.BindFlags, 0u);
    EXPECT_EQ(desc.CPUAccessFlags, 0x30000u);

    first->AddRef();
    device.EnableReadback(64, 64);
    EXPECT_EQ(first->GetRefCount(), 1u); // the device gave its reference back
    first->Release();
    ASSERT_NE(device.GetCompressedReadbackTexture(), nullptr);
    EXPECT_EQ(device.GetCompressedReadbackTexture()->GetDesc().Width, 64u);

    device.DisableReadback();
    EXPECT_EQ(device.GetCompressedReadbackTexture(), nullptr);
    EXPECT_TRUE(device.GetReadbackBuffer().empty());
}

TEST_F(FwdRenderDeviceTest, CompressedReadbackNeedsReadbackEnabled)
{
    Fwd::RenderDevice& device = Device();
    EXPECT_EQ(device.GetBlockCompressor(), nullptr);
    EXPECT_FALSE(device.ReadbackFrameCompressed(false));
    EXPECT_NE(device.GetBlockCompressor(), nullptr);
    EXPECT_EQ(device.GetCompressedReadbackTexture(), nullptr);
    EXPECT_TRUE(device.GetReadbackBuffer().empty());
}

TEST_F(FwdRenderDeviceTest, AFrameOfOneColourReadsBackAsPackedBlocksOfThatColour)
{
    constexpr uint32_t kSize = 64; // the mapped pitch of its blocks is padded past 128 bytes
    Fwd::RenderDevice& device = Device();
    device.EnableReadback(kSize, kSize);
    ASSERT_NE(device.GetCompressedReadbackTexture(), nullptr);
    // R 0x40, G 0x80, B 0xC0 (0xAARRGGBB), exact in 5:6:5.
    const uint32_t colour = 0xFF4282C5u;
    for (D3D11::RenderTarget* target : {device.GetOutputTarget(), device.GetPresentTarget()})
        if (target)
            target->Clear(colour);
    ASSERT_TRUE(device.ReadbackFrameCompressed(false));

    // 16 block rows of 16 blocks, 8 bytes each, packed at the start of the CPU buffer.
    std::vector<uint8_t> blocks(device.GetReadbackBuffer().begin(),
                                device.GetReadbackBuffer().begin() + (kSize / 4) * (kSize / 4) * 8);
    TexImg::Image image;
    image.width = kSize;
    image.height = kSize;
    image.format = 71;
    image.rowPitch = (kSize / 4) * 8;
    image.slicePitch = blocks.size();
    image.pixels = blocks.data();
    TexImg::ScratchImage decoded;
    ASSERT_EQ(TexImg::Decompress(image, 28, decoded), TexImg::Result::Ok);
    const TexImg::Image* rgba = decoded.GetImage(0, 0, 0);
    ASSERT_NE(rgba, nullptr);
    const int expected[4] = {0x42, 0x82, 0xC5, 0xFF};
    uint32_t mismatches = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            for (int c = 0; c < 4; ++c)
                mismatches += std::abs(rgba->pixels[y * rgba->rowPitch + x * 4 + c] - expected[c]) > 4;
    EXPECT_EQ(mismatches, 0u);
    device.DisableReadback();
}

TEST_F(FwdRenderDeviceTest, VRUserInterfaceIsCreatedOnceAndTheReadbackHandlerIsTheRenderers)
{
    Fwd::RenderDevice& device = Device();
    EXPECT_EQ(device.GetVRUserInterface(), nullptr);
    device.CreateVRUserInterface();
    Core::BaseVRUserInterface* first = device.GetVRUserInterface();
    ASSERT_NE(first, nullptr);
    device.CreateVRUserInterface();
    EXPECT_EQ(device.GetVRUserInterface(), first);
    EXPECT_EQ(first->GetRootNode(), nullptr);
    Core::BaseRenderReadbackHandler* handler = device.CreateReadbackHandler();
    EXPECT_NE(dynamic_cast<Fwd::RenderReadbackHandler*>(handler), nullptr);
    delete handler;
    // The benchmark is the renderer's, owned by the caller.
    std::unique_ptr<Core::Benchmark> benchmark(device.CreateBenchmark());
    EXPECT_NE(dynamic_cast<Fwd::Benchmark*>(benchmark.get()), nullptr);
}

TEST_F(FwdRenderDeviceTest, VariantListOfTheObjectUberShader)
{
    Fwd::RenderDevice& device = Device();
    Fwd::Shader* shader = device.GetObjectUberShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetUseCache(), 1u);
    EXPECT_EQ(device.GetShaderVariantList(), "version_001 ");
    {
        Orvane::Test::LogCapture log;
        device.PrecompileShaderVariants("version_001 0_0 ");
        EXPECT_TRUE(log.Contains("Precompiled 1 shaders."));
    }
    EXPECT_EQ(device.GetShaderVariantList(), "version_001 0_0 ");
    device.ReleaseShaderVariants();
    EXPECT_EQ(shader->GetVariantCount(), 0u);
    EXPECT_EQ(device.GetShaderVariantList(), "version_001 ");
}

TEST_F(FwdRenderDeviceTest, BlockCompressorWritesBC3AndBC4ByTheMappedPitch)
{
    constexpr uint32_t kSize = 8;
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        pixels[i * 4 + 0] = 200;
        pixels[i * 4 + 1] = 100;
        pixels[i * 4 + 2] = 50;
        pixels[i * 4 + 3] = 128;
    }
    auto* source = new D3D11::Texture();
    ASSERT_TRUE(source->Create(kSize, kSize, 1, 28, false, pixels.data(), kSize * 4, 0, false, 0));
    Fwd::DXTCompressionPostProcess compressor;
    Fwd::RenderContext context;
    const struct {
        uint32_t format;
        uint32_t decodedFormat;
        uint32_t channels;
        int expected[4];
    } cases[] = {{77, 28, 4, {200, 100, 50, 128}}, {80, 61, 1, {200, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        auto* destination = new D3D11::Texture();
        ASSERT_TRUE(destination->CreateStaging(kSize, kSize, c.format));
        const bool done = c.format == 77 ? compressor.CompressDXT5(destination, source, context)
                                         : compressor.CompressBC4(destination, source, context);
        ASSERT_TRUE(done);
        Gpu::MappedSubresource mapped;
        ASSERT_TRUE(destination->LockRead(0, mapped, true));
        const size_t rowBytes = (kSize / 4) * (c.format == 77 ? 16 : 8);
        std::vector<uint8_t> blocks;
        for (uint32_t row = 0; row < kSize / 4; ++row) {
            const auto* at = static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch;
            blocks.insert(blocks.end(), at, at + rowBytes);
        }
        destination->Unlock(0);
        destination->Release();
        TexImg::Image image;
        image.width = kSize;
        image.height = kSize;
        image.format = c.format;
        image.rowPitch = rowBytes;
        image.slicePitch = blocks.size();
        image.pixels = blocks.data();
        TexImg::ScratchImage decoded;
        ASSERT_EQ(TexImg::Decompress(image, c.decodedFormat, decoded), TexImg::Result::Ok);
        const TexImg::Image* out = decoded.GetImage(0, 0, 0);
        ASSERT_NE(out, nullptr);
        for (uint32_t ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR(out->pixels[out->rowPitch * 5 + 3 * c.channels + ch], c.expected[ch], 6) << "channel " << ch;
    }
    EXPECT_FALSE(compressor.CompressHapQ(nullptr, source, context));
    EXPECT_FALSE(compressor.CompressDXT1(nullptr, source, context, false));
    source->Release();
}
