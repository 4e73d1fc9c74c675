// Adapter listing, adapter choice, device and swap-chain creation, and host mode.
#include "d3d11/RenderDevice.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "Core/System/Window.h"
#include "d3d11/BitmapText.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawContext.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/GpuQuery.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderDeviceSwapChain.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "platform/window/Display.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <cstdlib>
#include <optional>


namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\RenderDevice";
constexpr const char* kWarpName = "Microsoft WARP Driver";
constexpr uint32_t kFormatRGBA16F = 10;  // DXGI_FORMAT_R16G16B16A16_FLOAT
constexpr uint32_t kFormatRGBA8 = 28;    // DXGI_FORMAT_R8G8B8A8_UNORM
constexpr uint32_t kFormatD24S8 = 45;    // DXGI_FORMAT_D24_UNORM_S8_UINT

int32_t ClampSize(int32_t value)
{
    return std::clamp(value, 4, 16384);
}

// The feature level an adapter offers (0 when the probe fails).
bool ProbeFeatureLevel(Gpu::Adapter* adapter, uint32_t* level)
{
    *level = 0;
    return Gpu::Succeeded(Gpu::CreateDeviceOnAdapter(adapter, 0, nullptr, 0, nullptr, level, nullptr));
}

// Mesa's software rasteriser stands in for the platform's: it is asked for while the
// process's GL context does not exist yet; an existing context is used as it is.
class SoftwareRasteriserRequest {
public:
    SoftwareRasteriserRequest()
    {
        if (Platform::GLContext::Exists())
            return;
        if (const char* previous = std::getenv("LIBGL_ALWAYS_SOFTWARE"))
            m_previous = previous;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        m_set = true;
    }
    ~SoftwareRasteriserRequest()
    {
        if (!m_set)
            return;
        if (m_previous)
            setenv("LIBGL_ALWAYS_SOFTWARE", m_previous->c_str(), 1);
        else
            unsetenv("LIBGL_ALWAYS_SOFTWARE");
    }
    SoftwareRasteriserRequest(const SoftwareRasteriserRequest&) = delete;
    SoftwareRasteriserRequest& operator=(const SoftwareRasteriserRequest&) = delete;

private:
    std::optional<std::string> m_previous;
    bool m_set = false;
};

// The monitor rectangle of an output: its display's bounds when it names one, else the
// desktop coordinates the adapter reported.
Platform::Rect MonitorRect(const Gpu::OutputDesc& desc)
{
    Platform::DisplayInfo info;
    if (desc.Monitor >= 0 && Platform::GetDisplayInfo(desc.Monitor, &info))
        return info.monitor;
    return Platform::Rect{desc.DesktopCoordinates.left, desc.DesktopCoordinates.top, desc.DesktopCoordinates.right,
                          desc.DesktopCoordinates.bottom};
}

} // namespace

// ---- adapters -------------------------------------------------------------------------------

bool RenderDevice::EnumDevices(Core::DynamicArray<Core::AdapterInfo>* adapters)
{
    ORV_LOG(0, kModule) << "RenderDevice.EnumDevices";
    if (!m_factory && Gpu::Failed(Gpu::CreateDXGIFactory1(&m_factory)))
        return false;
    int32_t listed = 0;
    for (uint32_t i = 0;; ++i) {
        Gpu::Adapter* adapter = nullptr;
        if (m_factory->EnumAdapters1(i, &adapter) == Gpu::DXGI_ERROR_NOT_FOUND || !adapter)
            break;
        Gpu::AdapterDesc desc;
        adapter->GetDesc1(&desc);
        uint32_t level = 0;
        const bool usable = ProbeFeatureLevel(adapter, &level) && level >= Gpu::FEATURE_LEVEL_11_0;
        const std::string description = desc.Description.substr(0, 511);
        if (usable && description != "Microsoft Basic Render Driver" && adapters) {
            Core::AdapterInfo info;
            info.name = description + " (" + std::to_string(listed) + ")";
            info.description = info.name;
            info.index = listed;
            for (uint32_t o = 0;; ++o) {
                Gpu::Output* output = nullptr;
                if (adapter->EnumOutputs(o, &output) == Gpu::DXGI_ERROR_NOT_FOUND || !output)
                    break;
                Gpu::OutputDesc outputDesc;
                output->GetDesc(&outputDesc);
                Core::AdapterOutputInfo entry;
                entry.deviceName = outputDesc.DeviceName;
                entry.index = static_cast<int32_t>(o);
                entry.left = outputDesc.DesktopCoordinates.left;
                entry.top = outputDesc.DesktopCoordinates.top;
                entry.right = outputDesc.DesktopCoordinates.right;
                entry.bottom = outputDesc.DesktopCoordinates.bottom;
                info.outputs.PushBack(entry);
                output->Release();
            }
            adapters->PushBack(info);
            ++listed;
        } else if (usable && description != "Microsoft Basic Render Driver") {
            ++listed;
        }
        adapter->Release();
    }
    return true;
}

