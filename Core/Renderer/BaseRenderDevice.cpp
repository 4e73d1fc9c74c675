#include "Core/Renderer/BaseRenderDevice.h"

#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/Log.h"
#include "Core/System/Window.h"

#include <algorithm>

namespace Orvane::Core {

namespace {

constexpr const char* kModule = "Renderer\\BaseRenderDevice";

// Width and height units of the aspect presets; preset 12 is the render size itself and
// every value not listed is 16:9.
struct Aspect {
    int32_t a;
    int32_t b;
};

Aspect AspectOfPreset(int32_t preset, int32_t width, int32_t height)
{
    static constexpr Aspect kPresets[] = {
        {16, 12}, {16, 9}, {16, 8}, {16, 6}, {16, 4}, {32, 9}, {9, 16}, {9, 32}, {32, 8}, {8, 16}, {8, 32}, {1, 1},
    };
    if (preset == 12)
        return Aspect{width, height};
    if (preset >= 0 && preset < static_cast<int32_t>(sizeof(kPresets) / sizeof(kPresets[0])))
        return kPresets[preset];
    return Aspect{16, 9};
}

uint32_t NonNegative(int64_t value)
{
    return value < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(value, UINT32_MAX));
}

} // namespace

BaseRenderDevice* BaseRenderDevice::s_instance = nullptr;

BaseRenderDevice::BaseRenderDevice()
{
    s_instance = this;
}

BaseRenderDevice::~BaseRenderDevice()
{
    m_readbackBuffer.clear();
    m_readbackBuffer.shrink_to_fit();
    if (s_instance != this)
        ORV_LOG_AT(2, kModule, __LINE__, "m_instance == this") << "";
    s_instance = nullptr;
}

// --- listeners -------------------------------------------------------------------------

bool BaseRenderDevice::AddListener(RenderDeviceListener* listener)
{
    if (!listener) {
        ORV_LOG_AT(2, kModule, __LINE__, "listener != 0") << "invalid listener ptr";
        return false;
    }
    m_listeners.push_back(listener);
    return true;
}

bool BaseRenderDevice::RemoveListener(RenderDeviceListener* listener)
{
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return false;
    m_listeners.erase(it);
    return true;
}

bool BaseRenderDevice::OnLostDevice()
{
    ORV_LOG(0, kModule) << "lost renderdevice";
    for (size_t i = m_listeners.size(); i-- > 0;)
        if (!m_listeners[i]->OnLostDevice())
            return false;
    return true;
}

bool BaseRenderDevice::OnResetDevice()
{
    for (size_t i = 0; i < m_listeners.size(); ++i)
        if (!m_listeners[i]->OnResetDevice())
            return false;
    return true;
}

// --- creation, reset, shutdown ---------------------------------------------------------

bool BaseRenderDevice::Reset(int32_t /*width*/, int32_t /*height*/, Platform::WindowHandle /*window*/)
{
    return true;
}

bool BaseRenderDevice::InitFromHostDevice(Gpu::Device* /*hostDevice*/, Gpu::Context* /*hostContext*/)
{
    return false;
}

bool BaseRenderDevice::Create(const RenderDeviceSettings& settings, const DynamicArray<Window*>& windows)
{
    if (windows.GetCount() == 0) {
        ORV_LOG_AT(2, kModule, __LINE__, "windows.size()") << "invalid window";
        return false;
    }
    m_settings = settings;
    ReleaseWindows();
    for (uint32_t i = 0; i < windows.GetCount(); ++i) {
        Window* window = *windows.At(i);
        if (window)
            window->AddRef();
        m_windows.PushBack(window);
    }
    if (m_settings.fullscreen) {
        for (uint32_t i = 0; i < m_windows.GetCount(); ++i)
            if (Window* window = *m_windows.At(i))
                window->SetFullscreen(true);
    }
    return true;
}

bool BaseRenderDevice::SetHostRenderTarget(Gpu::Texture2D* /*texture*/, Gpu::View* /*view*/)
{
    return false;
}

void BaseRenderDevice::SaveRenderTargets() {}

void BaseRenderDevice::RestoreRenderTargets() {}

void BaseRenderDevice::Close()
{
    ORV_LOG(0, kModule) << "BaseRenderDevice.Close";
    ReleaseWindows();
}

