// Loss and reset of device state, output size changes, the full-screen switch, shutdown,
// and the extra (secondary) swap chains.
#include "d3d11/RenderDevice.h"

#include "Core/Math/Colour.h"
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/Log.h"
#include "Core/System/Window.h"
#include "d3d11/BitmapText.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawContext.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/GpuQuery.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderDeviceSwapChain.h"
#include "d3d11/RenderDeviceWindowCapture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Object.h"
#include "platform/gpu/View.h"
#include "platform/window/NativeWindow.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <vector>

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\RenderDevice";

SwapChain* SwapChainAt(const Core::DynamicArray<Core::BaseSwapChain*>& list, uint32_t index)
{
    return static_cast<SwapChain*>(*list.At(index));
}

} // namespace

// ---- loss and reset -------------------------------------------------------------------------

bool RenderDevice::OnLostDevice()
{
    ORV_LOG(0, kModule) << "OnLostDevice";
    for (size_t i = m_listeners.size(); i-- > 0;)
        if (!m_listeners[i]->OnLostDevice())
            return false;
    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i)
        if (SwapChain* swapChain = SwapChainAt(m_swapChains, i))
            swapChain->ReleaseBackBuffer();
    return true;
}

bool RenderDevice::OnResetDevice()
{
    ORV_LOG(0, kModule) << "OnResetDevice";
    for (size_t i = 0; i < m_listeners.size(); ++i)
        if (!m_listeners[i]->OnResetDevice())
            return false;
    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i) {
        SwapChain* swapChain = SwapChainAt(m_swapChains, i);
        if (swapChain && !swapChain->CreateBackBuffer())
            return false;
    }
    m_frameQueryCount = 0;
    return true;
}

bool RenderDevice::Reset(int32_t width, int32_t height, Platform::WindowHandle window)
{
    int32_t bw = width;
    int32_t bh = height;
    Platform::Rect rect;
    if (window && m_settings.resetFromWindow != 0 && Platform::GetWindowRect(window, &rect)) {
        bw = std::abs(rect.Width());
        bh = std::abs(rect.Height());
    }
    if (bw == 0 || bh == 0) {
        ORV_LOG(0, kModule) << "Reset of D3D11 Device to size " << bw << " x " << bh << " requested, ignored.";
        return false;
    }
    m_settings.width = std::clamp(width, 4, 16384);
    m_settings.height = std::clamp(height, 4, 16384);
    bw = std::clamp(bw, 4, 16384);
    bh = std::clamp(bh, 4, 16384);
    ORV_LOG(0, kModule) << "Resetting D3D11 Device to size " << bw << " x " << bh;
    if (m_hmd) {
        m_settings.width = m_hmd->m_renderWidth;
        m_settings.height = m_hmd->m_renderHeight;
    }
    ResizeOutputTargets(static_cast<uint32_t>(m_settings.width), static_cast<uint32_t>(m_settings.height));
    if (m_context)
        m_context->ClearState();
    bool result = true;
    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i) {
        SwapChain* swapChain = SwapChainAt(m_swapChains, i);
        if (!swapChain || swapChain->IsSecondary() || !swapChain->GetSwapChain())
            continue;
        // The back buffer holds the swap chain's buffer, which cannot be resized while it is
        // referenced: let go of it, resize, and wrap the new buffer.
        swapChain->ReleaseBackBuffer();
        const Gpu::Result resized =
            swapChain->GetSwapChain()->ResizeBuffers(m_swapChainDesc.BufferCount, static_cast<uint32_t>(bw),
                                                     static_cast<uint32_t>(bh), m_swapChainDesc.BufferDesc.Format, 0);
        if (resized != Gpu::S_OK) {
            ORV_LOG(0, kModule) << "unable to reset d3d-device";
            result = false;
        } else {
            swapChain->Desc().BufferDesc.Width = static_cast<uint32_t>(bw);
            swapChain->Desc().BufferDesc.Height = static_cast<uint32_t>(bh);
        }
        if (swapChain->CreateBackBuffer())
            swapChain->SetViewportToBackBuffer();
    }
    SetViewportRect(0, 0, static_cast<uint32_t>(m_settings.width), static_cast<uint32_t>(m_settings.height));
    return result;
}

