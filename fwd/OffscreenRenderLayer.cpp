#include "fwd/OffscreenRenderLayer.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"

#include <algorithm>

namespace Orvane::Fwd {

OffscreenRenderLayer::OffscreenRenderLayer() = default;

OffscreenRenderLayer::~OffscreenRenderLayer() { ReleaseOwnTargets(); }

void OffscreenRenderLayer::ReleaseOwnTargets()
{
    ReleaseTargets();
    if (m_depthStencil) {
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        if (device && device->GetRenderTargetCache())
            device->GetRenderTargetCache()->UnlockDepthStencil(m_depthStencil);
        m_depthStencil = nullptr;
    }
    m_fresh = false;
}

void OffscreenRenderLayer::GetTargetSize(const RenderContext& context, uint32_t& width, uint32_t& height) const
{
    width = m_sizeOverride[0];
    height = m_sizeOverride[1];
    if (width > 0 && height > 0)
        return;
    const PixelRect* rects[2] = {&context.m_viewportRect, &context.m_outputRect};
    for (const PixelRect* rect : rects) {
        width = static_cast<uint32_t>(std::max(0, rect->m_x1 - rect->m_x0));
        height = static_cast<uint32_t>(std::max(0, rect->m_y1 - rect->m_y0));
        if (width > 0 && height > 0)
            return;
    }
    width = height = 0;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance()) {
        width = static_cast<uint32_t>(device->GetViewport().Width);
        height = static_cast<uint32_t>(device->GetViewport().Height);
    }
}

uint32_t OffscreenRenderLayer::GetSampleCount(const RenderManager& renderManager) const
{
    return m_msaa ? std::max(1u, renderManager.GetMultisampleCount()) : 1u;
}

uint32_t OffscreenRenderLayer::GetColourFormat(const RenderManager& renderManager) const
{
    return renderManager.m_hdr ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R8G8B8A8_UNORM;
}

bool OffscreenRenderLayer::AcquireTargets(const RenderContext& context, const RenderManager& renderManager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return false;
    uint32_t width = 0;
    uint32_t height = 0;
    GetTargetSize(context, width, height);
    if (width == 0 || height == 0)
        return false;
    const uint32_t samples = GetSampleCount(renderManager);
    const uint32_t format = GetColourFormat(renderManager);

    if (m_compositionBuffer) {
        const Gpu::Texture2DDesc& desc = m_compositionBuffer->GetDesc();
        if (desc.Width != width || desc.Height != height || desc.Format != format ||
            desc.SampleDesc.Count != samples)
            ReleaseOwnTargets();
    }
    if (m_depthStencil && (!m_ownDepth || !m_compositionBuffer)) {
        cache->UnlockDepthStencil(m_depthStencil);
        m_depthStencil = nullptr;
    }
    if (!m_compositionBuffer) {
        m_compositionBuffer = cache->LockRenderTarget(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                      format, samples);
        if (!m_compositionBuffer)
            return false;
        m_fresh = true;
    }
    if (m_ownDepth && !m_depthStencil)
        m_depthStencil = cache->LockDepthStencil(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                 Gpu::FORMAT_D24_UNORM_S8_UINT, samples);
    return true;
}

void OffscreenRenderLayer::BeginPass(RenderContext& context, RenderManager& renderManager, int32_t, uint32_t clearFlags)
{
    MultiViewSet::Restore(context.m_activeMultiViewSet, m_multiViewSet);
    m_pushed = false;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !device->GetDeviceContext() || !AcquireTargets(context, renderManager))
        return;
    Gpu::Context* gpu = device->GetDeviceContext();
    if (m_fresh) {
        m_fresh = false;
        if ((clearFlags & 1u) && m_compositionBuffer->GetView())
            gpu->ClearRenderTargetView(m_compositionBuffer->GetView(), m_backgroundColour);
        if ((clearFlags & 2u) && m_depthStencil && m_depthStencil->GetView())
            gpu->ClearDepthStencilView(m_depthStencil->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
    }
    D3D11::RenderTarget* targets[1] = {m_compositionBuffer};
    m_pushed = device->PushRenderTargets(targets, 1, m_depthStencil, false);
}

void OffscreenRenderLayer::EndPass(RenderContext& context, RenderManager& renderManager, int32_t passId)
{
    if (m_pushed) {
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
            device->PopRenderTargets();
        m_pushed = false;
    }
    RenderLayer::EndPass(context, renderManager, passId);
}

} // namespace Orvane::Fwd
