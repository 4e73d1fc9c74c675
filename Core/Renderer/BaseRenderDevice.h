#pragma once
// The process-wide graphics device, described without naming a graphics interface. It owns
// the listener list, the output windows, the swap chains, the creation settings and the
// presentation parameters, and declares every device operation as a virtual slot with a
// harmless default. The Direct3D 11 device derives from it and fills in most slots.
//
// Callers reach the device through GetInstance and the virtual slots only. Main thread only.
#include "Core/Renderer/RenderDeviceSettings.h"
#include "Core/System/DynamicArray.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Gpu {
class Context;
class Device;
class Texture2D;
class View;
} // namespace Orvane::Gpu

namespace Orvane::OrvaneVideo {
class DirectShowHandler;
class MediaFoundationHandler;
} // namespace Orvane::OrvaneVideo

namespace Orvane::Core {

class BaseDrawContext;
class BaseHMD;
class BaseRenderReadbackHandler;
class BaseSwapChain;
class BaseVRUserInterface;
class Benchmark;
class BlacktraxReaders;
class EnlivenConnections;
class NDIHandler;
class OutputFeedManager;
class PerceptionNeuronConnections;
class ProfilerCapture;
class RenderDeviceListener;
class Window;
class XSensReaders;
struct Colour;

class BaseRenderDevice {
public:
    // Becomes the singleton.
    BaseRenderDevice();
    // Frees the read-back buffer and clears the singleton; releases neither swap chains nor
    // windows (Close does that).
    virtual ~BaseRenderDevice();
    BaseRenderDevice(const BaseRenderDevice&) = delete;
    BaseRenderDevice& operator=(const BaseRenderDevice&) = delete;

    // --- listeners ---------------------------------------------------------------------
    // Appends; a null listener is reported ("invalid listener ptr") and refused.
    virtual bool AddListener(RenderDeviceListener* listener);
    // Removes the first equal entry, keeping the order of the rest; false when absent.
    virtual bool RemoveListener(RenderDeviceListener* listener);
    // Tells the listeners from the last registered to the first; stops at the first false.
    virtual bool OnLostDevice();
    // Tells the listeners from the first registered to the last; stops at the first false.
    virtual bool OnResetDevice();

    // --- creation, reset, shutdown -----------------------------------------------------
    virtual bool Reset(int32_t width, int32_t height, Platform::WindowHandle window);
    virtual bool InitFromHostDevice(Gpu::Device* hostDevice, Gpu::Context* hostContext);
    // Copies the settings and takes a reference to each window; "invalid window" without one.
    virtual bool Create(const RenderDeviceSettings& settings, const DynamicArray<Window*>& windows);
    virtual bool SetHostRenderTarget(Gpu::Texture2D* texture, Gpu::View* view);
    virtual void SaveRenderTargets();
    virtual void RestoreRenderTargets();
    // Releases every window.
    virtual void Close();
    virtual bool ToggleFullscreen();

    // --- frame cycle -------------------------------------------------------------------
    virtual bool BeginFrame();
    virtual bool EndFrame();
    virtual bool Present(int32_t syncInterval);
    // The base warns and presents the plain way.
    virtual bool PresentFeeds(OutputFeedManager* feeds, int32_t syncInterval);
    virtual void Flush();
    virtual void ClearRenderTargetCache() = 0;
    virtual void TrimRenderTargetCache(int32_t megabytes);
    virtual void DrawStatistics(const char* const* extraLines, int32_t count) = 0;
    virtual void UpdateFrameTiming() = 0;

    // --- read-back ---------------------------------------------------------------------
    virtual void EnableReadback(uint32_t width, uint32_t height) = 0;
    virtual bool ReadbackFrame();
    virtual bool ReadbackFrameCompressed(bool alpha);
    virtual void DisableReadback() = 0;
    virtual bool SaveFrameImage(const char* path, bool keepAlpha);
    virtual bool SaveThumbnail(const char* path);

    // --- viewport ----------------------------------------------------------------------
    virtual void SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    // The base reports 0, 0 and the settings' width and height.
    virtual void GetViewportRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height);

    // --- adapters and device services --------------------------------------------------
    virtual bool EnumDevices(DynamicArray<AdapterInfo>* adapters);
    virtual void* GetReservedHandler();
    virtual bool StartKinect1();
    virtual bool StopKinect1();
    virtual bool StartKinect2();
    virtual bool StopKinect2();
    virtual bool StartKinect4();
    virtual bool StopKinect4();
    virtual bool StartRealsense2();
    virtual bool StopRealsense2();
    virtual bool CreateNDIHandler();
    virtual bool DestroyNDIHandler();
    virtual double GetFrameTime();
    virtual int32_t GetRendererType();
    virtual OrvaneVideo::DirectShowHandler* GetDirectShowHandler();
    virtual void* GetReservedHandler2();
    virtual OrvaneVideo::MediaFoundationHandler* GetMediaFoundationHandler();
    virtual OrvaneVideo::DirectShowHandler* CreateDirectShowHandler();
    virtual OrvaneVideo::MediaFoundationHandler* CreateMediaFoundationHandler();
    virtual void ReleaseDirectShowHandler();
    virtual void ReleaseMediaFoundationHandler();
    virtual bool CaptureWindow(Platform::WindowHandle window);
    virtual void ReservedHook();
    virtual void ResizeOutputTargets(uint32_t width, uint32_t height);
    virtual double GetFramesPerSecond();
    // The mean of the last 30 GPU frames-per-second samples; 0 here.
    virtual double GetAverageFramesPerSecond();
    // Kilobytes.
    virtual uint64_t GetVideoMemoryUsed();
    virtual uint64_t GetRecentVideoMemoryUsed(uint32_t maxAge);