// ---- full screen ----------------------------------------------------------------------------

bool RenderDevice::ToggleFullscreen()
{
    ORV_LOG(0, kModule) << "toggle fullscreen";
    if (!OnLostDevice()) {
        ORV_LOG_AT(2, kModule, __LINE__, "false") << "unable to release device resources";
        return false;
    }
    Core::Window* first = m_windows.GetCount() ? *m_windows.At(0) : nullptr;
    const bool oldMode = first && first->IsFullscreen();
    const bool newMode = !oldMode;
    auto switchWindows = [this](bool fullscreen) {
        for (uint32_t i = 0; i < m_windows.GetCount(); ++i) {
            Core::Window* window = *m_windows.At(i);
            if (!window)
                continue;
            window->SetFullscreen(fullscreen);
            if (!window->IsFullscreen())
                window->CenterInParent();
        }
    };
    switchWindows(newMode);
    Gpu::Result failure = Gpu::S_OK;
    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i) {
        SwapChain* swapChain = SwapChainAt(m_swapChains, i);
        if (!swapChain || swapChain->IsSecondary() || !swapChain->GetSwapChain())
            continue;
        const Gpu::Result result =
            swapChain->GetSwapChain()->SetFullscreenState(newMode, newMode ? swapChain->GetOutput() : nullptr);
        if (Gpu::Failed(result))
            failure = result;
    }
    if (failure != Gpu::S_OK) {
        ORV_LOG(0, kModule) << "unable to reset device";
        if (OnResetDevice()) {
            switchWindows(oldMode);
            return false;
        }
        ORV_LOG(0, kModule) << "unable to reset device resources";
        return false;
    }
    if (OnResetDevice())
        return true;
    ORV_LOG_AT(2, kModule, __LINE__, "false") << "unable to reset device resources";
    return false;
}

// ---- shutdown -------------------------------------------------------------------------------

void RenderDevice::ReleaseResources()
{
    if (m_context) {
        ORV_LOG(0, kModule) << "Clearing Device Context";
        m_context->ClearState();
        m_context->Flush();
    }
    DisableReadback();
    for (TimeStampQuery*& query : m_frameQueries)
        Gpu::SafeRelease(query);
    DestroyGPUTimer();

    delete m_directShowHandler;
    m_directShowHandler = nullptr;
    delete m_mediaFoundationHandler;
    m_mediaFoundationHandler = nullptr;
    Gpu::SafeRelease(m_hmd);
    delete m_windowCapture;
    m_windowCapture = nullptr;
    Gpu::SafeRelease(m_readbackTexture);
    Gpu::SafeRelease(m_statisticsText);
    // The device's own targets go before the pool they were lent from.
    ReturnOutputTargets();
    if (m_hostDepth && m_renderTargetCache)
        m_renderTargetCache->UnlockDepthStencil(m_hostDepth);
    m_hostDepth = nullptr;
    Gpu::SafeRelease(m_hostTarget);
    m_framePushed = false;
    DestroyRenderTargetCache();
    Gpu::SafeRelease(m_quad);

    delete m_auxiliaryRecord;
    m_auxiliaryRecord = nullptr;
    DeleteService(m_ncamHandler);
    delete m_ndiHandler;
    m_ndiHandler = nullptr;
    delete m_perceptionNeuron;
    m_perceptionNeuron = nullptr;
    delete m_enliven;
    m_enliven = nullptr;
    Gpu::SafeRelease(m_drawContext);
    DeleteService(m_realsense2StreamerHandler);
    delete m_xsens;
    m_xsens = nullptr;
    delete m_blacktrax;
    m_blacktrax = nullptr;

    StopKinect1();
    StopKinect2();
    StopKinect4();
    StopRealsense2();
    DeleteService(m_depthCameraHandler);
    DeleteService(m_realsense2Handler);
    DeleteService(m_videoPrefetcher);

    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i)
        if (Core::BaseSwapChain* swapChain = *m_swapChains.At(i))
            swapChain->Release();
    m_swapChains.Clear();
}

