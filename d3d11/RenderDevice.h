#pragma once
// The one Direct3D-11-shaped render device of the process. It holds the GPU device and its
// immediate context (its own, or a host application's with a reference taken), the output
// viewport, the render-target stack, and the binding operations every pass goes through.
//
// The sources are split by concern: RenderDevice.cpp (construction, binding, shader list),
// RenderDeviceCreate.cpp (adapters, creation, host mode), RenderDeviceFrame.cpp (frame cycle
// and presentation), RenderDeviceLifecycle.cpp (loss, reset, full screen, close, extra swap
// chains), RenderDeviceServiceSlots.cpp (capture, tracking and display services),
// RenderDeviceStatistics.cpp (frame timing, overlay, memory) and RenderDeviceReadback.cpp.
#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/Timer.h"
#include "d3d11/RenderTargetStack.h"
#include "platform/gpu/Dxgi.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Gpu {
class Adapter;
class DepthStencilView;
class RenderTargetView;
class Output;
} // namespace Orvane::Gpu

namespace Orvane::Core {
class RenderDeviceListener;
}

namespace Orvane::D3D11 {

class BitmapText;
class DepthStencil;
class DeviceService;
class DrawContext;
class DrawTexturedQuad;
class GPUTimer;
class RenderTarget;
class RenderTargetCache;
class Shader;
class Texture;
class TimeStampQuery;
class WindowCapture;
struct AuxiliaryRecord;

class RenderDevice : public Core::BaseRenderDevice {
public:
    // Becomes the Direct3D 11 singleton; a second device is reported
    // ("renderdevice instance allready created") and still becomes the singleton.
    RenderDevice();
    // Releases the device's resources, reports listeners that are still registered, closes.
    ~RenderDevice() override;

    // The Direct3D 11 device of the process, or null.
    static RenderDevice* GetD3D11Instance() { return s_d3d11Instance; }

    // --- creation and host mode (RenderDeviceCreate.cpp) ----------------------------------
    // Appends one entry per usable adapter (feature level 11_0 or better, not the basic
    // render driver), numbered from 0 in that order.
    bool EnumDevices(Core::DynamicArray<Core::AdapterInfo>* adapters) override;
    // Creates the device on the chosen adapter and one swap chain per window.
    bool Create(const Core::RenderDeviceSettings& settings, const Core::DynamicArray<Core::Window*>& windows) override;
    // Host mode: adopts the host's device and context (a reference taken on each), sets a
    // 1024 x 768 render size and viewport and builds the drawing and service objects
    // (CreateDeviceObjects); no swap chains and no output targets.
    bool InitFromHostDevice(Gpu::Device* hostDevice, Gpu::Context* hostContext) override;
    // The adoption part of InitFromHostDevice alone: device, context, render size and
    // viewport, leaving the drawing and service objects to a later CreateDeviceObjects.
    bool AdoptHostDevice(Gpu::Device* hostDevice, Gpu::Context* hostContext);
    // Builds the device's drawing and service objects, each replacing any earlier one: the
    // render-target cache, the statistics text, the quad, the draw context, the NCAM and
    // RealSense streamer handlers, the GPU profiler and the 8 frame-timing query sets.
    void CreateDeviceObjects();
    bool SetHostRenderTarget(Gpu::Texture2D* texture, Gpu::View* view) override;
    void SaveRenderTargets() override;
    void RestoreRenderTargets() override;
    // Lends whichever of outputTarget, outputDepth and presentTarget is missing from the
    // render-target cache at width x height.
    void EnsureOutputTargets(uint32_t width, uint32_t height);
    // The driver version of the adapter in use: the text after the GL version number.
    static std::string LookupDriverVersion(const Gpu::AdapterDesc& desc);

