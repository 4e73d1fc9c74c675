// The frame cycle (BeginFrame, EndFrame), presentation into the output windows and feeds,
// output-target sizing and render-target cache upkeep.
#include "d3d11/RenderDevice.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "Core/System/OutputFeedManager.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/GpuQuery.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderDeviceSwapChain.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\RenderDevice";
constexpr uint32_t kFrameFormatD24S8 = 45; // DXGI_FORMAT_D24_UNORM_S8_UINT
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

SwapChain* FrameSwapChainAt(const Core::DynamicArray<Core::BaseSwapChain*>& list, uint32_t index)
{
    return static_cast<SwapChain*>(*list.At(index));
}

// A main swap chain that can be drawn: not secondary, with a swap chain and a back buffer.
bool IsDrawable(const SwapChain* swapChain)
{
    return swapChain && !swapChain->IsSecondary() && swapChain->GetSwapChain() && swapChain->GetBackBuffer();
}
} // namespace

// ---- frame ----------------------------------------------------------------------------------

void RenderDevice::IssueFrameQuery()
{
    // Counted in unsigned arithmetic: a player running for months wraps the count, and
    // 2^32 is a multiple of the 8 query sets, so the ring stays in step.
    const uint32_t count = static_cast<uint32_t>(m_frameQueryCount);
    if (TimeStampQuery* query = m_frameQueries[count % 8])
        query->Take();
    m_frameQueryCount = static_cast<int32_t>(count + 1u);
}

void RenderDevice::UpdateServices()
{
    if (m_directShowHandler)
        m_directShowHandler->UpdateCaptures();
    if (m_mediaFoundationHandler)
        m_mediaFoundationHandler->UpdateCaptures();
    if (m_hmd)
        m_hmd->BeginFrame();
    if (m_ncamHandler)
        m_ncamHandler->Update();
    if (m_ndiHandler)
        m_ndiHandler->UpdateReceivers();
    if (m_perceptionNeuron)
        m_perceptionNeuron->Update();
    if (m_enliven)
        m_enliven->Update();
    if (m_kinect2Handler)
        m_kinect2Handler->Update();
    if (m_kinect4Handler)
        m_kinect4Handler->Update();
    if (m_xsens)
        m_xsens->Update();
    if (m_blacktrax)
        m_blacktrax->Update();
    if (const auto& update = GetRenderDeviceServices().updateProcessManagers)
        update();
}

