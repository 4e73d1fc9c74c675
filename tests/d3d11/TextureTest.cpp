#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/View.h"

#include <vector>

namespace Orvane::Test {

using D3D11::Texture;

class TextureTest : public D3D11Test {
protected:
    static Gpu::Texture2DDesc TargetDesc(uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                                         uint32_t samples = 1)
    {
        Gpu::Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.MipLevels = levels;
        desc.Format = format;
        desc.SampleDesc.Count = samples;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET;
        return desc;
    }
};

TEST_F(TextureTest, SampleCountChoosesTheShaderView)
{
    const struct {
        uint32_t samples;
        bool plain;
        bool multisampled;
    } cases[] = {{1, true, false}, {4, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        LogCapture cap;
        auto* texture = new Texture();
        ASSERT_TRUE(texture->CreateFromDesc(TargetDesc(16, 16, 1, Gpu::FORMAT_R8G8B8A8_UNORM, c.samples), nullptr, 0, 0));
        EXPECT_EQ(texture->GetShaderView() != nullptr, c.plain);
        EXPECT_EQ(texture->GetShaderViewMS() != nullptr, c.multisampled);
        EXPECT_EQ(texture->GetViewFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        EXPECT_TRUE(cap.Records().empty());
        EXPECT_EQ(ListenerCount(), 1u);
        texture->Release();
    }
}

TEST_F(TextureTest, OneShaderViewPerLevel)
{
    auto* texture = new Texture();
    ASSERT_TRUE(texture->Create(256, 256, 9, Gpu::FORMAT_R8G8B8A8_UNORM, false, nullptr, 0, 0, false, 0));
    ASSERT_EQ(texture->GetLevelShaderViews().GetCount(), 9u);
    for (uint32_t level = 0; level < 9; ++level) {
        const Gpu::ShaderResourceViewDesc& desc = (*texture->GetLevelShaderViews().At(level))->Desc();
        EXPECT_EQ(desc.Texture2D.MostDetailedMip, level);
        EXPECT_EQ(desc.Texture2D.MipLevels, 1u);
    }
    EXPECT_EQ(std::max(1u, texture->GetDesc().Width >> 8), 1u);
    EXPECT_EQ(texture->GetShaderView()->Desc().Texture2D.MipLevels, 9u);
    texture->Release();

    auto* single = new Texture();
    ASSERT_TRUE(single->Create(16, 16, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, nullptr, 0, 0, false, 0));
    EXPECT_EQ(single->GetLevelShaderViews().GetCount(), 0u);
    single->Release();
}

TEST_F(TextureTest, CreateRequestsGiveUsageAndBinding)
{
    const struct {
        bool dynamic;
        bool uav;
        uint32_t usage;
        uint32_t bind;
        uint32_t cpu;
    } cases[] = {
        {false, false, Gpu::USAGE_DEFAULT, 0x8, 0},
        {true, false, Gpu::USAGE_DYNAMIC, 0x8, 0x10000},
        {true, true, Gpu::USAGE_DEFAULT, 0x88, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dynamic * 2 + c.uav);
        auto* texture = new Texture();
        ASSERT_TRUE(texture->Create(8, 8, 1, Gpu::FORMAT_R32_FLOAT, c.dynamic, nullptr, 0, 0, c.uav, 0));
        EXPECT_EQ(texture->GetDesc().Usage, c.usage);
        EXPECT_EQ(texture->GetDesc().BindFlags, c.bind);
        EXPECT_EQ(texture->GetDesc().CPUAccessFlags, c.cpu);
        EXPECT_EQ(texture->GetUAV() != nullptr, c.uav);
        EXPECT_EQ(texture->ClearUAV(7), c.uav);
        if (c.uav) {
            EXPECT_EQ(texture->GetUAVFormat(), Gpu::FORMAT_R32_FLOAT);
        }
        texture->Release();
    }
}

TEST_F(TextureTest, UAVFormatChoice)
{
    EXPECT_EQ(Texture::ChooseUAVFormat(Gpu::FORMAT_BC1_UNORM, 0), Gpu::FORMAT_R32G32_UINT);
    EXPECT_EQ(Texture::ChooseUAVFormat(Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_BC1_UNORM), Gpu::FORMAT_R32G32_UINT);
    EXPECT_EQ(Texture::ChooseUAVFormat(Gpu::FORMAT_R32_FLOAT, 0), Gpu::FORMAT_R32_FLOAT);
    EXPECT_EQ(Texture::ChooseUAVFormat(Gpu::FORMAT_R32_TYPELESS, Gpu::FORMAT_R32_UINT), Gpu::FORMAT_R32_UINT);
}

TEST_F(TextureTest, MipRenderTargetsHalveEachLevel)
{
    auto* texture = new Texture();
    ASSERT_TRUE(texture->CreateWithMipRenderTargets(100, 60, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
    EXPECT_EQ(texture->GetDesc().MiscFlags & Gpu::RESOURCE_MISC_GENERATE_MIPS, Gpu::RESOURCE_MISC_GENERATE_MIPS);
    const uint32_t sizes[4][2] = {{100, 60}, {50, 30}, {25, 15}, {12, 7}};
    ASSERT_EQ(texture->GetLevelRenderTargets().GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        const D3D11::RenderTarget* target = *texture->GetLevelRenderTargets().At(i);
        EXPECT_EQ(target->GetWidth(), sizes[i][0]);
        EXPECT_EQ(target->GetHeight(), sizes[i][1]);
        EXPECT_EQ(target->GetViewDesc().Texture2D.MipSlice, i);
    }
    EXPECT_EQ(ListenerCount(), 1u) << "level targets and their textures unregister";
    texture->Release();

    auto* single = new Texture();
    ASSERT_TRUE(single->CreateWithMipRenderTargets(16, 16, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
    EXPECT_EQ(single->GetDesc().MiscFlags, 0u);
    EXPECT_EQ(single->GetLevelRenderTargets().GetCount(), 1u);
    single->Release();
}

TEST_F(TextureTest, RemovedDeviceFailsSilently)
{
    Dev()->InjectRemovedReason(Gpu::DXGI_ERROR_DEVICE_REMOVED);
    LogCapture cap;
    auto* texture = new Texture();
    EXPECT_FALSE(texture->CreateFromDesc(TargetDesc(8, 8, 1, Gpu::FORMAT_R8G8B8A8_UNORM), nullptr, 0, 0));
    EXPECT_EQ(texture->GetTexture2D(), nullptr);
    EXPECT_TRUE(cap.Records().empty());
    texture->Release();
}

TEST_F(TextureTest, SecondCreationIsRefused)
{
    auto* texture = new Texture();
    ASSERT_TRUE(texture->Create(8, 8, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, nullptr, 0, 0, false, 0));
    Gpu::Texture2D* first = texture->GetTexture2D();
    LogCapture cap;
    EXPECT_FALSE(texture->CreateStaging(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM));
    EXPECT_FALSE(texture->CreateWithMipRenderTargets(4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].expression, "m_texture == 0");
    EXPECT_EQ(records[0].text, "texture allready created");
    EXPECT_EQ(records[1].text, "texture already created");
    EXPECT_EQ(texture->GetTexture2D(), first);
    texture->Release();
}

TEST_F(TextureTest, LockWithoutWaitOnABusyTextureIsSilent)
{
    auto* source = new Texture();
    ASSERT_TRUE(source->Create(4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, nullptr, 0, 0, false, 0));
    auto* staging = new Texture();
    ASSERT_TRUE(staging->CreateStaging(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM));
    EXPECT_EQ(staging->GetShaderView(), nullptr);
    Ctx()->CopyResource(staging->GetTexture2D(), source->GetTexture2D());
    Gpu::MappedSubresource mapping;
    {
        LogCapture cap;
        EXPECT_FALSE(staging->Lock(0, mapping, false));
        EXPECT_TRUE(cap.Records().empty());
    }
    ASSERT_TRUE(staging->Lock(0, mapping, true));
    EXPECT_NE(mapping.pData, nullptr);
    EXPECT_TRUE(staging->Unlock(0));

    // A DEFAULT texture cannot be mapped: only the waiting call says so.
    LogCapture cap;
    EXPECT_FALSE(source->Lock(0, mapping, true));
    EXPECT_TRUE(cap.Contains("Texture.Lock: lock failed"));
    source->Release();
    staging->Release();
}

TEST_F(TextureTest, MemorySizeCountsSamplesNotLevels)
{
    auto* texture = new Texture();
    Gpu::Texture2DDesc desc = TargetDesc(1920, 1080, 1, Gpu::FORMAT_R16G16B16A16_FLOAT, 4);
    desc.BindFlags = Gpu::BIND_RENDER_TARGET;
    ASSERT_TRUE(texture->CreateFromDesc(desc, nullptr, 0, 0));
    EXPECT_EQ(texture->GetMemorySize(), 1920ull * 1080 * 4 * 8);
    texture->Release();
    auto* mipped = new Texture();
    ASSERT_TRUE(mipped->Create(64, 32, 7, Gpu::FORMAT_R32_FLOAT, false, nullptr, 0, 0, false, 0));
    EXPECT_EQ(mipped->GetMemorySize(), 64ull * 32 * 4);
    mipped->Release();
}

TEST_F(TextureTest, InitialDataFillsLevelZeroOnlyAndTheRestIsZero)
{
    // Exactly one level of data for a three-level texture: nothing past it may be read.
    std::vector<uint8_t> level0(4 * 4 * 4, 0xAB);
    auto* texture = new Texture();
    ASSERT_TRUE(texture->Create(4, 4, 3, Gpu::FORMAT_R8G8B8A8_UNORM, false, level0.data(), 16, 0, false, 0));
    EXPECT_EQ(ReadSubresource(texture->GetTexture2D(), 0), level0);
    EXPECT_EQ(ReadSubresource(texture->GetTexture2D(), 1), std::vector<uint8_t>(2 * 2 * 4, 0));
    EXPECT_EQ(ReadSubresource(texture->GetTexture2D(), 2), std::vector<uint8_t>(4, 0));
    texture->Release();
}

TEST_F(TextureTest, SetTextureAndAttachTakeOverReferences)
{
    Gpu::Texture2DDesc desc = TargetDesc(8, 8, 1, Gpu::FORMAT_R8G8B8A8_UNORM);
    Gpu::Texture2D* gpuTexture = nullptr;
    ASSERT_EQ(Dev()->CreateTexture2D(desc, nullptr, 0, &gpuTexture), Gpu::S_OK);
    gpuTexture->AddRef(); // the reference handed over
    auto* texture = new Texture();
    ASSERT_TRUE(texture->SetTexture(gpuTexture));
    EXPECT_EQ(texture->GetDesc().Width, 8u);
    EXPECT_EQ(texture->GetShaderView(), nullptr);
    texture->Release();
    EXPECT_EQ(gpuTexture->AddRef(), 2u) << "the wrapper gave back exactly the reference it took over";
    gpuTexture->Release();

    Gpu::ShaderResourceView* view = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(gpuTexture, nullptr, &view), Gpu::S_OK);
    gpuTexture->AddRef();
    auto* attached = new Texture();
    ASSERT_TRUE(attached->Create(4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, nullptr, 0, 0, false, 0));
    attached->Attach(gpuTexture, view);
    EXPECT_EQ(attached->GetTexture2D(), gpuTexture);
    EXPECT_EQ(attached->GetShaderView(), view);
    EXPECT_EQ(attached->GetDesc().Width, 8u);
    attached->Attach(nullptr, nullptr);
    EXPECT_EQ(attached->GetTexture2D(), nullptr);
    EXPECT_EQ(attached->GetShaderView(), nullptr);
    EXPECT_EQ(attached->GetMemorySize(), 0u);
    attached->Release();
    EXPECT_EQ(gpuTexture->Release(), 0u) << "the view and the attached reference are released";
}

} // namespace Orvane::Test