    Gpu::Device* GetDevice() const { return m_device; }
    Gpu::Context* GetDeviceContext() const { return m_context; }
    Gpu::Factory* GetFactory() const { return m_factory; }
    RenderTargetCache* GetRenderTargetCache() const { return m_renderTargetCache; }
    RenderTargetStack& GetRenderTargetStack() { return m_renderTargetStack; }
    uint32_t GetFeatureLevel() const { return m_featureLevel; }
    const Gpu::Viewport& GetViewport() const { return m_viewport; }
    const Gpu::SwapChainDesc& GetSwapChainDesc() const { return m_swapChainDesc; }
    int32_t GetRendererType() override { return 2; }
    RenderTarget* GetOutputTarget() const { return m_outputTarget; }
    RenderTarget* GetPresentTarget() const { return m_presentTarget; }
    DepthStencil* GetOutputDepth() const { return m_outputDepth; }
    RenderTarget* GetHostTarget() const { return m_hostTarget; }
    DrawTexturedQuad* GetQuad() const { return m_quad; }
    BitmapText* GetStatisticsText() const { return m_statisticsText; }
    TimeStampQuery* GetFrameQuery(uint32_t index) const { return index < 8 ? m_frameQueries[index] : nullptr; }
    int32_t GetFrameQueryCount() const { return m_frameQueryCount; }
    bool IsInFrame() const { return m_inFrame; }

    // Presentation parameters of the base (fit mode, scale, offset, key output window).
    void SetFitMode(int32_t fitMode) { m_fitMode = fitMode; }
    void SetKeyOutputWindow(int32_t index) { m_keyOutputWindow = index; }
    void SetPresentScale(float x, float y) { m_presentScale[0] = x; m_presentScale[1] = y; }
    void SetPresentOffset(float x, float y) { m_presentOffset[0] = x; m_presentOffset[1] = y; }
    // Scale of the frame drawn into a back buffer of the given size (fit rule of Present).
    void ComputePresentScale(uint32_t frameWidth, uint32_t frameHeight, uint32_t bufferWidth,
                             uint32_t bufferHeight, float scale[2]) const;

    // --- frame cycle and presentation (RenderDeviceFrame.cpp) -----------------------------
    bool BeginFrame() override;
    bool EndFrame() override;
    bool Present(int32_t syncInterval) override;
    bool PresentFeeds(Core::OutputFeedManager* feeds, int32_t syncInterval) override;
    void Flush() override;
    void ResizeOutputTargets(uint32_t width, uint32_t height) override;
    void TrimRenderTargetCache(int32_t megabytes) override;
    // Makes the given (lent) target the output target when the output target is the first
    // target of the stack's top; answers whether it replaced.
    bool ReplaceOutputTarget(RenderTarget* target);
    // Whether the output may take a layer's composition target in place of a copy into it.
    // No output record of this device tells it, so it answers false and the renderer copies;
    // tests set it to drive the adoption path.
    bool IsDirectOutputPossible() const { return m_directOutputPossible; }
    void SetDirectOutputPossible(bool possible) { m_directOutputPossible = possible; }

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

    // --- loss, reset, full screen, close (RenderDeviceLifecycle.cpp) ----------------------
    bool OnLostDevice() override;
    bool OnResetDevice() override;
    bool Reset(int32_t width, int32_t height, Platform::WindowHandle window) override;
    bool ToggleFullscreen() override;
    bool IsDeviceLost() override { return m_deviceLost; }
    void ReleaseResources() override;
    void Close() override;

    // --- extra swap chains ----------------------------------------------------------------
    Core::BaseSwapChain* CreateSwapChain(Core::Window* window) override;
    void DestroySwapChain(Core::BaseSwapChain* swapChain) override;
    bool BeginSwapChainFrame(Core::BaseSwapChain* swapChain) override;
    void ClearRenderTarget(const Core::Colour& colour) override;
    void EndSwapChainFrame(Core::BaseSwapChain* swapChain) override;

    // --- render-target cache and profiler ----------------------------------------------
    // Releases every idle pooled resource of the render-target cache.
    void ClearRenderTargetCache() override;
    // The pool of temporary targets and buffers: made with the GPU device, released with it.
    bool CreateRenderTargetCache();
    void DestroyRenderTargetCache();
    // The process's GPU timer profiler: made with the GPU device, deleted with it.
    bool CreateGPUTimer();
    void DestroyGPUTimer();
    GPUTimer* GetGPUTimer() const { return m_gpuTimer; }