std::string RenderDevice::LookupDriverVersion(const Gpu::AdapterDesc& /*desc*/)
{
    // Every adapter draws through the process's one GL context; its version string carries
    // the driver's version after the GL version number ("4.5 (Core Profile) Mesa 23.2.1").
    const std::string& version = Platform::GLContext::GetVersionString();
    size_t at = 0;
    while (at < version.size() && ((version[at] >= '0' && version[at] <= '9') || version[at] == '.'))
        ++at;
    if (at == 0)
        return std::string();
    while (at < version.size() && version[at] == ' ')
        ++at;
    return version.substr(at);
}

// ---- creation -------------------------------------------------------------------------------

bool RenderDevice::Create(const Core::RenderDeviceSettings& settings, const Core::DynamicArray<Core::Window*>& windows)
{
    if (windows.GetCount() == 0)
        ORV_LOG_AT(2, kModule, __LINE__, "windows.size()") << "invalid window";
    m_adapterDisplayName.clear();
    m_driverVersion.clear();
    if (windows.GetCount() == 0)
        return false;
    if (!m_factory && Gpu::Failed(Gpu::CreateDXGIFactory1(&m_factory)))
        return false;

    // Settings and windows exactly as the base takes them.
    Core::BaseRenderDevice::Create(settings, windows);

    const bool warp = m_settings.adapterName == kWarpName;
    ORV_LOG(0, kModule) << "Adapters:";

    Gpu::Adapter* chosen = nullptr;
    std::optional<SoftwareRasteriserRequest> software;
    if (warp) {
        ORV_LOG(0, kModule) << "Using WARP adapter.";
        m_adapterDisplayName = m_settings.adapterName;
        software.emplace();
    } else {
        Gpu::Adapter* fallback = nullptr;
        Gpu::Adapter* requested = nullptr;
        Gpu::Adapter* preferred = nullptr;
        int32_t fallbackIndex = 0;
        int32_t requestedIndex = 0;
        int32_t preferredIndex = 0;
        // Adapters are numbered as EnumDevices lists them, so a listed name finds its adapter.
        int32_t listed = 0;
        for (uint32_t i = 0;; ++i) {
            Gpu::Adapter* adapter = nullptr;
            if (m_factory->EnumAdapters1(i, &adapter) == Gpu::DXGI_ERROR_NOT_FOUND || !adapter)
                break;
            Gpu::AdapterDesc desc;
            adapter->GetDesc1(&desc);
            const std::string description = desc.Description.substr(0, 511);
            uint32_t level = 0;
            if (Core::ToLower(description) == "microsoft basic render driver" ||
                !ProbeFeatureLevel(adapter, &level) || level < Gpu::FEATURE_LEVEL_11_0) {
                adapter->Release();
                continue;
            }
            const int32_t index = listed++;
            const std::string name = Core::ToLower(description + " (" + std::to_string(index) + ")");
            // Each role holds a reference of its own; the loop's reference is given back below.
            if (!fallback) {
                fallback = adapter;
                fallbackIndex = index;
                adapter->AddRef();
            }
            if (!m_settings.adapterName.empty() && !requested && Core::StrICmp(m_settings.adapterName, name) == 0) {
                requested = adapter;
                requestedIndex = index;
                adapter->AddRef();
            }
            ORV_LOG(0, kModule) << "Found adapter: " << name;
            static const char* const kVendorWords[] = {"nvidia", "geforce", "quadro", "radeon", "firepro", "amd"};
            const bool vendor = std::any_of(std::begin(kVendorWords), std::end(kVendorWords),
                                            [&name](const char* word) { return name.find(word) != std::string::npos; });
            if (vendor && !preferred) {
                preferred = adapter;
                preferredIndex = index;
                adapter->AddRef();
            }
            adapter->Release();
        }
        int32_t chosenIndex = 0;
        if (requested) {
            chosen = requested;
            chosenIndex = requestedIndex;
        } else if (preferred) {
            chosen = preferred;
            chosenIndex = preferredIndex;
        } else if (fallback) {
            chosen = fallback;
            chosenIndex = fallbackIndex;
        }
        if (chosen)
            chosen->AddRef();
        for (Gpu::Adapter* role : {fallback, requested, preferred})
            Gpu::SafeRelease(role);
        if (!chosen) {
            ORV_LOG(1, kModule) << "No DX11-compatible DirectX device found.";
            return false;
        }
        Gpu::AdapterDesc desc;
        chosen->GetDesc1(&desc);
        const std::string description = desc.Description.substr(0, 511);
        m_adapterDisplayName = description + " (" + std::to_string(chosenIndex) + ")";
        m_driverVersion = LookupDriverVersion(desc);
        ORV_LOG(0, kModule) << "Using adapter: " << Core::ToLower(m_adapterDisplayName) << ", version: " << m_driverVersion
                            << ", dedicated VRAM: " << (desc.DedicatedVideoMemory >> 20) << " gb";
    }

    ORV_LOG(0, kModule) << "Creating DirectX device.";
    uint32_t level = 0;
    if (!ProbeFeatureLevel(chosen, &level)) {
        ORV_LOG(1, kModule) << "Unable to get DirectX feature level.";
        ORV_LOG_AT(2, kModule, __LINE__, "false") << "unable to create device";
        Gpu::SafeRelease(chosen);
        return false;
    }
    if (level < Gpu::FEATURE_LEVEL_11_0) {
        ORV_LOG(1, kModule) << "Device does not support DirectX11. Unable to continue.";
        ORV_LOG_AT(2, kModule, __LINE__, "false") << "DirectX11 device required.";
        Gpu::SafeRelease(chosen);
        return false;
    }
    if (m_settings.multisample == 0)
        m_settings.multisample = 1;

    const int32_t width = ClampSize(m_settings.width);
    const int32_t height = ClampSize(m_settings.height);
    m_swapChainDesc = Gpu::SwapChainDesc();
    m_swapChainDesc.BufferDesc.Width = static_cast<uint32_t>(width);
    m_swapChainDesc.BufferDesc.Height = static_cast<uint32_t>(height);
    m_swapChainDesc.BufferDesc.Format = kFormatRGBA8;
    m_swapChainDesc.BufferDesc.RefreshRate.Numerator = static_cast<uint32_t>(std::max(m_settings.refreshRate, 0));
    m_swapChainDesc.BufferDesc.RefreshRate.Denominator = m_settings.refreshRate != 0 ? 1u : 0u;
    m_swapChainDesc.SampleDesc.Count = 1;
    m_swapChainDesc.SampleDesc.Quality = 0;
    m_swapChainDesc.BufferUsage = Gpu::DXGI_USAGE_RENDER_TARGET_OUTPUT;
    m_swapChainDesc.BufferCount = 4;
    m_swapChainDesc.Windowed = true;
    m_swapChainDesc.SwapEffect = Gpu::DXGI_SWAP_EFFECT_DISCARD;
    m_swapChainDesc.Flags = 0;
    m_swapChainDesc.OutputWindow = (*windows.At(0)) ? (*windows.At(0))->GetHandle() : nullptr;

    static const uint32_t kLevels[] = {Gpu::FEATURE_LEVEL_11_0, Gpu::FEATURE_LEVEL_10_1, Gpu::FEATURE_LEVEL_10_0};
    Gpu::Device* device = nullptr;
    Gpu::Context* context = nullptr;
    if (Gpu::Failed(Gpu::CreateDeviceOnAdapter(chosen, 0, kLevels, 3, &device, &level, &context))) {
        ORV_LOG(1, kModule) << "Unable to create DirectX device.";
        Gpu::SafeRelease(chosen);
        return false;
    }
    software.reset();
    // A second Create replaces the device of the first.
    Gpu::SafeRelease(m_context);
    Gpu::SafeRelease(m_device);
    m_device = device;
    m_context = context;

    // An adapter without outputs (headless, or the software rasteriser) is valid: only a
    // description that was read and failed stops the creation.
    bool outputDescFailed = false;
    const uint32_t windowCount = m_windows.GetCount();
    for (uint32_t i = 0; i < windowCount; ++i) {
        Core::Window* window = *m_windows.At(i);
        uint32_t outputIndex = 0;
        if (windowCount > 1) {
            outputIndex = i;
        } else if (chosen && !m_settings.outputName.empty()) {
            for (uint32_t o = 0;; ++o) {
                Gpu::Output* output = nullptr;
                if (chosen->EnumOutputs(o, &output) == Gpu::DXGI_ERROR_NOT_FOUND || !output)
                    break;
                Gpu::OutputDesc desc;
                const bool match = Gpu::Succeeded(output->GetDesc(&desc)) && desc.DeviceName == m_settings.outputName;
                output->Release();
                if (match) {
                    outputIndex = o;
                    break;
                }
            }
        }
        Gpu::Output* output = nullptr;
        if (chosen)
            chosen->EnumOutputs(outputIndex, &output);
        if (!output && i > 0)
            continue;
        m_swapChainDesc.OutputWindow = window ? window->GetHandle() : nullptr;
        m_swapChainDesc.BufferUsage |= Gpu::DXGI_USAGE_SHADER_INPUT;
        if (output) {
            Gpu::OutputDesc desc;
            const Gpu::Result read = output->GetDesc(&desc);
            outputDescFailed = outputDescFailed || read != Gpu::S_OK;
            if (read == Gpu::S_OK && window) {
                const Platform::Rect monitor = MonitorRect(desc);
                window->SetPosition(monitor.left, monitor.top);
            }
        }
        ORV_LOG(0, kModule) << "Creating Swap Chain : " << m_swapChainDesc.BufferDesc.Width << " x "
                            << m_swapChainDesc.BufferDesc.Height;
        Gpu::SwapChain* created = nullptr;
        const Gpu::Result result = m_factory->CreateSwapChain(m_device, &m_swapChainDesc, &created);
        if (Gpu::Succeeded(result) && created) {
            ORV_LOG(0, kModule) << "Swap Chain creation successful";
            auto* swapChain = new SwapChain(created, m_swapChainDesc, window, output, false);
            if (swapChain->CreateBackBuffer()) {
                swapChain->SetViewportToBackBuffer();
                m_swapChains.PushBack(swapChain);
            } else {
                swapChain->Release();
            }
        } else {
            ORV_LOG(1, kModule) << "Swap Chain creation failed: " << result;
        }
        Gpu::SafeRelease(created);
        Gpu::SafeRelease(output);
    }
    Gpu::SafeRelease(chosen);

    if (outputDescFailed || !m_device || !m_context) {
        ORV_LOG_AT(2, kModule, __LINE__, "false") << "Unable to create D3D11 Device.";
        return false;
    }

    m_featureLevel = level;
    m_viewport = Gpu::Viewport();
    m_viewport.Width = static_cast<float>(width);
    m_viewport.Height = static_cast<float>(height);
    m_context->RSSetViewports(1, &m_viewport);

    CreateDeviceObjects();
    EnsureOutputTargets(static_cast<uint32_t>(width), static_cast<uint32_t>(height));

    if (m_settings.fullscreen) {
        SwitchWindowsFullscreen(true);
        for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i) {
            auto* swapChain = static_cast<SwapChain*>(*m_swapChains.At(i));
            if (swapChain && !swapChain->IsSecondary() && swapChain->GetSwapChain())
                swapChain->GetSwapChain()->SetFullscreenState(true, swapChain->GetOutput());
        }
    }
    ORV_LOG(0, kModule) << "Renderdevice creation completed successfully.";
    return true;
}