bool BaseRenderDevice::ToggleFullscreen()
{
    return true;
}

void BaseRenderDevice::ReleaseWindows()
{
    for (uint32_t i = 0; i < m_windows.GetCount(); ++i)
        if (Window* window = *m_windows.At(i))
            window->Release();
    m_windows.Clear();
}

// --- frame cycle -----------------------------------------------------------------------

bool BaseRenderDevice::BeginFrame()
{
    return true;
}

bool BaseRenderDevice::EndFrame()
{
    return true;
}

bool BaseRenderDevice::Present(int32_t /*syncInterval*/)
{
    return true;
}

bool BaseRenderDevice::PresentFeeds(OutputFeedManager* /*feeds*/, int32_t syncInterval)
{
    ORV_LOG(1, kModule) << "No implementation of PresentFeeds() - falling back to Present()";
    return Present(syncInterval);
}

void BaseRenderDevice::Flush() {}

void BaseRenderDevice::TrimRenderTargetCache(int32_t /*megabytes*/) {}

// --- read-back -------------------------------------------------------------------------

bool BaseRenderDevice::ReadbackFrame()
{
    return false;
}

bool BaseRenderDevice::ReadbackFrameCompressed(bool /*alpha*/)
{
    return false;
}

bool BaseRenderDevice::SaveFrameImage(const char* /*path*/, bool /*keepAlpha*/)
{
    return false;
}

bool BaseRenderDevice::SaveThumbnail(const char* /*path*/)
{
    return false;
}

// --- viewport --------------------------------------------------------------------------

void BaseRenderDevice::GetViewportRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    x = 0;
    y = 0;
    width = m_settings.width;
    height = m_settings.height;
}

void BaseRenderDevice::SetAspectViewport()
{
    const int32_t w = m_settings.width;
    const int32_t h = m_settings.height;
    const Aspect aspect = AspectOfPreset(m_settings.aspectPreset, w, h);
    // The whole render size of an empty render target has no aspect to divide by.
    if (aspect.a == 0 || aspect.b == 0) {
        SetViewportRect(0, 0, 0, 0);
        return;
    }
    const int64_t e = static_cast<int64_t>(w) * aspect.b / aspect.a;
    if (e <= h) {
        SetViewportRect(0, NonNegative((h - e) / 2), NonNegative(w), NonNegative(e));
        return;
    }
    const int64_t f = static_cast<int64_t>(h) * aspect.a / aspect.b;
    SetViewportRect(NonNegative((w - f) / 2), 0, NonNegative(f), NonNegative(h));
}

void BaseRenderDevice::SetViewportFromRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    SetViewportRect(NonNegative(left), NonNegative(top), NonNegative(static_cast<int64_t>(right) - left),
                    NonNegative(static_cast<int64_t>(bottom) - top));
}

// --- adapters and device services ------------------------------------------------------

bool BaseRenderDevice::EnumDevices(DynamicArray<AdapterInfo>* /*adapters*/)
{
    return false;
}

void* BaseRenderDevice::GetReservedHandler()
{
    return nullptr;
}

bool BaseRenderDevice::StartKinect1()
{
    return false;
}

bool BaseRenderDevice::StopKinect1()
{
    return false;
}

bool BaseRenderDevice::StartKinect2()
{
    return false;
}

bool BaseRenderDevice::StopKinect2()
{
    return false;
}

bool BaseRenderDevice::StartKinect4()
{
    return false;
}

bool BaseRenderDevice::StopKinect4()
{
    return false;
}

bool BaseRenderDevice::StartRealsense2()
{
    return false;
}

bool BaseRenderDevice::StopRealsense2()
{
    return false;
}

bool BaseRenderDevice::CreateNDIHandler()
{
    return false;
}

bool BaseRenderDevice::DestroyNDIHandler()
{
    return false;
}

double BaseRenderDevice::GetFrameTime()
{
    return 0.0;
}

int32_t BaseRenderDevice::GetRendererType()
{
    return 0;
}

OrvaneVideo::DirectShowHandler* BaseRenderDevice::GetDirectShowHandler()
{
    return nullptr;
}

void* BaseRenderDevice::GetReservedHandler2()
{
    return nullptr;
}