bool RenderDevice::BeginFrame()
{
    if (m_inFrame)
        ORV_LOG(1, kModule) << "Already began frame.";
    if (m_device) {
        const Gpu::Result reason = m_device->GetDeviceRemovedReason();
        if (reason != Gpu::S_OK) {
            ORV_LOG(1, kModule) << "The D3D11 Device has been lost (" << GetDXGIErrorName(reason)
                                << "). This is bad. If in Kestrin, the host application should determine why the "
                                   "device has been lost.";
            m_deviceLost = true;
        }
    }
    m_inFrame = true;
    if (m_renderTargetCache)
        m_renderTargetCache->Age();
    if (!m_hostTarget)
        IssueFrameQuery();
    if (m_gpuTimer)
        m_gpuTimer->BeginFrame();
    if (m_hostDepth) {
        if (m_renderTargetCache)
            m_renderTargetCache->UnlockDepthStencil(m_hostDepth);
        m_hostDepth = nullptr;
    }
    if (m_hostTarget) {
        if (m_renderTargetCache)
            m_hostDepth = m_renderTargetCache->LockDepthStencil(
                static_cast<int32_t>(m_hostTarget->GetWidth()), static_cast<int32_t>(m_hostTarget->GetHeight()),
                kFrameFormatD24S8, std::max(1u, m_hostTarget->GetDesc().SampleDesc.Count));
        if (m_hostDepth && m_context && m_hostDepth->GetView())
            m_context->ClearDepthStencilView(m_hostDepth->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
        RenderTarget* target = m_hostTarget;
        PushRenderTargets(&target, 1, m_hostDepth, false);
        m_framePushed = true;
    } else if (m_outputTarget && m_outputDepth) {
        RenderTarget* target = m_outputTarget;
        PushRenderTargets(&target, 1, m_outputDepth, false);
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        m_renderTargetStack.Clear(clear, 1.0f);
        m_framePushed = true;
    }
    UpdateServices();
    return true;
}

bool RenderDevice::EndFrame()
{
    if (m_deviceLost) {
        // The frame's targets still come off the stack, so a lost device does not grow it
        // frame after frame; the frame itself stays open.
        if (m_framePushed) {
            PopRenderTargets();
            m_framePushed = false;
        }
        if (m_hostDepth) {
            if (m_renderTargetCache)
                m_renderTargetCache->UnlockDepthStencil(m_hostDepth);
            m_hostDepth = nullptr;
        }
        return false;
    }
    if (!m_inFrame)
        ORV_LOG(1, kModule) << "Not began frame.";
    if (m_hostTarget) {
        PopRenderTargets();
        m_framePushed = false;
        if (m_hostDepth) {
            if (m_renderTargetCache)
                m_renderTargetCache->UnlockDepthStencil(m_hostDepth);
            m_hostDepth = nullptr;
        }
        if (m_ndiHandler && m_ndiHandler->IsSending())
            m_ndiHandler->SendFrame(m_hostTarget->GetTexture());
    } else if (m_outputTarget && m_outputDepth) {
        PopRenderTargets();
        m_framePushed = false;
        if (m_presentTarget) {
            RenderTarget* target = m_presentTarget;
            PushRenderTargets(&target, 1, nullptr, false);
            if (m_quad)
                m_quad->RenderQuad(m_outputTarget->GetTexture(), Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f),
                                   false, Core::Colour(0.0f, 0.0f, 0.0f, 1.0f), false, false, false);
            PopRenderTargets();
        }
        if (m_ndiHandler && m_ndiHandler->IsSending())
            m_ndiHandler->SendFrame(m_presentTarget ? m_presentTarget->GetTexture() : m_outputTarget->GetTexture());
    }
    if (!m_hostTarget)
        IssueFrameQuery();
    if (m_context) {
        m_context->GSSetShader(nullptr);
        m_context->VSSetShader(nullptr);
        m_context->PSSetShader(nullptr);
        m_context->CSSetShader(nullptr);
        m_context->HSSetShader(nullptr);
        m_context->DSSetShader(nullptr);
        m_context->ClearState();
    }
    if (m_gpuTimer)
        m_gpuTimer->EndFrame();
    // A shader told of the frame end may unregister itself; walk a copy.
    const std::vector<Shader*> shaders = m_shaders;
    for (Shader* shader : shaders)
        shader->OnEndFrame();
    m_inFrame = false;
    return true;
}

// ---- presentation ---------------------------------------------------------------------------

void RenderDevice::ComputePresentScale(uint32_t frameWidth, uint32_t frameHeight, uint32_t bufferWidth,
                                       uint32_t bufferHeight, float scale[2]) const
{
    scale[0] = m_presentScale[0];
    scale[1] = m_presentScale[1];
    if (frameWidth == 0 || frameHeight == 0 || bufferWidth == 0 || bufferHeight == 0)
        return;
    const float fw = static_cast<float>(frameWidth);
    const float fh = static_cast<float>(frameHeight);
    const float bw = static_cast<float>(bufferWidth);
    const float bh = static_cast<float>(bufferHeight);
    if (m_hmd || m_fitMode == 1) {
        const float r = (fw / fh) / (bw / bh);
        if (r < 1.0f)
            scale[0] *= r;
        else
            scale[1] /= r;
    } else if (m_fitMode == 2) {
        scale[0] = m_presentScale[0] * fw / bw;
        scale[1] = m_presentScale[1] * fh / bh;
    }
}

