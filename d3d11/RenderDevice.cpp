#include "d3d11/RenderDevice.h"

#include <algorithm>

#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderDeviceServices.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/View.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\RenderDevice";
}

RenderDevice* RenderDevice::s_d3d11Instance = nullptr;

RenderDevice::RenderDevice()
{
    m_clock.Start();
    if (s_d3d11Instance != nullptr)
        ORV_LOG_AT(2, kModule, __LINE__, "g_renderDevice == 0") << "renderdevice instance allready created";
    s_d3d11Instance = this;
}

bool RenderDevice::CreateRenderTargetCache()
{
    if (!m_renderTargetCache)
        m_renderTargetCache = new RenderTargetCache();
    return true;
}

void RenderDevice::DestroyRenderTargetCache()
{
    if (m_renderTargetCache) {
        m_renderTargetCache->Release();
        m_renderTargetCache = nullptr;
    }
}

void RenderDevice::ClearRenderTargetCache()
{
    if (m_renderTargetCache)
        m_renderTargetCache->ReleaseUnlocked();
}

void RenderDevice::DeleteService(DeviceService*& service)
{
    delete service;
    service = nullptr;
}

bool RenderDevice::CreateGPUTimer()
{
    if (!m_gpuTimer)
        m_gpuTimer = new GPUTimer();
    return true;
}

void RenderDevice::DestroyGPUTimer()
{
    delete m_gpuTimer;
    m_gpuTimer = nullptr;
}

void RenderDevice::Register(Core::RenderDeviceListener* listener)
{
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance())
        device->AddListener(listener);
}

void RenderDevice::Unregister(Core::RenderDeviceListener* listener)
{
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance())
        device->RemoveListener(listener);
}

bool RenderDevice::RegisterShader(Shader* shader)
{
    if (shader == nullptr) {
        ORV_LOG_AT(2, kModule, __LINE__, "shader != 0") << "invalid shader ptr";
        return false;
    }
    m_shaders.push_back(shader);
    return true;
}

bool RenderDevice::UnregisterShader(Shader* shader)
{
    auto it = std::find(m_shaders.begin(), m_shaders.end(), shader);
    if (it == m_shaders.end())
        return false;
    m_shaders.erase(it);
    return true;
}

// ---- target and viewport binding ---------------------------------------------------------

bool RenderDevice::SetRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                                    bool readOnlyDepth)
{
    if (count > 8) {
        ORV_LOG(1, kModule) << "Error: number of render targets exceeds max simultaneous render target count.";
        return false;
    }
    const RenderTarget* first = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderTarget* target = targets[i];
        if (!target)
            continue;
        if (!first) {
            first = target;
        } else if (target->GetWidth() != first->GetWidth() || target->GetHeight() != first->GetHeight()) {
            ORV_LOG(1, kModule) << "Error: render targets have mismatched sizes.";
            return false;
        }
    }
    if (depthStencil && first &&
        (depthStencil->GetWidth() != first->GetWidth() || depthStencil->GetHeight() != first->GetHeight())) {
        ORV_LOG(1, kModule) << "Error: depth stencil has mismatched size with render targets.";
        return false;
    }
    if (!m_context)
        return true;
    Gpu::RenderTargetView* views[8] = {};
    for (uint32_t i = 0; i < count; ++i)
        views[i] = targets[i] ? targets[i]->GetView() : nullptr;
    Gpu::DepthStencilView* depth = nullptr;
    if (depthStencil)
        depth = readOnlyDepth ? depthStencil->GetReadOnlyView() : depthStencil->GetView();
    m_context->OMSetRenderTargets(count, count ? views : nullptr, depth);
    return true;
}

bool RenderDevice::PushRenderTargets(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                                     bool readOnlyDepth)
{
    // Push binds the new top itself.
    return m_renderTargetStack.Push(targets, count, depthStencil, readOnlyDepth);
}

bool RenderDevice::PopRenderTargets()
{
    return m_renderTargetStack.Pop();
}

void RenderDevice::SetViewport(float top, float width, float height)
{
    if (!m_context)
        return;
    Gpu::Viewport viewport;
    viewport.TopLeftY = top;
    viewport.Width = width;
    viewport.Height = height;
    m_context->RSSetViewports(1, &viewport);
}

void RenderDevice::SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    m_viewport.TopLeftX = static_cast<float>(x);
    m_viewport.TopLeftY = static_cast<float>(y);
    m_viewport.Width = static_cast<float>(width);
    m_viewport.Height = static_cast<float>(height);
}

void RenderDevice::GetViewportRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    x = static_cast<int32_t>(m_viewport.TopLeftX);
    y = static_cast<int32_t>(m_viewport.TopLeftY);
    width = static_cast<int32_t>(m_viewport.Width);
    height = static_cast<int32_t>(m_viewport.Height);
}

} // namespace Orvane::D3D11
