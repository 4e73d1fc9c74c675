#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/View.h"

#include <cstring>

namespace Orvane::Test {

using D3D11::DepthStencil;
using D3D11::RenderTarget;

using TargetTest = D3D11Test;

TEST_F(TargetTest, ClearUnpacksTheColour)
{
    auto* target = new RenderTarget();
    ASSERT_TRUE(target->Create(4, 4, Gpu::FORMAT_R32G32B32A32_FLOAT, 1));
    target->Clear(0x80FF0000u);
    const std::vector<uint8_t> bytes = ReadSubresource(target->GetTexture()->GetTexture2D(), 0);
    float pixel[4];
    std::memcpy(pixel, bytes.data() + (2 * 4 + 1) * 16, sizeof(pixel));
    EXPECT_FLOAT_EQ(pixel[0], 1.0f);
    EXPECT_FLOAT_EQ(pixel[1], 0.0f);
    EXPECT_FLOAT_EQ(pixel[2], 0.0f);
    EXPECT_NEAR(pixel[3], 0.50196f, 1e-5);
    target->Release();
}

TEST_F(TargetTest, CreateRaisesSizeAndRefusesNoSamples)
{
    auto* target = new RenderTarget();
    {
        LogCapture cap;
        EXPECT_FALSE(target->Create(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 0));
        EXPECT_TRUE(cap.Records().empty());
    }
    EXPECT_EQ(target->GetTexture(), nullptr);
    ASSERT_TRUE(target->Create(0, 0, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    EXPECT_EQ(target->GetWidth(), 1u);
    EXPECT_EQ(target->GetHeight(), 1u);
    EXPECT_EQ(ListenerCount(), 2u) << "the target and its texture";
    LogCapture cap;
    EXPECT_FALSE(target->Create(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].text, "RenderTarget.Create: already created");
    EXPECT_EQ(cap.Records()[0].expression, "false");
    EXPECT_EQ(target->GetWidth(), 1u);
    target->Release();
}

TEST_F(TargetTest, MultisampledTarget)
{
    auto* target = new RenderTarget();
    ASSERT_TRUE(target->Create(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 4));
    EXPECT_EQ(target->GetViewDesc().ViewDimension, Gpu::RTV_DIMENSION_TEXTURE2DMS);
    EXPECT_EQ(target->GetTexture()->GetShaderView(), nullptr);
    EXPECT_NE(target->GetTexture()->GetShaderViewMS(), nullptr);
    EXPECT_EQ(target->GetMemorySize(), 0u);
    target->Release();
}

TEST_F(TargetTest, CreateFromTextureAndViewsKeepReferencesStraight)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 4;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture2D* gpuTexture = nullptr;
    ASSERT_EQ(Dev()->CreateTexture2D(desc, nullptr, 0, &gpuTexture), Gpu::S_OK);
    gpuTexture->AddRef(); // handed to the target
    auto* fromTexture = new RenderTarget();
    ASSERT_TRUE(fromTexture->CreateFromTexture(gpuTexture));
    EXPECT_EQ(fromTexture->GetWidth(), 8u);
    EXPECT_EQ(fromTexture->GetViewDesc().ViewDimension, Gpu::RTV_DIMENSION_TEXTURE2D);

    Gpu::RenderTargetView* view = nullptr;
    ASSERT_EQ(Dev()->CreateRenderTargetView(gpuTexture, nullptr, &view), Gpu::S_OK);
    auto* fromView = new RenderTarget();
    ASSERT_TRUE(fromView->CreateFromView(view, desc));
    EXPECT_EQ(fromView->GetView(), view);
    ASSERT_NE(fromView->GetTexture(), nullptr);
    EXPECT_EQ(fromView->GetTexture()->GetTexture2D(), gpuTexture);
    EXPECT_EQ(view->Release(), 1u) << "the target added its own reference to the view";
    fromView->Release();
    fromTexture->Release();
    EXPECT_EQ(gpuTexture->Release(), 0u);

    Gpu::Texture3DDesc volumeDesc;
    volumeDesc.Width = 4;
    volumeDesc.Height = 4;
    volumeDesc.Depth = 2;
    volumeDesc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    volumeDesc.BindFlags = Gpu::BIND_RENDER_TARGET;
    Gpu::Texture3D* volume = nullptr;
    ASSERT_EQ(Dev()->CreateTexture3D(volumeDesc, nullptr, 0, &volume), Gpu::S_OK);
    Own(volume);
    Gpu::RenderTargetView* volumeView = nullptr;
    ASSERT_EQ(Dev()->CreateRenderTargetView(volume, nullptr, &volumeView), Gpu::S_OK);
    Own(volumeView);
    auto* fromVolume = new RenderTarget();
    ASSERT_TRUE(fromVolume->CreateFromVolumeView(volumeView, volumeDesc));
    EXPECT_EQ(fromVolume->GetTexture(), nullptr);
    EXPECT_EQ(fromVolume->GetWidth(), 4u);
    fromVolume->Release();
}

TEST_F(TargetTest, DepthFormatsAndViews)
{
    const struct {
        uint32_t depth;
        uint32_t texture;
        uint32_t shaderView;
    } cases[] = {
        {Gpu::FORMAT_D24_UNORM_S8_UINT, Gpu::FORMAT_R24G8_TYPELESS, Gpu::FORMAT_R24_UNORM_X8_TYPELESS},
        {Gpu::FORMAT_D32_FLOAT, Gpu::FORMAT_R32_TYPELESS, Gpu::FORMAT_R32_FLOAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        for (uint32_t samples : {1u, 4u}) {
            SCOPED_TRACE(samples);
            auto* depth = new DepthStencil();
            ASSERT_TRUE(depth->Create(16, 8, c.depth, samples));
            EXPECT_EQ(depth->GetDesc().Format, c.texture);
            EXPECT_EQ(depth->GetViewDesc().Format, c.depth);
            EXPECT_EQ(depth->GetTexture()->GetViewFormat(), c.shaderView);
            const uint32_t dimension = samples == 1 ? Gpu::DSV_DIMENSION_TEXTURE2D : Gpu::DSV_DIMENSION_TEXTURE2DMS;
            EXPECT_EQ(depth->GetView()->Desc().ViewDimension, dimension);
            EXPECT_EQ(depth->GetReadOnlyView()->Desc().ViewDimension, dimension);
            EXPECT_EQ(depth->GetReadOnlyView()->Desc().Flags, Gpu::DSV_READ_ONLY_DEPTH);
            EXPECT_EQ(depth->GetTexture()->GetShaderView() != nullptr, samples == 1);
            EXPECT_EQ(depth->GetTexture()->GetShaderViewMS() != nullptr, samples == 4);
            EXPECT_EQ(depth->GetMemorySize(), 0u);
            LogCapture cap;
            EXPECT_FALSE(depth->Create(16, 8, c.depth, samples));
            EXPECT_TRUE(cap.Contains("DepthStencil.Create: already created"));
            depth->Release();
        }
    }
}

// Depth is tested through the read-only view while the same depth texture is sampled.
TEST_F(TargetTest, ReadOnlyDepthIsTestedWhileSampled)
{
    auto* colour = new RenderTarget();
    ASSERT_TRUE(colour->Create(32, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    auto* depth = new DepthStencil();
    ASSERT_TRUE(depth->Create(32, 32, Gpu::FORMAT_D24_UNORM_S8_UINT, 1));

    // Depth 0.5 on the left half.
    ASSERT_TRUE(m_device->PushRenderTargets(&colour, 1, depth, false));
    const float black[4] = {0, 0, 0, 1};
    m_device->GetRenderTargetStack().Clear(black, 1.0f);
    DrawTriangles({{-1, -1, 0.5f, 1}, {-1, 1, 0.5f, 1}, {0, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {0, 1, 0.5f, 1},
                   {0, -1, 0.5f, 1}},
                  {0, 0, 1, 1});
    ASSERT_TRUE(m_device->PopRenderTargets());

    // A quad at 0.75 writes the sampled depth into red where it passes.
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(binding = 0) uniform sampler2D ps_tex0_Depth;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = vec4(texelFetch(ps_tex0_Depth, ivec2(gl_FragCoord.xy), 0).r, 0.0, 0.0, 1.0); }
)");
    ps.textures.push_back({0, 0, -1, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, false,
                           "ps_tex0_Depth"});
    Gpu::Shader* sampleDepth = MakeShader(ps);
    ASSERT_TRUE(m_device->PushRenderTargets(&colour, 1, depth, true));
    Gpu::ShaderResourceView* depthView = depth->GetTexture()->GetShaderView();
    Ctx()->PSSetShaderResources(0, 1, &depthView);
    DrawTriangles(FullQuad(0.75f), {0, 0, 0, 1}, sampleDepth);
    ASSERT_TRUE(m_device->PopRenderTargets());

    const std::vector<uint8_t> image = ReadSubresource(colour->GetTexture()->GetTexture2D(), 0);
    const auto left = PixelAt(image, 32, 4, 16);
    const auto right = PixelAt(image, 32, 28, 16);
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(left[2], 255) << "0.75 fails against the stored 0.5";
    EXPECT_EQ(right[0], 255) << "passes where depth is 1 and reads 1 from the sampled depth";
    Ctx()->ClearState();
    colour->Release();
    depth->Release();
}

} // namespace Orvane::Test
