#pragma once
// A render job that adds light to render layers. The render manager does not run lighting
// jobs: the deferred renderer asks each job whose layer list holds the layer it lights to
// apply its lighting to that layer, and to ray results.

#include "Core/System/DynamicArray.h"
#include "fwd/RenderJob.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class DeferredRenderer;
class RenderLayer;

class LightingRenderJob : public RenderJob {
public:
    LightingRenderJob();
    ~LightingRenderJob() override;

    // Both do nothing here.
    virtual void ApplyLayerLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer);
    // Ray-hit lighting hands over what it lit: the lighting buffer, the samples (kind 0
    // DeferredGBufferSample, 1 PBGIPoint), their count buffer and the layer.
    virtual void ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context,
                                        RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                        D3D11::StructuredBuffer* sampleCount, RenderLayer& layer, uint32_t sampleKind);

    // Appends the layer (no duplicate check). Nodes pass the context's current layer while
    // they are traversed, so the job lights the layers their node is rendered in.
    void AddRenderLayer(RenderLayer* layer) { m_renderLayers.PushBack(layer); }
    // Whether the layer is in the job's list.
    bool LightsLayer(const RenderLayer* layer) const;
    // Whether the job lights the layer: every layer when its list is empty, else the
    // layers of the list. The lighting pass asks before it calls the job's lighting.
    bool AppliesToLayer(const RenderLayer* layer) const
    {
        return m_renderLayers.GetCount() == 0 || LightsLayer(layer);
    }

    // The layers the job lights; not owned. Emptied by the manager at every frame start.
    Core::DynamicArray<RenderLayer*> m_renderLayers;
};

} // namespace Orvane::Fwd