void RenderDevice::CreateDeviceObjects()
{
    // Targets lent from the old pool go back before it is replaced.
    ReturnOutputTargets();
    if (m_hostDepth && m_renderTargetCache)
        m_renderTargetCache->UnlockDepthStencil(m_hostDepth);
    m_hostDepth = nullptr;
    DestroyRenderTargetCache();
    CreateRenderTargetCache();
    if (m_statisticsText)
        m_statisticsText->Release();
    m_statisticsText = new BitmapText();
    m_statisticsText->Create("Segoe UI", 18);
    if (m_quad)
        m_quad->Release();
    m_quad = new DrawTexturedQuad();
    m_quad->Create();
    if (m_drawContext)
        m_drawContext->Release();
    m_drawContext = new DrawContext();
    m_drawContext->Create();
    RenderDeviceServices& services = GetRenderDeviceServices();
    DeleteService(m_ncamHandler);
    if (services.makeNCAMHandler)
        m_ncamHandler = services.makeNCAMHandler();
    DeleteService(m_realsense2StreamerHandler);
    if (services.makeRealsense2StreamerHandler)
        m_realsense2StreamerHandler = services.makeRealsense2StreamerHandler();
    delete m_ndiHandler;
    m_ndiHandler = nullptr;
    DestroyGPUTimer();
    CreateGPUTimer();
    for (TimeStampQuery*& query : m_frameQueries) {
        if (query)
            query->Release();
        query = new TimeStampQuery();
        query->Create();
    }
    m_frameQueryCount = 0;
}