    // --- extra swap chains -------------------------------------------------------------
    virtual BaseSwapChain* CreateSwapChain(Window* window);
    virtual void DestroySwapChain(BaseSwapChain* swapChain);
    virtual bool BeginSwapChainFrame(BaseSwapChain* swapChain);
    virtual void ClearRenderTarget(const Colour& colour);
    virtual void EndSwapChainFrame(BaseSwapChain* swapChain);

    // --- more services -----------------------------------------------------------------
    virtual BaseDrawContext* GetDrawContext();
    virtual BaseRenderReadbackHandler* CreateReadbackHandler();
    // 0 made, 1 initialisation failed, 2 opening failed, 3 unknown kind (the base's answer).
    virtual int32_t CreateHMD(int32_t kind);
    virtual bool DestroyHMD();
    virtual BaseHMD* GetHMD();
    virtual bool GetGPUTimings(ProfilerCapture* timings);
    virtual void SetGPUTimerEnabled(int32_t enabled);
    virtual bool IsGPUTimerEnabled();
    virtual void SetAuxiliaryRecord(void* ignored, bool keep, bool create);
    virtual bool HasAuxiliaryRecord();
    virtual bool HasAuxiliaryRecord2();
    virtual NDIHandler* GetNDIHandler();
    virtual BaseVRUserInterface* GetVRUserInterface();
    virtual PerceptionNeuronConnections* GetPerceptionNeuronConnections();
    virtual XSensReaders* GetXSensReaders();
    virtual EnlivenConnections* GetEnlivenConnections();
    virtual BlacktraxReaders* GetBlacktraxReaders();
    virtual bool IsDeviceLost();
    virtual void ReleaseResources();
    virtual Benchmark* CreateBenchmark();
    virtual std::string GetShaderVariantList();
    virtual void PrecompileShaderVariants(const char* text);
    virtual void ReleaseShaderVariants();

    // --- non-virtual -------------------------------------------------------------------
    // Null before construction and after destruction.
    static BaseRenderDevice* GetInstance() { return s_instance; }

    // The largest rectangle of the settings' aspect preset, centred in the render size.
    void SetAspectViewport();
    // SetViewportRect with left, top, right - left, bottom - top, each raised to 0 when
    // negative.
    void SetViewportFromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    const RenderDeviceSettings& GetSettings() const { return m_settings; }
    const DynamicArray<Window*>& GetWindows() const { return m_windows; }
    const DynamicArray<BaseSwapChain*>& GetSwapChains() const { return m_swapChains; }
    const std::vector<RenderDeviceListener*>& GetListeners() const { return m_listeners; }
    const std::string& GetAdapterDisplayName() const { return m_adapterDisplayName; }
    const std::string& GetDriverVersion() const { return m_driverVersion; }
    // The folder of compiled-effect cache files; empty (the default) keeps no files.
    const std::string& GetShaderCacheFolder() const { return m_shaderCacheFolder; }
    void SetShaderCacheFolder(const std::string& folder) { m_shaderCacheFolder = folder; }
    // The folder of object and scene cache files; empty (the default) keeps none.
    const std::string& GetCacheFolder() const { return m_cacheFolder; }
    void SetCacheFolder(const std::string& folder) { m_cacheFolder = folder; }
    // The loaded document's fixed-render-size switch, copied in when it loads.
    int32_t GetFixedRenderSize() const { return m_fixedRenderSize; }
    void SetFixedRenderSize(int32_t fixedRenderSize) { m_fixedRenderSize = fixedRenderSize; }
    // The project's output resolution, set by the layer roots every frame (0 x 0 before).
    void SetProjectResolution(int32_t width, int32_t height)
    {
        m_projectWidth = width;
        m_projectHeight = height;
    }
    int32_t GetProjectWidth() const { return m_projectWidth; }
    int32_t GetProjectHeight() const { return m_projectHeight; }

protected:
    // Releases the reference of every held window and empties the list.
    void ReleaseWindows();

    std::vector<RenderDeviceListener*> m_listeners;
    DynamicArray<Window*> m_windows;          // one reference each
    RenderDeviceSettings m_settings;
    std::string m_shaderCacheFolder;
    std::string m_reservedText2;
    std::string m_adapterDisplayName;
    std::string m_driverVersion;
    std::vector<uint8_t> m_readbackBuffer;    // CPU copy of the frame
    bool m_inFrame = false;
    int32_t m_fixedRenderSize = 0;
    int32_t m_projectWidth = 0;
    int32_t m_projectHeight = 0;
    float m_presentScale[2] = {1.0f, 1.0f};
    float m_presentOffset[2] = {0.0f, 0.0f};
    int32_t m_fitMode = 0;                    // 0 stretch, 1 keep aspect, 2 one pixel per pixel
    int32_t m_renderScalePercent = 100;
    int32_t m_keyOutputWindow = -1;
    int32_t m_outputPixelWidth = 0;
    int32_t m_outputPixelHeight = 0;
    DynamicArray<BaseSwapChain*> m_swapChains; // one reference each
    std::string m_cacheFolder;

public:
    // Resolution percentage of headset rendering; nothing changes it.
    uint32_t m_hmdResolutionPercent = 100;

private:
    static BaseRenderDevice* s_instance;
};

} // namespace Orvane::Core
