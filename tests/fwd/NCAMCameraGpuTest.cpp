// The hardware tracking camera's lens pass on the GPU: the Stype model with no distortion
// copies the rendered picture into a new layer target; without a tracking system, or with a
// custom effect lacking the technique, the layer keeps its picture.
#include "Core/System/CameraTrackingManagers.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/BaseGeometry.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/NCAMCameraNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace NCAMCameraGpuTests {

using namespace Orvane;

constexpr int32_t kSize = 64;

class NCAMLensPassTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        // A picture whose texels all differ: red along x, green along y.
        m_pattern.resize(static_cast<size_t>(kSize) * kSize * 4);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                uint8_t* p = &m_pattern[(static_cast<size_t>(y) * kSize + x) * 4];
                p[0] = static_cast<uint8_t>(x * 4);
                p[1] = static_cast<uint8_t>(y * 4);
                p[2] = 77;
                p[3] = 255;
            }
        m_layer.m_compositionBuffer = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        ASSERT_NE(m_layer.m_compositionBuffer, nullptr);
        D3D11::RenderDevice::CurrentContext()->UpdateSubresource(
            m_layer.m_compositionBuffer->GetTexture()->GetTexture2D(), 0, nullptr, m_pattern.data(), kSize * 4, 0);
        m_manager->AddUsedRenderLayer(&m_layer);
        m_context.m_currentRenderLayer = &m_layer;
        m_camera = std::make_unique<Fwd::NCAMCameraNode>();
    }
    void TearDown() override
    {
        Core::StypeManager::SetManager(nullptr);
        // The manager's lists let go of the camera's job, and the context of the shared
        // triangle, before the camera goes.
        m_manager->BeginFrame();
        m_device->GetDeviceContext()->ClearState();
        m_camera.reset();
        m_layer.ReleaseTargets();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }
    Core::StypeManager::StypeInstance& InstallStype()
    {
        Core::StypeManager::SetManager(&m_stype);
        Core::StypeManager::StypeInstance& instance = m_stype.AddInstance();
        instance.m_valid = 1;
        instance.m_projectionAreaWidth = 2.0f;
        instance.m_fieldOfViewX = 50.0f;
        return instance;
    }
    std::vector<uint8_t> Picture() const
    {
        return ReadBack(m_layer.m_compositionBuffer->GetTexture()->GetTexture2D());
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer m_layer;
    Core::StypeManager m_stype;
    std::vector<uint8_t> m_pattern;
    std::unique_ptr<Fwd::NCAMCameraNode> m_camera;
};

TEST_F(NCAMLensPassTest, StypeWithoutDistortionOrShiftCopiesThePicture)
{
    InstallStype();
    Fwd::NCAMCameraNode& camera = *m_camera;
    ASSERT_NE(camera.GetEffect(), nullptr);
    D3D11::RenderTarget* before = m_layer.m_compositionBuffer;
    camera.ComposeViews(m_context, m_manager);
    ASSERT_NE(m_layer.m_compositionBuffer, before) << "the layer holds the new target";
    EXPECT_EQ(m_layer.m_compositionBuffer->GetWidth(), static_cast<uint32_t>(kSize));
    const std::vector<uint8_t> picture = Picture();
    ASSERT_EQ(picture.size(), m_pattern.size());
    int worst = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<int>(picture[i]) - static_cast<int>(m_pattern[i])));
    EXPECT_LE(worst, 1);
}

TEST_F(NCAMLensPassTest, TheLayerKeepsItsPictureWithoutASystemOrAnUnusableSource)
{
    Fwd::NCAMCameraNode& camera = *m_camera;
    D3D11::RenderTarget* before = m_layer.m_compositionBuffer;
    camera.ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer.m_compositionBuffer, before) << "no tracking system";

    Core::StypeManager::StypeInstance& stype = InstallStype();
    camera.m_useDistortData = 0;
    camera.ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer.m_compositionBuffer, before) << "lens pass off";

    camera.m_useDistortData = 1;
    stype.m_projectionAreaWidth = 0.0f;
    Orvane::Test::LogCapture log;
    camera.ComposeViews(m_context, m_manager);
    camera.ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer.m_compositionBuffer, before) << "zero projection area";
    EXPECT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(Picture(), m_pattern);
}

TEST_F(NCAMLensPassTest, ACustomEffectWithoutTheTechniqueLeavesTheLayerAndLogsOnce)
{
    static const char* const kOther = R"(
float4 OtherVS(float3 position : POSITION) : SV_Position { return float4(position, 1.0); }
float4 OtherPS() : SV_Target { return float4(1.0, 0.0, 0.0, 1.0); }
technique11 Other { pass P0 { SetVertexShader(CompileShader(vs_5_0, OtherVS())); SetPixelShader(CompileShader(ps_5_0, OtherPS())); } }
)";
    auto* custom = new Fwd::BaseShader();
    ASSERT_TRUE(custom->CreateFromSource("other.fx", kOther, std::strlen(kOther), nullptr, nullptr, 0))
        << custom->GetErrorText();
    InstallStype();
    Fwd::NCAMCameraNode& camera = *m_camera;
    camera.m_effectInUse = custom;
    D3D11::RenderTarget* before = m_layer.m_compositionBuffer;
    Orvane::Test::LogCapture log;
    camera.ComposeViews(m_context, m_manager);
    camera.ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer.m_compositionBuffer, before);
    EXPECT_EQ(Picture(), m_pattern);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].text.find("DistortStype"), std::string::npos);
    custom->Release();
}

