// The material preview: the shared preview scene and its holders, the render of a material
// on the sphere, drawing it aspect-fitted and giving the target back on every sync.
#include "FXBase/Property/Property.h"
#include "FwdNodeTestUtil.h"
#include "d3d11/DrawContext.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/MaterialNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdMaterialNode.h"
#include "fwdfx/FwdTypedMaterialNodes.h"
#include "fwdfx/MaterialPreview.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace MaterialPreviewTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
using FwdFX::Testing::Edit;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kMaterialId = "D0A86B47-E2F1-4714-B740-C088DCFE1AAE";
constexpr const char* kMetallicId = "AEC4848A-A394-4691-B2D3-5CDC9E3B520D";

TEST(MaterialPreviewFit, TheTargetKeepsItsAspectCentredInTheRectangle)
{
    const struct {
        int32_t width, height;
        int32_t rect[4];
        int32_t fitted[4];
    } cases[] = {
        {256, 256, {0, 0, 200, 100}, {50, 0, 150, 100}},  // wide rectangle: sides move in
        {256, 256, {10, 20, 110, 220}, {10, 70, 110, 170}}, // tall rectangle: top and bottom
        {256, 128, {0, 0, 100, 100}, {0, 25, 100, 75}},
        {256, 256, {0, 0, 101, 100}, {0, 0, 101, 100}},   // (101 - 100) / 2 truncates to 0
        {256, 256, {0, 0, 64, 64}, {0, 0, 64, 64}},
    };
    for (const auto& c : cases) {
        int32_t r[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
        FwdFX::MaterialPreview::FitRect(c.width, c.height, r[0], r[1], r[2], r[3]);
        EXPECT_EQ(std::vector<int32_t>(r, r + 4), std::vector<int32_t>(c.fitted, c.fitted + 4))
            << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << "," << c.rect[3];
    }
}

TEST(MaterialPreviewScene, WithoutADeviceTheSceneIsHeldButNothingRenders)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdMaterialNode>(kMaterialId);
    ASSERT_NE(node, nullptr);
    // A node that never drew holds no scene.
    EXPECT_EQ(node->GetPreview().GetScene(), nullptr);
    node->DrawPreview(FXBase::GraphRect{0, 0, 100, 100});
    EXPECT_EQ(node->GetPreview().GetTarget(), nullptr);
    EXPECT_NE(node->GetPreview().GetScene(), nullptr);
    node->Release();
    EXPECT_EQ(FwdFX::MaterialPreview::GetSharedScene(), nullptr);
    EXPECT_EQ(FwdFX::MaterialPreview::GetHolderCount(), 0u);
}

TEST(MaterialPreviewScene, TwoHoldersShareOneSceneFreedWithTheLast)
{
    Fwd::MaterialNode material;
    auto first = std::make_unique<FwdFX::MaterialPreview>(&material);
    auto second = std::make_unique<FwdFX::MaterialPreview>(&material);
    first->AcquireScene();
    first->AcquireScene(); // already held: no second hold
    Fwd::Scene* scene = first->GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(FwdFX::MaterialPreview::GetHolderCount(), 1u);
    second->AcquireScene();
    EXPECT_EQ(second->GetScene(), scene);
    EXPECT_EQ(FwdFX::MaterialPreview::GetHolderCount(), 2u);

    // Camera, sphere and two directional lights, the sphere tessellated 60 x 60.
    ASSERT_EQ(scene->GetRoot()->GetNumChildren(), 4u);
    auto* sphere = dynamic_cast<Fwd::Primitive3DNode*>(scene->GetRoot()->GetChild(1));
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->m_subdivisionsX.GetDefaultValue(), 60.0f);
    EXPECT_FLOAT_EQ(scene->m_aspectRatio, 1.0f);
    EXPECT_EQ(scene->m_fixedAspect, 1);
    EXPECT_FLOAT_EQ(scene->GetRoot()->GetChild(0)->FindEnvelope("Position Z")->GetDefaultValue(), -3.5f);

    first.reset();
    EXPECT_EQ(FwdFX::MaterialPreview::GetSharedScene(), scene);
    EXPECT_EQ(FwdFX::MaterialPreview::GetHolderCount(), 1u);
    second->ReleaseScene();
    EXPECT_EQ(second->GetScene(), nullptr);
    EXPECT_EQ(FwdFX::MaterialPreview::GetSharedScene(), nullptr);
    second->ReleaseScene(); // not held: nothing
    EXPECT_EQ(FwdFX::MaterialPreview::GetHolderCount(), 0u);

    // A new holder makes a new scene.
    FwdFX::MaterialPreview third(&material);
    third.AcquireScene();
    EXPECT_NE(third.GetScene(), nullptr);
    EXPECT_EQ(FwdFX::MaterialPreview::GetHolderCount(), 1u);
}

// The pixels of a 2D texture, row 0 at the top.
std::vector<uint8_t> ReadPixels(Gpu::Device* device, Gpu::Context* context, Gpu::Texture2D* texture)
{
    Gpu::Texture2DDesc desc = texture->Desc();
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
    Gpu::Texture2D* staging = nullptr;
    std::vector<uint8_t> pixels;
    if (device->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK || !staging)
        return pixels;
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, nullptr);
    Gpu::MappedSubresource mapped;
    if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
        pixels.resize(static_cast<size_t>(desc.Width) * desc.Height * 4);
        for (uint32_t y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width * 4],
                        static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch,
                        static_cast<size_t>(desc.Width) * 4);
        context->Unmap(staging, 0);
    }
    staging->Release();
    return pixels;
}