void RenderDevice::EnsureOutputTargets(uint32_t width, uint32_t height)
{
    if (!m_renderTargetCache) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_renderTargetCache") << "";
        return;
    }
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    if (!m_outputTarget)
        m_outputTarget = m_renderTargetCache->LockRenderTarget(w, h, kFormatRGBA16F, 1);
    if (!m_outputDepth)
        m_outputDepth = m_renderTargetCache->LockDepthStencil(w, h, kFormatD24S8, 1);
    if (!m_presentTarget)
        m_presentTarget = m_renderTargetCache->LockRenderTarget(w, h, kFormatRGBA8, 1);
}

void RenderDevice::SwitchWindowsFullscreen(bool fullscreen)
{
    for (uint32_t i = 0; i < m_windows.GetCount(); ++i) {
        Core::Window* window = *m_windows.At(i);
        if (!window)
            continue;
        window->SetFullscreen(fullscreen);
    }
}

// ---- host mode ------------------------------------------------------------------------------

bool RenderDevice::InitFromHostDevice(Gpu::Device* hostDevice, Gpu::Context* hostContext)
{
    AdoptHostDevice(hostDevice, hostContext);
    if (m_device && m_context)
        CreateDeviceObjects();
    return true;
}

bool RenderDevice::AdoptHostDevice(Gpu::Device* hostDevice, Gpu::Context* hostContext)
{
    m_featureLevel = 0xB000;
    m_settings.width = 1024;
    m_settings.height = 768;
    if (hostDevice)
        hostDevice->AddRef();
    if (hostContext)
        hostContext->AddRef();
    Gpu::SafeRelease(m_device);
    Gpu::SafeRelease(m_context);
    m_device = hostDevice;
    m_context = hostContext;
    m_viewport = Gpu::Viewport();
    m_viewport.Width = 1024.0f;
    m_viewport.Height = 768.0f;
    return true;
}

