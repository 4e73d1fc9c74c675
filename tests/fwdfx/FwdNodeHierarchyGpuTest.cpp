#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Image.h"
#include "FwdNodeTestUtil.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdNodeHierarchy.h"
#include "fwdfx/FwdScreenResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The file's helpers stay in a namespace of their own, apart from the other sources
// compiled with it.
namespace NodeHierarchyGpuTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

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

TEST(FwdNodeHierarchyGpu, TheRootNodeClearsTheFrameToItsBackgroundColour)
{
    Gpu::Device* gpu = nullptr;
    Gpu::Context* gpuContext = nullptr;
    ASSERT_EQ(Gpu::CreateDevice(0, &gpu, &gpuContext), Gpu::S_OK);
    auto device = std::make_unique<D3D11::RenderDevice>();
    ASSERT_TRUE(device->AdoptHostDevice(gpu, gpuContext));
    ASSERT_TRUE(device->CreateRenderTargetCache());

    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(32, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    target->Clear(0xFF000000u);
    {
        auto* layer = new FXBase::Layer();
        auto* root = static_cast<FwdFX::FwdNodeHierarchy*>(FwdFX::FwdNodeCatalogue(5, 45));
        root->GenerateGuid();
        layer->AddNode(root);
        root->Release();
        // As the frame's property evaluation does: the value reaches the bound member.
        FXBase::Property* background = root->FindProperty("Attributes", "Background Colour");
        background->SetValueString("0,1,0,1");
        background->Evaluate(0.0f, true);

        D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(device->PushRenderTargets(targets, 1, nullptr, false));
        FXBase::ProcessContext process;
        process.m_time = 50.0;
        Orvane::Test::LogCapture capture;
        root->Process(process);
        root->PostProcess(process);
        device->PopRenderTargets();
        for (const Orvane::Test::LogRecord& record : capture.Records())
            EXPECT_LT(record.level, 2) << record.text;

        // The view covered the target, and the frame was released after it.
        const auto* context = static_cast<Fwd::RenderContext*>(root->GetRenderContext());
        EXPECT_EQ(context->m_outputRect.m_x1, 32);
        EXPECT_EQ(context->m_viewportRect.m_y1, 32);
        EXPECT_EQ(root->GetFwdScene().GetRenderManager()->GetRenderPassCount(), 0u);
        EXPECT_EQ(root->FindProperty("Raytracing", "Max Refinement Level")->GetValueString(), "1000");

        // Side by side halves the width for each view; other values keep it.
        for (const char* mode : {"1", "2"}) {
            FXBase::Property* sideBySide = root->FindProperty("Attributes", "Output Render Layers Side By Side");
            sideBySide->SetValueString(mode);
            sideBySide->Evaluate(0.0f, true);
            ASSERT_TRUE(device->PushRenderTargets(targets, 1, nullptr, false));
            root->Process(process);
            root->PostProcess(process);
            device->PopRenderTargets();
            EXPECT_EQ(context->m_viewportRect.m_x1, mode[0] == '1' ? 16 : 32) << mode;
            EXPECT_EQ(context->m_viewportRect.m_y1, 32);
        }
        layer->Release();
    }
    const std::vector<uint8_t> pixels = ReadPixels(gpu, gpuContext, target->GetTexture()->GetTexture2D());
    ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
    for (size_t pixel : {size_t{0}, size_t{16 * 32 + 16}, size_t{32 * 32 - 1}}) {
        SCOPED_TRACE(pixel);
        EXPECT_EQ(pixels[pixel * 4 + 0], 0);
        EXPECT_EQ(pixels[pixel * 4 + 1], 255);
        EXPECT_EQ(pixels[pixel * 4 + 2], 0);
        EXPECT_EQ(pixels[pixel * 4 + 3], 255);
    }
    target->Release();
    gpuContext->ClearState();
    device->DestroyRenderTargetCache();
    device.reset();
    gpuContext->Release();
    gpu->Release();
}

TEST(FwdNodeHierarchyGpu, TheDocumentsOutputResolutionBecomesTheDevicesProjectResolution)
{
    Gpu::Device* gpu = nullptr;
    Gpu::Context* gpuContext = nullptr;
    ASSERT_EQ(Gpu::CreateDevice(0, &gpu, &gpuContext), Gpu::S_OK);
    auto device = std::make_unique<D3D11::RenderDevice>();
    ASSERT_TRUE(device->AdoptHostDevice(gpu, gpuContext));
    ASSERT_TRUE(device->CreateRenderTargetCache());
    {
        FwdFX::Testing::PlayerDocument document;
        FwdFX::Testing::RootLayer layer;
        FXBase::Settings& settings = document.Get().GetSettings();
        const struct {
            int32_t width, height, expectedWidth, expectedHeight;
        } cases[] = {{1280, 720, 1280, 720}, {0, 480, 1280, 720}, {640, 0, 1280, 720}, {800, -600, 800, -600}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
            settings.SetOutputWidth(c.width);
            settings.SetOutputHeight(c.height);
            FXBase::ProcessContext process;
            layer.Root()->Process(process);
            layer.Root()->PostProcess(process);
            EXPECT_EQ(device->GetProjectWidth(), c.expectedWidth);
            EXPECT_EQ(device->GetProjectHeight(), c.expectedHeight);
        }

        // A screen resource as "Offscreen Render Target" hands its target to the scene; a
        // resource of another class leaves none.
        auto* screen = new FwdFX::FwdScreenResource(nullptr);
        ASSERT_TRUE(screen->Create(8, 8));
        screen->SetId(5);
        auto* other = new FXBase::Image();
        other->SetId(6);
        document.Get().GetResourceManager()->AddResource(screen);
        document.Get().GetResourceManager()->AddResource(other);
        FXBase::ProcessContext process;
        for (const auto& [id, expected] : {std::pair{"5", screen->GetRenderTarget()},
                                           std::pair<const char*, D3D11::RenderTarget*>{"6", nullptr}}) {
            FwdFX::Testing::Edit(layer.Root(), "Attributes", "Offscreen Render Target", id);
            layer.Root()->EvaluateProperties(0.0f);
            layer.Root()->Process(process);
            EXPECT_EQ(layer.Root()->GetFwdScene().m_offscreenTarget, expected) << id;
        }
        document.Get().GetResourceManager()->Clear();
        screen->Release();
        other->Release();
    }
    gpuContext->ClearState();
    device->DestroyRenderTargetCache();
    device.reset();
    gpuContext->Release();
    gpu->Release();
}

} // namespace NodeHierarchyGpuTests
