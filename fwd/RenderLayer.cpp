#include "fwd/RenderLayer.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "platform/gpu/Context.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

namespace Orvane::Fwd {

RenderLayer::RenderLayer() = default;

RenderLayer::~RenderLayer()
{
    ReleaseTargets();
    SetSourceTarget(nullptr);
    if (m_tileDispatchArgs)
        m_tileDispatchArgs->Release();
}

D3D11::Texture* RenderLayer::GetDepthTexture(const RenderLayer* layer, const RenderContext& context)
{
    if (layer && layer->m_depthStencil)
        return layer->m_depthStencil->GetTexture();
    const RenderManager* manager = context.m_renderManager;
    if (!manager || manager->m_usedLayers.GetCount() == 0)
        return nullptr;
    const RenderLayer* first = *manager->m_usedLayers.At(0);
    return first && first->m_depthStencil ? first->m_depthStencil->GetTexture() : nullptr;
}

void RenderLayer::BeginPass(RenderContext& context, RenderManager&, int32_t passId, uint32_t clearFlags)
{
    MultiViewSet::Restore(context.m_activeMultiViewSet, m_multiViewSet);
    if ((passId != 0 && passId != -18) || (clearFlags & 1u) == 0)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !device->GetDeviceContext() || device->GetRenderTargetStack().GetDepth() == 0)
        return;
    D3D11::RenderTarget* target = device->GetRenderTargetStack().GetRenderTarget(0);
    if (target && target->GetView())
        device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), m_backgroundColour);
}

void RenderLayer::EndPass(RenderContext& context, RenderManager&, int32_t)
{
    MultiViewSet::Restore(context.m_activeMultiViewSet, context.m_viewMultiViewSet);
}

void RenderLayer::AllocateGBuffer(RenderContext&) {}

void RenderLayer::AllocateCompositionTargets(RenderContext&) {}

void RenderLayer::GetColourTarget(RenderContext&) {}

void RenderLayer::AllocateOITListBuffers(RenderContext&) {}

void RenderLayer::AllocateOITCountBuffer(RenderContext&) {}

D3D11::DepthStencil* RenderLayer::GetDepthStencil(const RenderContext& context) const
{
    if (m_compositeDepthStencil)
        return m_compositeDepthStencil;
    if (m_depthStencil)
        return m_depthStencil;
    const RenderManager* manager = context.m_renderManager;
    if (!manager || manager->m_usedLayers.GetCount() == 0)
        return nullptr;
    const RenderLayer* first = *manager->m_usedLayers.At(0);
    return first ? first->m_depthStencil : nullptr;
}

D3D11::Texture* RenderLayer::GetOwnDepthTexture() const
{
    return m_depthStencil ? m_depthStencil->GetTexture() : nullptr;
}

void RenderLayer::ReleaseUsage()
{
    ORV_ASSERT("RenderLayer", m_usageRefCount > 0);
    if (m_usageRefCount > 0 && --m_usageRefCount == 0)
        ReleaseTargets();
}

void RenderLayer::ReleaseTargets()
{
    if (!m_compositionBuffer)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (device && device->GetRenderTargetCache())
        device->GetRenderTargetCache()->UnlockRenderTarget(m_compositionBuffer);
    m_compositionBuffer = nullptr;
}

void RenderLayer::ReleaseGBuffer() {}

void RenderLayer::ReleaseDenoiserTargets() {}

void RenderLayer::ResetDenoisers() {}

void RenderLayer::SetSourceTarget(D3D11::RenderTarget* target)
{
    if (m_sourceTarget && m_sourceTarget != target) {
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        if (device && device->GetRenderTargetCache())
            device->GetRenderTargetCache()->UnlockRenderTarget(m_sourceTarget);
    }
    m_sourceTarget = target;
}

} // namespace Orvane::Fwd