void RenderDevice::Close()
{
    ORV_LOG(0, kModule) << "RenderDevice.Close";
    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i) {
        SwapChain* swapChain = SwapChainAt(m_swapChains, i);
        if (swapChain && swapChain->GetSwapChain())
            swapChain->GetSwapChain()->SetFullscreenState(false, nullptr);
    }
    if (m_directShowHandler) {
        ORV_LOG(0, kModule) << "Releasing DirectShow";
        m_directShowHandler->StopAllCaptures();
    }
    if (m_mediaFoundationHandler) {
        ORV_LOG(0, kModule) << "Releasing MediaFoundation";
        m_mediaFoundationHandler->Shutdown();
    }
    if (m_hmd) {
        ORV_LOG(0, kModule) << "Releasing Oculus Rift";
        Gpu::SafeRelease(m_hmd);
    }
    if (m_context) {
        ORV_LOG(0, kModule) << "Clearing Device Context";
        m_context->ClearState();
        m_context->Flush();
    }
    ORV_LOG(0, kModule) << "Releasing Device Context";
    Gpu::SafeRelease(m_savedHostView);
    Gpu::SafeRelease(m_savedHostDepthView);
    Gpu::SafeRelease(m_context);
    ORV_LOG(0, kModule) << "Releasing Swap Chains";
    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i)
        if (Core::BaseSwapChain* swapChain = *m_swapChains.At(i))
            swapChain->Release();
    m_swapChains.Clear();
    ORV_LOG(0, kModule) << "Releasing Factory";
    Gpu::SafeRelease(m_factory);
    ORV_LOG(0, kModule) << "Releasing D3D";
    try {
        Gpu::SafeRelease(m_device);
    } catch (...) {
        ORV_LOG(1, kModule) << "Releasing D3D Device failed caused an exception.";
    }
    ORV_LOG(0, kModule) << "Deleting DirectShow Handler";
    delete m_directShowHandler;
    m_directShowHandler = nullptr;
    ORV_LOG(0, kModule) << "Destroying Render Windows";
    ReleaseWindows();
    ORV_LOG(0, kModule) << "RenderDevice.Close Completed.";
}

RenderDevice::~RenderDevice()
{
    ORV_LOG(0, kModule) << "RenderDevice::Destructor";
    ReleaseResources();
    if (!m_listeners.empty()) {
        ORV_LOG(1, kModule) << "Not all render device listeners were removed.";
        ORV_LOG_AT(2, kModule, __LINE__, "m_listeners.size() == 0") << "not all listeners removed (possible memleak)";
    }
    Close();
    if (s_d3d11Instance == this)
        s_d3d11Instance = nullptr;
    Gpu::SafeRelease(m_factory);
    m_shaders.clear();
}

// ---- extra swap chains ----------------------------------------------------------------------

