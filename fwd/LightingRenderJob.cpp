#include "fwd/LightingRenderJob.h"

namespace Orvane::Fwd {

LightingRenderJob::LightingRenderJob() = default;

LightingRenderJob::~LightingRenderJob() = default;

void LightingRenderJob::ApplyLayerLighting(RenderContext&, RenderManager&, RenderLayer&) {}

void LightingRenderJob::ApplyRayResultLighting(D3D11::StructuredBuffer*, RenderContext&, RenderManager&,
                                               D3D11::StructuredBuffer*, D3D11::StructuredBuffer*, RenderLayer&, uint32_t)
{
}

bool LightingRenderJob::LightsLayer(const RenderLayer* layer) const
{
    for (uint32_t i = 0; i < m_renderLayers.GetCount(); ++i)
        if (*m_renderLayers.At(i) == layer)
            return true;
    return false;
}

} // namespace Orvane::Fwd