    // --- frame timing, statistics, memory (RenderDeviceStatistics.cpp) --------------------
    void UpdateFrameTiming() override;
    double GetFramesPerSecond() override;
    // The mean of the ring of the last 30 GPU frame rates (each capped at 5000).
    double GetAverageFramesPerSecond() override;
    double GetFrameTime() override;
    void DrawStatistics(const char* const* extraLines, int32_t count) override;
    // The overlay's lines and layout for the current state (what DrawStatistics queues).
    struct StatisticsLayout {
        float x = -0.95f;
        float y = 0.9f;
        float size = 0.0f; // text size
        float step = 0.0f; // line step
    };
    bool ComputeStatisticsLayout(StatisticsLayout& layout) const;
    std::vector<std::string> BuildStatisticsLines(const char* const* extraLines, int32_t count) const;
    // Records one frames-per-second measurement in the ring (0 for intervals not above
    // 0.00001 seconds, at most 5000).
    void RecordFrameInterval(double seconds);
    uint64_t GetVideoMemoryUsed() override;
    uint64_t GetRecentVideoMemoryUsed(uint32_t maxAge) override;
    bool GetGPUTimings(Core::ProfilerCapture* timings) override;
    void SetGPUTimerEnabled(int32_t enabled) override;
    bool IsGPUTimerEnabled() override;
    // Bytes of the process's resident memory.
    static uint64_t GetProcessWorkingSet();

    // --- read-back (RenderDeviceReadback.cpp) ---------------------------------------------
    void EnableReadback(uint32_t width, uint32_t height) override;
    void DisableReadback() override;
    bool ReadbackFrame() override;
    bool SaveFrameImage(const char* path, bool keepAlpha) override;
    bool SaveThumbnail(const char* path) override;
    const std::vector<uint8_t>& GetReadbackBuffer() const { return m_readbackBuffer; }
    Texture* GetReadbackTexture() const { return m_readbackTexture; }
    // The region SaveThumbnail copies from a frame of W x H: left, top, right, bottom.
    static void ThumbnailRegion(uint32_t width, uint32_t height, uint32_t region[4]);

    // --- capture, tracking and display services (RenderDeviceServiceSlots.cpp) -----------
    OrvaneVideo::DirectShowHandler* GetDirectShowHandler() override { return m_directShowHandler; }
    OrvaneVideo::MediaFoundationHandler* GetMediaFoundationHandler() override { return m_mediaFoundationHandler; }
    OrvaneVideo::DirectShowHandler* CreateDirectShowHandler() override;
    OrvaneVideo::MediaFoundationHandler* CreateMediaFoundationHandler() override;
    void ReleaseDirectShowHandler() override;
    void ReleaseMediaFoundationHandler() override;
    bool StartKinect1() override;
    bool StopKinect1() override;
    bool StartKinect2() override;
    bool StopKinect2() override;
    bool StartKinect4() override;
    bool StopKinect4() override;
    bool StartRealsense2() override;
    bool StopRealsense2() override;
    bool CreateNDIHandler() override;
    bool DestroyNDIHandler() override;
    Core::NDIHandler* GetNDIHandler() override { return m_ndiHandler; }
    bool CaptureWindow(Platform::WindowHandle window) override;
    WindowCapture* GetWindowCapture() const { return m_windowCapture; }
    int32_t CreateHMD(int32_t kind) override;
    bool DestroyHMD() override;
    Core::BaseHMD* GetHMD() override { return m_hmd; }
    Core::PerceptionNeuronConnections* GetPerceptionNeuronConnections() override;
    Core::XSensReaders* GetXSensReaders() override;
    Core::EnlivenConnections* GetEnlivenConnections() override;
    Core::BlacktraxReaders* GetBlacktraxReaders() override;
    void SetAuxiliaryRecord(void* ignored, bool keep, bool create) override;
    bool HasAuxiliaryRecord() override { return m_auxiliaryRecord != nullptr; }
    bool HasAuxiliaryRecord2() override { return m_auxiliaryRecord != nullptr; }
    Core::BaseDrawContext* GetDrawContext() override;
    // The video frame prefetcher; made and started on the first request with create set.
    DeviceService* GetVideoPrefetcher(bool create);
    DeviceService* GetKinect1Handler() const { return m_kinect1Handler; }
    DeviceService* GetKinect2Handler() const { return m_kinect2Handler; }
    DeviceService* GetKinect4Handler() const { return m_kinect4Handler; }
    DeviceService* GetRealsense2Handler() const { return m_realsense2Handler; }
    DeviceService* GetNCAMHandler() const { return m_ncamHandler; }
    DeviceService* GetRealsense2StreamerHandler() const { return m_realsense2StreamerHandler; }
    // The second depth-camera slot (deleted with the RealSense 2 handler); the device takes
    // ownership.
    void SetDepthCameraHandler(DeviceService* handler);
    DeviceService* GetDepthCameraHandler() const { return m_depthCameraHandler; }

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
    // The render-target cache of the current device; null without a device.
    static RenderTargetCache* CurrentRenderTargetCache()
    {
        return s_d3d11Instance ? s_d3d11Instance->m_renderTargetCache : nullptr;
    }

protected:
    // Runs the per-frame steps of the capture and tracking services, in their fixed order.
    void UpdateServices();
    // Issues one timestamp set in the next slot of the ring.
    void IssueFrameQuery();
    // Pushes a back buffer, sets its viewport with the device's depth range.
    void PushBackBuffer(RenderTarget* backBuffer);
    // Presents every main swap chain; false (and deviceLost) at the first failure.
    bool PresentSwapChains(int32_t syncInterval);
    void SwitchWindowsFullscreen(bool fullscreen);
    void ReturnOutputTargets();
    void DeleteService(DeviceService*& service);

