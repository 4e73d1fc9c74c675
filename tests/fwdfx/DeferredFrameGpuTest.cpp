// A frame of a layer with deferred rendering on, rendered offscreen through the main render
// layer (G-buffer, tiles, lighting, composition, output copy).
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Property/Property.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdFactory.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdNodeHierarchy.h"
#include "scenegraph/BaseCameraNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace DeferredFrameGpuTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

// The main layer of a deferred frame has no depth buffer to share: it takes one of its own
// for the depth pre-pass, the G-buffer and the Alpha pass instead of drawing without one.
TEST(DeferredFrameGpu, TheMainDeferredLayerHasADepthBuffer)
{
    constexpr uint32_t kSize = 128;
    Gpu::Device* gpu = nullptr;
    Gpu::Context* gpuContext = nullptr;
    ASSERT_EQ(Gpu::CreateDevice(0, &gpu, &gpuContext), Gpu::S_OK);
    auto device = std::make_unique<D3D11::RenderDevice>();
    ASSERT_TRUE(device->AdoptHostDevice(gpu, gpuContext));
    ASSERT_TRUE(device->CreateRenderTargetCache());

    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    target->Clear(0xFF00FF00u);
    {
        auto* layer = new FXBase::Layer();
        auto* root = static_cast<FwdFX::FwdNodeHierarchy*>(FwdFX::FwdNodeCatalogue(5, 45));
        root->GenerateGuid();
        layer->AddNode(root);
        root->Release();
        for (const auto& [name, value] : {std::pair{"Deferred Rendering", "1"}, std::pair{"Linear-Space Lighting", "0"},
                                          std::pair{"Background Colour", "0,0,0.25,1"}}) {
            FXBase::Property* property = root->FindProperty("Attributes", name);
            ASSERT_NE(property, nullptr) << name;
            property->SetValueString(value);
            property->Evaluate(0.0f, true);
        }
        Orvane::Scenegraph::CameraNode camera;
        camera.SetEndTime(1000.0);
        root->GetFwdScene().GetRoot()->AddChild(&camera);
        D3D11::RenderTarget* targets[1] = {target};
        FXBase::ProcessContext process;
        Orvane::Test::LogCapture capture;
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(device->PushRenderTargets(targets, 1, nullptr, false));
            root->Process(process);
            root->PostProcess(process);
            device->PopRenderTargets();
        }
        for (const Orvane::Test::LogRecord& record : capture.Records())
            EXPECT_LT(record.level, 2) << record.file << "(" << record.line << "): " << record.expression << " "
                                       << record.text;
        root->GetFwdScene().GetRoot()->RemoveChild(&camera);
        layer->Release();
    }
    target->Release();
    gpuContext->ClearState();
    device->DestroyRenderTargetCache();
    device.reset();
    gpuContext->Release();
    gpu->Release();
}

} // namespace DeferredFrameGpuTests