void RenderDevice::PushBackBuffer(RenderTarget* backBuffer)
{
    PushRenderTargets(&backBuffer, 1, nullptr, false);
    Gpu::Viewport viewport;
    viewport.Width = static_cast<float>(backBuffer->GetWidth());
    viewport.Height = static_cast<float>(backBuffer->GetHeight());
    viewport.MinDepth = m_viewport.MinDepth;
    viewport.MaxDepth = m_viewport.MaxDepth;
    m_renderTargetStack.SetViewport(viewport);
}

bool RenderDevice::PresentSwapChains(int32_t syncInterval)
{
    const int32_t interval = m_settings.vsync ? syncInterval : 0;
    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i) {
        SwapChain* swapChain = FrameSwapChainAt(m_swapChains, i);
        if (!swapChain || swapChain->IsSecondary())
            continue;
        if (!swapChain->Present(interval)) {
            ORV_LOG(0, kModule) << "device lost";
            m_deviceLost = true;
            return false;
        }
    }
    return true;
}

bool RenderDevice::Present(int32_t syncInterval)
{
    if (m_deviceLost)
        return false;
    RenderTarget* frame = m_presentTarget ? m_presentTarget : m_outputTarget;
    Texture* frameTexture = frame ? frame->GetTexture() : nullptr;
    // The Direct3D 11 device has no VR user interface of its own (GetVRUserInterface is null).
    if (m_hmd && frameTexture)
        m_hmd->SubmitFrame(frameTexture);
    if (frameTexture) {
        for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i) {
            SwapChain* swapChain = FrameSwapChainAt(m_swapChains, i);
            if (!IsDrawable(swapChain))
                continue;
            RenderTarget* backBuffer = swapChain->GetBackBuffer();
            backBuffer->Clear(kOpaqueBlack);
            PushBackBuffer(backBuffer);
            float scale[2];
            ComputePresentScale(frame->GetWidth(), frame->GetHeight(), backBuffer->GetWidth(), backBuffer->GetHeight(),
                                scale);
            const bool alphaAsColour = !m_hmd && static_cast<int32_t>(i) == m_keyOutputWindow;
            if (m_quad)
                m_quad->RenderQuad(frameTexture, Core::Vector2(scale[0], scale[1]),
                                   Core::Vector2(m_presentOffset[0], m_presentOffset[1]), false,
                                   Core::Colour(0.0f, 0.0f, 0.0f, 1.0f), alphaAsColour, false, false);
            PopRenderTargets();
        }
    }
    if (!PresentSwapChains(syncInterval))
        return false;
    if (m_hmd)
        m_hmd->EndFrame();
    return true;
}

bool RenderDevice::PresentFeeds(Core::OutputFeedManager* feeds, int32_t syncInterval)
{
    if (m_deviceLost)
        return false;
    if (!m_outputTarget || !feeds || m_fitMode == 0 || feeds->GetDisplays().GetCount() == 0 ||
        feeds->GetFeedRegions().GetCount() == 0)
        return Present(syncInterval);
    RenderTarget* source = m_presentTarget ? m_presentTarget : m_outputTarget;
    const float sw = static_cast<float>(source->GetWidth());
    const float sh = static_cast<float>(source->GetHeight());
    const auto& displays = feeds->GetDisplays();
    const auto& regions = feeds->GetFeedRegions();
    if (m_swapChains.GetCount() == 0)
        return true;
    for (uint32_t i = 0; i < m_swapChains.GetCount(); ++i) {
        SwapChain* swapChain = FrameSwapChainAt(m_swapChains, i);
        if (!IsDrawable(swapChain))
            continue;
        RenderTarget* backBuffer = swapChain->GetBackBuffer();
        backBuffer->Clear(kOpaqueBlack);
        PushBackBuffer(backBuffer);
        const Core::OutputDisplay* display = i < displays.GetCount() ? *displays.At(i) : nullptr;
        // Displays and sources without area have nothing to scale against and are skipped.
        if (display && m_quad && sw > 0.0f && sh > 0.0f) {
            const float w = static_cast<float>(display->m_right - display->m_left);
            const float h = static_cast<float>(display->m_bottom - display->m_top);
            for (uint32_t r = 0; r < regions.GetCount() && w > 0.0f && h > 0.0f; ++r) {
                const Core::OutputFeed* feed = *regions.At(r);
                if (!feed || feed->m_targetDisplay != static_cast<int32_t>(i))
                    continue;
                const Core::OutputFeedRect& s = feed->m_sourceRect;
                const Core::OutputFeedRect& d = feed->m_destRect;
                m_quad->RenderRect(source->GetTexture(),
                                   Core::Vector4(s.left / sw, 1.0f - s.top / sh, s.right / sw, 1.0f - s.bottom / sh),
                                   Core::Vector4(d.left / w, 1.0f - d.top / h, d.right / w, 1.0f - d.bottom / h));
            }
        }
        PopRenderTargets();
        m_renderTargetStack.SetViewport(m_viewport);
    }
    return PresentSwapChains(syncInterval);
}