TEST_F(NCAMLensPassTest, TheCompositeIsQueuedAfterTheGBufferElseTheColourPassForTheActiveCamera)
{
    Fwd::NCAMCameraNode& camera = *m_camera;
    auto queued = [&](int32_t passId) {
        Fwd::RenderPass* pass = m_manager->FindRenderPass(passId);
        return pass && pass->m_postJobs.GetCount() == 1 && *pass->m_postJobs.At(0) == camera.m_preRenderJob;
    };
    m_manager->GetRenderPass(Fwd::RenderPass::kForwardColour);
    camera.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kForwardColour)->m_postJobs.GetCount(), 0u)
        << "not the context's camera";

    m_context.m_cameraNode = &camera;
    camera.Submit(m_context, *m_manager);
    EXPECT_TRUE(queued(Fwd::RenderPass::kForwardColour));
    EXPECT_EQ(camera.m_preRenderJob->GetPriority(), 50000);
    // Without a tracking system the job draws nothing into the layer.
    Fwd::RunRenderJobs(m_manager->FindRenderPass(Fwd::RenderPass::kForwardColour)->m_postJobs, m_context, *m_manager);
    EXPECT_EQ(Picture(), m_pattern);

    m_manager->BeginFrame();
    m_manager->GetRenderPass(Fwd::RenderPass::kForwardColour);
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    camera.Submit(m_context, *m_manager);
    EXPECT_TRUE(queued(Fwd::RenderPass::kDeferredGBuffer));
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kForwardColour)->m_postJobs.GetCount(), 0u);

    m_manager->BeginFrame();
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    camera.m_enabled = 0;
    camera.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_postJobs.GetCount(), 0u) << "disabled";
}

// "CompositeColourWithDepth": the colour image with red and blue exchanged, and the camera's
// metric depth d (here 1 + the row) written as (d P22 + P32) / (d P23 + P33).
TEST_F(NCAMLensPassTest, TheDepthCompositeWritesTheProjectedCameraDepth)
{
    Fwd::NCAMCameraNode& camera = *m_camera;
    Scenegraph::Envelope* buffer[64] = {};
    Scenegraph::EnvelopeList list(buffer, 64);
    camera.GetEnvelopes(list);
    for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
        list.At(i)->Evaluate(0.0f);
    camera.ComputeTransform(m_context, nullptr);
    camera.BuildProjection(1.0f);
    Fwd::BaseShader* effect = camera.GetEffect();
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(camera.m_triangle, nullptr);

    std::vector<uint8_t> bgra(static_cast<size_t>(kSize) * kSize * 4);
    std::vector<float> metres(static_cast<size_t>(kSize) * kSize);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            const size_t i = static_cast<size_t>(y) * kSize + x;
            bgra[i * 4 + 0] = 10;
            bgra[i * 4 + 1] = 20;
            bgra[i * 4 + 2] = 30;
            bgra[i * 4 + 3] = 200;
            metres[i] = 1.0f + static_cast<float>(y);
        }
    auto* colourImage = new D3D11::Texture();
    ASSERT_TRUE(colourImage->Create(kSize, kSize, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, bgra.data(), kSize * 4, 0,
                                    false, 0));
    auto* depthImage = new D3D11::Texture();
    ASSERT_TRUE(depthImage->Create(kSize, kSize, 1, Gpu::FORMAT_R32_FLOAT, false, metres.data(), kSize * 4, 0, false,
                                   0));
    D3D11::DepthStencil* depth = Cache()->LockDepthStencil(kSize, kSize, Gpu::FORMAT_D32_FLOAT, 1);
    ASSERT_NE(depth, nullptr);
    m_device->GetDeviceContext()->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH, 1.0f, 0);

    effect->GetParameterBySemantic("RENDEREDIMAGE")->SetTexture(colourImage);
    effect->GetParameterBySemantic("DEPTHIMAGE")->SetTexture(depthImage);
    // The draw applies the context's standard semantics, "PROJECTION" among them: the
    // context carries the camera's projection as a frame does.
    m_context.m_projection = camera.m_projection;
    effect->SetBySemantic("PROJECTION", camera.m_projection);
    D3D11::RenderTarget* targets[1] = {m_layer.m_compositionBuffer};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, depth, false));
    ASSERT_TRUE(effect->SelectTechnique(effect->GetTechniqueByName("CompositeColourWithDepth")));
    camera.m_triangle->Draw(m_context, *effect);
    m_device->PopRenderTargets();

    const std::vector<uint8_t> picture = Picture();
    EXPECT_EQ(std::vector<uint8_t>(picture.begin(), picture.begin() + 4), (std::vector<uint8_t>{30, 20, 10, 200}));
    const std::vector<float> written = ReadFloats(depth->GetTexture()->GetTexture2D());
    ASSERT_EQ(written.size(), metres.size());
    const Core::Matrix4& p = camera.m_projection;
    for (int32_t y = 0; y < kSize; y += 7) {
        const float d = 1.0f + static_cast<float>(y);
        const float expected = (d * p.m[2][2] + p.m[3][2]) / (d * p.m[2][3] + p.m[3][3]);
        EXPECT_NEAR(written[static_cast<size_t>(y) * kSize + 5], expected, 1e-5f) << "row " << y;
    }
    Cache()->UnlockDepthStencil(depth);
    colourImage->Release();
    depthImage->Release();
}

} // namespace NCAMCameraGpuTests
