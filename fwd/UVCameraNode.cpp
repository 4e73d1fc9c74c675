#include "fwd/UVCameraNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/VisionProcessingUtils.h"

namespace Orvane::Fwd {

UVCameraNode::UVCameraNode() : m_visionUtils(new VisionProcessingUtils()) {}

UVCameraNode::~UVCameraNode() { delete m_visionUtils; }

void UVCameraNode::ComposeViews(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager* baseManager)
{
    // The border is read as unsigned: a negative value is a large count, capped at 64 passes.
    const auto border = static_cast<uint32_t>(m_uvBorder);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (border == 0 || !manager || manager->m_usedLayers.GetCount() == 0 || !*manager->m_usedLayers.At(0))
        return;
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderLayer* layer = context.m_currentRenderLayer ? context.m_currentRenderLayer : *manager->m_usedLayers.At(0);
    D3D11::RenderTarget* composite = layer->m_compositionBuffer;
    if (!composite || !composite->GetTexture())
        return;
    D3D11::RenderTarget* filled = m_visionUtils->SpreadGutterPixels(composite->GetTexture(), border, context);
    if (!filled)
        return;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
        device->GetRenderTargetCache()->UnlockRenderTarget(composite);
    layer->m_compositionBuffer = filled;
}

} // namespace Orvane::Fwd
