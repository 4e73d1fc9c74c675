#pragma once
// The one Direct3D-11-shaped render device of the process. It holds the GPU device and its
// immediate context (its own, or a host application's with a reference taken), the output
// viewport, the render-target stack, and the binding operations every pass goes through.
//
// This file carries the device's data, its construction, host-mode start-up and the
// target and viewport binding; the frame cycle, presentation, loss and the device-owned
// services fill in the remaining slots on the same object.
#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/Timer.h"
#include "d3d11/RenderTargetStack.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstdint>
#include <vector>

namespace Orvane::Gpu {
class DepthStencilView;
class RenderTargetView;
class SwapChain;
class Factory;
} // namespace Orvane::Gpu

namespace Orvane::Core {
class RenderDeviceListener;
}

namespace Orvane::D3D11 {

class BitmapText;
class DepthStencil;
class DrawContext;
class DrawTexturedQuad;
class GPUTimer;
class MTVideoPrefetcher;
class NDIHandler;
class RenderTarget;
class RenderTargetCache;
class Shader;
class Texture;
class TimeStampQuery;
class WindowCapture;

class RenderDevice : public Core::BaseRenderDevice {
public:
    // Becomes the Direct3D 11 singleton; a second device is reported
    // ("renderdevice instance allready created") and still becomes the singleton.
    RenderDevice();
    ~RenderDevice() override;

    // The Direct3D 11 device of the process, or null.
    static RenderDevice* GetD3D11Instance() { return s_d3d11Instance; }

    // Host mode: adopts the host's device and context (a reference taken on each) and
    // sets a 1024 x 768 render size and viewport.
    bool InitFromHostDevice(Gpu::Device* hostDevice, Gpu::Context* hostContext) override;

    Gpu::Device* GetDevice() const { return m_device; }
    Gpu::Context* GetDeviceContext() const { return m_context; }
    RenderTargetCache* GetRenderTargetCache() const { return m_renderTargetCache; }
    RenderTargetStack& GetRenderTargetStack() { return m_renderTargetStack; }
    uint32_t GetFeatureLevel() const { return m_featureLevel; }
    const Gpu::Viewport& GetViewport() const { return m_viewport; }
    int32_t GetRendererType() override { return 2; }

    // --- target and viewport binding ---------------------------------------------------
    // Binds up to 8 targets (null entries bind no view) and a depth-stencil (its read-only
    // view when readOnlyDepth is set). Refuses, with a warning and nothing bound, more
    // than 8 targets and targets or depth of other sizes than the first non-null target.
    bool SetRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                          bool readOnlyDepth);
    // Pushes the set on the render-target stack and binds it.
    bool PushRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                           bool readOnlyDepth);
    // Pops the stack and binds what is below.
    bool PopRenderTargets();
    // Binds one viewport (0, top, width, height, depth 0 to 1).
    void SetViewport(float top, float width, float height);
    // The device (output) viewport; depth range unchanged.
    void SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    void GetViewportRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;

    // --- slots completed with the frame cycle and the device services ------------------
    // Releases every idle pooled resource of the render-target cache.
    void ClearRenderTargetCache() override;
    // The pool of temporary targets and buffers: made with the GPU device, released with it.
    bool CreateRenderTargetCache();
    void DestroyRenderTargetCache();
    // The process's GPU timer profiler: made with the GPU device, deleted with it.
    bool CreateGPUTimer();
    void DestroyGPUTimer();
    GPUTimer* GetGPUTimer() const { return m_gpuTimer; }
    void DrawStatistics(const char* const*, int32_t) override {}
    void UpdateFrameTiming() override {}
    void EnableReadback(uint32_t, uint32_t) override {}
    void DisableReadback() override {}
    // Slot after the base's: the renderer's device class makes its VR user interface here.
    virtual void CreateVRUserInterface() {}

    // The device's list of shaders, told of the end of every frame. A null shader is
    // refused with an assertion; unregistering removes the first equal entry, order kept.
    bool RegisterShader(Shader* shader);
    bool UnregisterShader(Shader* shader);
    const std::vector<Shader*>& GetShaders() const { return m_shaders; }

    // Registration helpers of the GPU objects (nothing without a device).
    static void Register(Core::RenderDeviceListener* listener);
    static void Unregister(Core::RenderDeviceListener* listener);
    // The singleton's GPU device and immediate context (null without a device).
    static Gpu::Device* CurrentDevice() { return s_d3d11Instance ? s_d3d11Instance->m_device : nullptr; }
    static Gpu::Context* CurrentContext() { return s_d3d11Instance ? s_d3d11Instance->m_context : nullptr; }

protected:
    Gpu::Device* m_device = nullptr;
    Gpu::Context* m_context = nullptr;
    Gpu::Factory* m_factory = nullptr;
    uint32_t m_featureLevel = 0x9100;
    bool m_deviceLost = false;
    Gpu::Viewport m_viewport;
    RenderTargetCache* m_renderTargetCache = nullptr;
    RenderTargetStack m_renderTargetStack;
    RenderTarget* m_hostTarget = nullptr;
    DepthStencil* m_hostDepth = nullptr;
    RenderTarget* m_outputTarget = nullptr;
    RenderTarget* m_presentTarget = nullptr;
    DepthStencil* m_outputDepth = nullptr;
    Texture* m_readbackTexture = nullptr;
    BitmapText* m_statisticsText = nullptr;
    DrawTexturedQuad* m_quad = nullptr;
    DrawContext* m_drawContext = nullptr;
    Core::BaseHMD* m_hmd = nullptr;
    WindowCapture* m_windowCapture = nullptr;
    TimeStampQuery* m_frameQueries[8] = {};
    int32_t m_frameQueryCount = 0;
    double m_gpuFramesPerSecond = 0.0;
    double m_fpsRing[30] = {};
    int32_t m_fpsRingIndex = 0;
    // Capture and tracking handlers: Kinect 1, Kinect 2, Azure Kinect, a second
    // depth-camera slot, RealSense 2, the RealSense 2 network streamer, NCAM.
    void* m_kinect1Handler = nullptr;
    void* m_kinect2Handler = nullptr;
    void* m_kinect4Handler = nullptr;
    void* m_depthCameraHandler = nullptr;
    void* m_realsense2Handler = nullptr;
    void* m_realsense2StreamerHandler = nullptr;
    void* m_ncamHandler = nullptr;
    GPUTimer* m_gpuTimer = nullptr;
    NDIHandler* m_ndiHandler = nullptr;
    Core::PerceptionNeuronConnections* m_perceptionNeuron = nullptr;
    Core::EnlivenConnections* m_enliven = nullptr;
    Core::XSensReaders* m_xsens = nullptr;
    Core::BlacktraxReaders* m_blacktrax = nullptr;
    Gpu::RenderTargetView* m_savedHostView = nullptr;
    Gpu::DepthStencilView* m_savedHostDepthView = nullptr;
    OrvaneVideo::DirectShowHandler* m_directShowHandler = nullptr;
    OrvaneVideo::MediaFoundationHandler* m_mediaFoundationHandler = nullptr;
    void* m_auxiliaryRecord = nullptr;
    Core::Timer m_clock;
    MTVideoPrefetcher* m_videoPrefetcher = nullptr;
    std::vector<Shader*> m_shaders;

private:
    static RenderDevice* s_d3d11Instance;
};

} // namespace Orvane::D3D11
