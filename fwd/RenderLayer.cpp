#include "fwd/RenderLayer.h"

#include "d3d11/DepthStencil.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

namespace Orvane::Fwd {

RenderLayer::RenderLayer() = default;

RenderLayer::~RenderLayer() = default;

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

} // namespace Orvane::Fwd
