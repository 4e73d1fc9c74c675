#include "fwd/DeferredRenderer.h"

namespace Orvane::Fwd {

DeferredRenderer::DeferredRenderer() = default;

DeferredRenderer::~DeferredRenderer() = default;

void DeferredRenderer::AddRenderJobs(RenderContext&, RenderManager&) {}

void DeferredRenderer::ResolveMSAALayer(RenderContext&, RenderManager&, RenderLayer&) {}

void DeferredRenderer::AccumulateRenderPass(RenderContext&, D3D11::RenderTarget*, D3D11::RenderTarget*, bool) {}

void DeferredRenderer::CompositeAccumulationBuffer(RenderContext&, D3D11::RenderTarget*, uint32_t) {}

bool DeferredRenderer::EvaluatePicking(int32_t, int32_t, RenderContext&, bool, Scenegraph::BaseNode** node,
                                       Core::Vector3*, float*)
{
    if (node)
        *node = nullptr;
    return false;
}

} // namespace Orvane::Fwd