void RenderDevice::Flush()
{
    if (m_context)
        m_context->Flush();
}

// ---- output targets and the cache -----------------------------------------------------------

void RenderDevice::ReturnOutputTargets()
{
    if (!m_renderTargetCache)
        return;
    if (m_outputTarget)
        m_renderTargetCache->UnlockRenderTarget(m_outputTarget);
    if (m_presentTarget)
        m_renderTargetCache->UnlockRenderTarget(m_presentTarget);
    if (m_outputDepth)
        m_renderTargetCache->UnlockDepthStencil(m_outputDepth);
    m_outputTarget = nullptr;
    m_presentTarget = nullptr;
    m_outputDepth = nullptr;
}

void RenderDevice::ResizeOutputTargets(uint32_t width, uint32_t height)
{
    if (m_hmd) {
        width = static_cast<uint32_t>(std::max(m_hmd->m_renderWidth, 0));
        height = static_cast<uint32_t>(std::max(m_hmd->m_renderHeight, 0));
    }
    const bool hadDepth = m_outputDepth != nullptr;
    if (m_renderTargetCache) {
        if (m_outputTarget && (m_outputTarget->GetWidth() != width || m_outputTarget->GetHeight() != height)) {
            m_renderTargetCache->UnlockRenderTarget(m_outputTarget);
            m_outputTarget = nullptr;
        }
        if (m_presentTarget && (m_presentTarget->GetWidth() != width || m_presentTarget->GetHeight() != height)) {
            m_renderTargetCache->UnlockRenderTarget(m_presentTarget);
            m_presentTarget = nullptr;
        }
        if (m_outputDepth && (m_outputDepth->GetWidth() != width || m_outputDepth->GetHeight() != height)) {
            m_renderTargetCache->UnlockDepthStencil(m_outputDepth);
            m_outputDepth = nullptr;
        }
    }
    if (hadDepth)
        EnsureOutputTargets(width, height);
}

void RenderDevice::TrimRenderTargetCache(int32_t megabytes)
{
    if (!m_renderTargetCache || megabytes == -1)
        return;
    const uint64_t budget = static_cast<uint64_t>(std::max(megabytes, 0)) * 1024u;
    if (budget >= m_renderTargetCache->GetMemorySizeKB())
        return;
    for (int32_t age : {128, 64, 32, 16, 8})
        if (m_renderTargetCache->Trim(age) <= budget)
            break;
}

bool RenderDevice::ReplaceOutputTarget(RenderTarget* target)
{
    if (!m_outputTarget || !m_renderTargetCache || m_hostTarget ||
        m_renderTargetStack.GetRenderTarget(0) != m_outputTarget)
        return false;
    m_renderTargetCache->UnlockRenderTarget(m_outputTarget);
    m_outputTarget = target;
    PopRenderTargets();
    RenderTarget* targets[1] = {m_outputTarget};
    PushRenderTargets(targets, 1, m_outputDepth, false);
    return true;
}

} // namespace Orvane::D3D11