OrvaneVideo::MediaFoundationHandler* BaseRenderDevice::GetMediaFoundationHandler()
{
    return nullptr;
}

OrvaneVideo::DirectShowHandler* BaseRenderDevice::CreateDirectShowHandler()
{
    return nullptr;
}

OrvaneVideo::MediaFoundationHandler* BaseRenderDevice::CreateMediaFoundationHandler()
{
    return nullptr;
}

void BaseRenderDevice::ReleaseDirectShowHandler() {}

void BaseRenderDevice::ReleaseMediaFoundationHandler() {}

bool BaseRenderDevice::CaptureWindow(Platform::WindowHandle /*window*/)
{
    return false;
}

void BaseRenderDevice::ReservedHook() {}

void BaseRenderDevice::ResizeOutputTargets(uint32_t /*width*/, uint32_t /*height*/) {}

double BaseRenderDevice::GetAverageFramesPerSecond() { return 0.0; }

double BaseRenderDevice::GetFramesPerSecond()
{
    return 0.0;
}

uint64_t BaseRenderDevice::GetVideoMemoryUsed()
{
    return 0;
}

uint64_t BaseRenderDevice::GetRecentVideoMemoryUsed(uint32_t /*maxAge*/)
{
    return 0;
}

// --- extra swap chains -----------------------------------------------------------------

BaseSwapChain* BaseRenderDevice::CreateSwapChain(Window* /*window*/)
{
    return nullptr;
}

void BaseRenderDevice::DestroySwapChain(BaseSwapChain* /*swapChain*/) {}

bool BaseRenderDevice::BeginSwapChainFrame(BaseSwapChain* /*swapChain*/)
{
    return false;
}

void BaseRenderDevice::ClearRenderTarget(const Colour& /*colour*/) {}

void BaseRenderDevice::EndSwapChainFrame(BaseSwapChain* /*swapChain*/) {}

// --- more services ---------------------------------------------------------------------

BaseDrawContext* BaseRenderDevice::GetDrawContext()
{
    return nullptr;
}

BaseRenderReadbackHandler* BaseRenderDevice::CreateReadbackHandler()
{
    return nullptr;
}

int32_t BaseRenderDevice::CreateHMD(int32_t /*kind*/)
{
    return 3;
}

bool BaseRenderDevice::DestroyHMD()
{
    return false;
}

BaseHMD* BaseRenderDevice::GetHMD()
{
    return nullptr;
}

bool BaseRenderDevice::GetGPUTimings(ProfilerCapture* /*timings*/)
{
    return false;
}

void BaseRenderDevice::SetGPUTimerEnabled(int32_t /*enabled*/) {}

bool BaseRenderDevice::IsGPUTimerEnabled()
{
    return false;
}

void BaseRenderDevice::SetAuxiliaryRecord(void* /*ignored*/, bool /*keep*/, bool /*create*/) {}

bool BaseRenderDevice::HasAuxiliaryRecord()
{
    return false;
}

bool BaseRenderDevice::HasAuxiliaryRecord2()
{
    return false;
}

NDIHandler* BaseRenderDevice::GetNDIHandler()
{
    return nullptr;
}

BaseVRUserInterface* BaseRenderDevice::GetVRUserInterface()
{
    return nullptr;
}

PerceptionNeuronConnections* BaseRenderDevice::GetPerceptionNeuronConnections()
{
    return nullptr;
}

XSensReaders* BaseRenderDevice::GetXSensReaders()
{
    return nullptr;
}

EnlivenConnections* BaseRenderDevice::GetEnlivenConnections()
{
    return nullptr;
}

BlacktraxReaders* BaseRenderDevice::GetBlacktraxReaders()
{
    return nullptr;
}

bool BaseRenderDevice::IsDeviceLost()
{
    return false;
}

void BaseRenderDevice::ReleaseResources() {}

Benchmark* BaseRenderDevice::CreateBenchmark()
{
    return nullptr;
}

std::string BaseRenderDevice::GetShaderVariantList()
{
    return std::string();
}

void BaseRenderDevice::PrecompileShaderVariants(const char* /*text*/) {}

void BaseRenderDevice::ReleaseShaderVariants() {}

} // namespace Orvane::Core