bool RenderDevice::SetHostRenderTarget(Gpu::Texture2D* texture, Gpu::View* view)
{
    if (!texture && !view) {
        if (m_hostTarget) {
            m_hostTarget->Release();
            m_hostTarget = nullptr;
        }
        return true;
    }
    auto* rtv = static_cast<Gpu::RenderTargetView*>(view);
    if (m_hostTarget) {
        // The wrapper stays when each side it holds is the one given (a side it does not
        // hold matches anything).
        Texture* held = m_hostTarget->GetTexture();
        Gpu::Texture2D* heldTexture = held ? held->GetTexture2D() : nullptr;
        const bool sameTexture = !heldTexture || heldTexture == texture;
        const bool sameView = !m_hostTarget->GetView() || m_hostTarget->GetView() == rtv;
        if (sameTexture && sameView)
            return true;
        m_hostTarget->Release();
        m_hostTarget = nullptr;
    }
    m_hostTarget = new RenderTarget();
    if (rtv) {
        Gpu::Texture2DDesc desc;
        if (texture)
            desc = texture->Desc();
        m_hostTarget->CreateFromView(rtv, desc);
    } else {
        texture->AddRef();
        m_hostTarget->CreateFromTexture(texture);
    }
    m_settings.width = static_cast<int32_t>(m_hostTarget->GetWidth());
    m_settings.height = static_cast<int32_t>(m_hostTarget->GetHeight());
    m_viewport.Width = static_cast<float>(m_hostTarget->GetWidth());
    m_viewport.Height = static_cast<float>(m_hostTarget->GetHeight());
    return true;
}

void RenderDevice::SaveRenderTargets()
{
    if (!m_context || !m_hostTarget)
        return;
    Gpu::SafeRelease(m_savedHostView);
    Gpu::SafeRelease(m_savedHostDepthView);
    m_context->OMGetRenderTargets(1, &m_savedHostView, &m_savedHostDepthView);
    m_context->RSSetViewports(1, &m_viewport);
}

void RenderDevice::RestoreRenderTargets()
{
    if (!m_context)
        return;
    m_context->OMSetRenderTargets(m_savedHostView ? 1 : 0, m_savedHostView ? &m_savedHostView : nullptr,
                                  m_savedHostDepthView);
    Gpu::SafeRelease(m_savedHostView);
    Gpu::SafeRelease(m_savedHostDepthView);
    if (m_hostTarget) {
        m_hostTarget->Release();
        m_hostTarget = nullptr;
    }
}

} // namespace Orvane::D3D11