Core::BaseSwapChain* RenderDevice::CreateSwapChain(Core::Window* window)
{
    if (!m_factory || !m_device || !window)
        return nullptr;
    if (m_context) {
        m_context->ClearState();
        m_context->Flush();
    }
    Platform::Rect client;
    Platform::GetClientRect(window->GetHandle(), &client);
    Gpu::SwapChainDesc desc;
    desc.BufferDesc.Width = static_cast<uint32_t>(std::clamp(std::abs(client.right - client.left), 16, 16384));
    desc.BufferDesc.Height = static_cast<uint32_t>(std::clamp(std::abs(client.bottom - client.top), 16, 16384));
    desc.BufferDesc.RefreshRate = Gpu::Rational();
    desc.BufferDesc.Format = 28; // DXGI_FORMAT_R8G8B8A8_UNORM
    desc.SampleDesc.Count = 4;
    desc.SampleDesc.Quality = 0;
    desc.BufferUsage = Gpu::DXGI_USAGE_RENDER_TARGET_OUTPUT | Gpu::DXGI_USAGE_SHADER_INPUT;
    desc.BufferCount = 3;
    desc.OutputWindow = window->GetHandle();
    desc.Windowed = true;
    desc.SwapEffect = Gpu::DXGI_SWAP_EFFECT_DISCARD;
    desc.Flags = 0;
    ORV_LOG(0, kModule) << "Creating swap chain: " << desc.BufferDesc.Width << " x " << desc.BufferDesc.Height;
    Gpu::SwapChain* created = nullptr;
    Gpu::Result result = Gpu::E_FAIL;
    try {
        result = m_factory->CreateSwapChain(m_device, &desc, &created);
    } catch (const std::exception&) {
        ORV_LOG(1, kModule) << "Exception caught when trying to create swap chain.";
        return nullptr;
    }
    ORV_LOG(0, kModule) << "Swap chain create result: " << result;
    if (Gpu::Failed(result) || !created) {
        ORV_LOG(1, kModule) << "Failed to create swap chain.";
        Gpu::SafeRelease(created);
        return nullptr;
    }
    ORV_LOG(0, kModule) << "Swap chain created.";
    auto* swapChain = new SwapChain(created, desc, window, nullptr, true);
    created->Release();
    swapChain->CreateBackBuffer();
    if (!swapChain->GetBackBuffer()) {
        ORV_LOG(1, kModule) << "Failed to get back buffer for swap chain.";
        swapChain->Release();
        return nullptr;
    }
    ORV_LOG(0, kModule) << "Swap chain back buffer created.";
    swapChain->SetViewportToBackBuffer();
    m_swapChains.PushBack(swapChain);
    return swapChain;
}

void RenderDevice::DestroySwapChain(Core::BaseSwapChain* swapChain)
{
    if (m_context) {
        m_context->ClearState();
        m_context->Flush();
    }
    const uint32_t count = m_swapChains.GetCount();
    uint32_t at = 0;
    while (at < count && *m_swapChains.At(at) != swapChain)
        ++at;
    if (at == count || !swapChain)
        return;
    auto* ours = static_cast<SwapChain*>(swapChain);
    if (ours->GetSwapChain())
        ours->GetSwapChain()->SetFullscreenState(false, nullptr);
    std::vector<Core::BaseSwapChain*> kept;
    for (uint32_t i = 0; i < count; ++i)
        if (i != at)
            kept.push_back(*m_swapChains.At(i));
    m_swapChains.Clear();
    for (Core::BaseSwapChain* entry : kept)
        m_swapChains.PushBack(entry);
    // The list's reference goes; whoever else holds one keeps the object alive.
    ours->Release();
}

bool RenderDevice::BeginSwapChainFrame(Core::BaseSwapChain* swapChain)
{
    auto* ours = dynamic_cast<SwapChain*>(swapChain);
    if (!ours || !ours->GetSwapChain())
        return false;
    if (m_inFrame) {
        ORV_LOG(1, kModule) << "Already began frame";
        return false;
    }
    RenderTarget* backBuffer = ours->GetBackBuffer();
    if (!backBuffer)
        return false;
    PushBackBuffer(backBuffer);
    if (m_context) {
        Gpu::Rect scissor;
        scissor.left = 0;
        scissor.top = 0;
        scissor.right = static_cast<int32_t>(backBuffer->GetWidth());
        scissor.bottom = static_cast<int32_t>(backBuffer->GetHeight());
        m_context->RSSetScissorRects(1, &scissor);
    }
    m_inFrame = true;
    return true;
}

void RenderDevice::EndSwapChainFrame(Core::BaseSwapChain* swapChain)
{
    auto* ours = dynamic_cast<SwapChain*>(swapChain);
    if (!ours || !ours->GetSwapChain() || !ours->GetBackBuffer())
        return;
    PopRenderTargets();
    m_inFrame = false;
}

void RenderDevice::ClearRenderTarget(const Core::Colour& colour)
{
    if (RenderTarget* target = m_renderTargetStack.GetRenderTarget(0))
        target->Clear(colour.ToPackedARGB());
}

} // namespace Orvane::D3D11