class MaterialPreviewGpu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Gpu::CreateDevice(0, &m_gpu, &m_gpuContext), Gpu::S_OK);
        m_device = std::make_unique<D3D11::RenderDevice>();
        ASSERT_TRUE(m_device->AdoptHostDevice(m_gpu, m_gpuContext));
        ASSERT_TRUE(m_device->CreateRenderTargetCache());
        m_device->CreateDeviceObjects();
    }
    void TearDown() override
    {
        if (m_gpuContext)
            m_gpuContext->ClearState();
        if (m_device)
            m_device->DestroyRenderTargetCache();
        m_device.reset();
        if (m_gpuContext)
            m_gpuContext->Release();
        if (m_gpu)
            m_gpu->Release();
    }

    std::vector<uint8_t> Pixels(D3D11::RenderTarget* target)
    {
        m_gpuContext->ClearState();
        return ReadPixels(m_gpu, m_gpuContext, target->GetTexture()->GetTexture2D());
    }

    Gpu::Device* m_gpu = nullptr;
    Gpu::Context* m_gpuContext = nullptr;
    std::unique_ptr<D3D11::RenderDevice> m_device;
};

TEST_F(MaterialPreviewGpu, ARedMaterialRendersAsALitSphereOnTransparentBlack)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdMaterialNode>(kMaterialId);
    ASSERT_NE(node, nullptr);
    Edit(node, "Material", "Colour", "1, 0, 0, 1");
    Edit(node, "Material", "Displacement", "0.7");
    FwdFX::MaterialPreview& preview = node->GetPreview();
    // As the layer does for the nodes it holds: the engine material is active over the
    // node's time.
    node->GetEngineMaterial().SetEndTime(500.0);
    preview.Render();
    D3D11::RenderTarget* target = preview.GetTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetWidth(), 256u);
    EXPECT_EQ(target->GetDesc().Height, 256u);
    const std::vector<uint8_t> pixels = Pixels(target);
    ASSERT_EQ(pixels.size(), 256u * 256u * 4u);
    const uint8_t* centre = &pixels[(128u * 256u + 128u) * 4u];
    EXPECT_GT(centre[0], centre[1]);
    EXPECT_GT(centre[0], centre[2]);
    for (const uint32_t at : {0u, 255u, 255u * 256u, 256u * 256u - 1u})
        EXPECT_EQ(pixels[at * 4u + 3u], 0) << "corner " << at;

    // The displacement the sphere was drawn without is the material's again.
    Orvane::Core::Envelope* displacement = node->GetEngineMaterial().FindEnvelope("Displacement");
    ASSERT_NE(displacement, nullptr);
    EXPECT_FLOAT_EQ(displacement->Evaluate(0.0f), 0.7f);
    // The sphere is left connected to the material; the extra-node list is empty again.
    auto* sphere = static_cast<Fwd::Primitive3DNode*>(preview.GetScene()->GetRoot()->GetChild(1));
    EXPECT_EQ(sphere->m_materialInput.GetConnectionCount(), 1u);
    EXPECT_EQ(preview.GetScene()->GetRegisteredNodes().GetCount(), 0u);

    // Each sync gives the target back to the cache.
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    const uint64_t locked = cache->GetLockedMemorySizeKB();
    node->SyncEngineNode(nullptr);
    EXPECT_EQ(preview.GetTarget(), nullptr);
    EXPECT_EQ(cache->GetLockedMemorySizeKB(), locked - 256u);
    node->SyncEngineNode(nullptr); // nothing held: nothing given back
    EXPECT_EQ(cache->GetLockedMemorySizeKB(), locked - 256u);
    node->Release();
    EXPECT_EQ(FwdFX::MaterialPreview::GetSharedScene(), nullptr);
}

TEST_F(MaterialPreviewGpu, DrawnIntoAWideRectangleItFillsTheCentredSquare)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdMetallicMaterialNode>(kMetallicId);
    ASSERT_NE(node, nullptr);
    node->GetPreview().Render();
    ASSERT_NE(node->GetPreview().GetTarget(), nullptr);
    // Paint the preview opaque white so that the square it covers shows.
    node->GetPreview().GetTarget()->Clear(0xFFFFFFFFu);

    auto* screen = new D3D11::RenderTarget();
    ASSERT_TRUE(screen->Create(200, 100, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    screen->Clear(0);
    D3D11::RenderTarget* targets[1] = {screen};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    // The node graph draws in pixels of its view.
    auto* draw = dynamic_cast<D3D11::DrawContext*>(m_device->GetDrawContext());
    ASSERT_NE(draw, nullptr);
    m_device->SetViewport(0.0f, 200.0f, 100.0f);
    draw->SetViewportTransform(0, 0, 200, 100);
    draw->SetScissorRect(0, 0, 200, 100);
    node->DrawPreview(FXBase::GraphRect{0, 0, 200, 100});
    m_device->PopRenderTargets();
    const std::vector<uint8_t> pixels = Pixels(screen);
    ASSERT_EQ(pixels.size(), 200u * 100u * 4u);
    const auto red = [&](uint32_t x, uint32_t y) { return pixels[(y * 200u + x) * 4u]; };
    for (uint32_t y : {1u, 50u, 98u}) {
        EXPECT_EQ(red(48, y), 0) << y;
        EXPECT_EQ(red(52, y), 255) << y;
        EXPECT_EQ(red(147, y), 255) << y;
        EXPECT_EQ(red(152, y), 0) << y;
    }
    screen->Release();
    node->Release();
}

} // namespace MaterialPreviewTests