    Gpu::Device* m_device = nullptr;
    Gpu::Context* m_context = nullptr;
    Gpu::Factory* m_factory = nullptr;
    Gpu::SwapChainDesc m_swapChainDesc;
    uint32_t m_featureLevel = 0x9100;
    bool m_deviceLost = false;
    Gpu::Viewport m_viewport;
    RenderTargetCache* m_renderTargetCache = nullptr;
    RenderTargetStack m_renderTargetStack;
    RenderTarget* m_hostTarget = nullptr;
    DepthStencil* m_hostDepth = nullptr;
    RenderTarget* m_outputTarget = nullptr;
    bool m_directOutputPossible = false;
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
    DeviceService* m_kinect1Handler = nullptr;
    DeviceService* m_kinect2Handler = nullptr;
    DeviceService* m_kinect4Handler = nullptr;
    DeviceService* m_depthCameraHandler = nullptr;
    DeviceService* m_realsense2Handler = nullptr;
    DeviceService* m_realsense2StreamerHandler = nullptr;
    DeviceService* m_ncamHandler = nullptr;
    GPUTimer* m_gpuTimer = nullptr;
    Core::NDIHandler* m_ndiHandler = nullptr;
    Core::PerceptionNeuronConnections* m_perceptionNeuron = nullptr;
    Core::EnlivenConnections* m_enliven = nullptr;
    Core::XSensReaders* m_xsens = nullptr;
    Core::BlacktraxReaders* m_blacktrax = nullptr;
    Gpu::RenderTargetView* m_savedHostView = nullptr;
    Gpu::DepthStencilView* m_savedHostDepthView = nullptr;
    OrvaneVideo::DirectShowHandler* m_directShowHandler = nullptr;
    OrvaneVideo::MediaFoundationHandler* m_mediaFoundationHandler = nullptr;
    AuxiliaryRecord* m_auxiliaryRecord = nullptr;
    Core::Timer m_clock;
    DeviceService* m_videoPrefetcher = nullptr;
    std::vector<Shader*> m_shaders;
    // Whether BeginFrame pushed the frame's targets (popped by EndFrame, also when lost).
    bool m_framePushed = false;

private:
    static RenderDevice* s_d3d11Instance;
};

} // namespace Orvane::D3D11
