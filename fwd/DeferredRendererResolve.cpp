// MSAA resolve: every used layer's composition target becomes a one-sample target, turned
// to gamma space on the way while the frame lights in linear space; the layer's camera may
// then reshape the resolved image.
#include "fwd/DeferredRenderer.h"

#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "scenegraph/BaseCameraNode.h"

namespace Orvane::Fwd {

namespace DeferredResolve {

// Opens a GPU timer section for the scope (nothing while profiling is off).
class ResolveTimer {
public:
    explicit ResolveTimer(const char* name) : m_timer(D3D11::GetGPUTimer())
    {
        if (m_timer)
            m_timer->Begin(name, nullptr);
    }
    ~ResolveTimer()
    {
        if (m_timer)
            m_timer->End();
    }
    ResolveTimer(const ResolveTimer&) = delete;
    ResolveTimer& operator=(const ResolveTimer&) = delete;

private:
    D3D11::GPUTimer* m_timer;
};

void SetLinearSpaceLighting(BaseShader& shader, bool linear)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic("LINEARSPACELIGHTING"))
        p->SetBool(linear);
}

} // namespace DeferredResolve

bool DeferredRenderer::ReplaceCompositionTarget(RenderContext& context, RenderLayer& layer, const char* name)
{
    BaseShader* shader = m_compositingShader.m_active;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTarget* old = layer.m_compositionBuffer;
    if (!shader || !device || !old || !m_quadGeometry)
        return false;
    D3D11::ShaderTechnique* technique = shader->GetTechniqueByName(name);
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    if (!technique || !cache)
        return false;
    D3D11::RenderTarget* target = cache->LockRenderTarget(static_cast<int32_t>(old->GetWidth()),
                                                          static_cast<int32_t>(old->GetHeight()), old->GetDesc().Format, 1);
    if (!target)
        return false;
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("COMPOSITEBUFFER"))
        p->SetTexture(old->GetDesc().SampleDesc.Count <= 1 ? old->GetTexture() : nullptr);
    device->PushRenderTargets(&target, 1, nullptr, false);
    if (shader->SelectTechnique(technique))
        m_quadGeometry->Draw(context, *shader);
    device->PopRenderTargets();
    cache->UnlockRenderTarget(old);
    layer.m_compositionBuffer = target;
    return true;
}

void DeferredRenderer::ResolveLayer(RenderContext& context, RenderManager& renderManager, RenderLayer& layer,
                                    bool clearGammaAfterConversion)
{
    BaseShader* shader = m_compositingShader.m_active;
    if (!shader || !layer.m_compositionBuffer)
        return;
    context.m_currentRenderLayer = &layer;
    const bool linear = renderManager.m_outputGamma && renderManager.m_linearSpaceLighting;

    if (layer.m_compositionBuffer->GetDesc().SampleDesc.Count > 1) {
        layer.BindBuffers(context, *shader);
        const char* technique =
            layer.m_alphaMode != 0 && layer.m_alphaAwareResolve ? "ResolveMSAAAlphaAware" : "ResolveMSAA";
        // The resolve converts to gamma itself while "LINEARSPACELIGHTING" is set.
        if (ReplaceCompositionTarget(context, layer, technique) && linear)
            renderManager.m_outputGamma = 0;
    }

    Core::BaseNode* cameraNode =
        layer.m_cameraOverride ? static_cast<Core::BaseNode*>(layer.m_cameraOverride) : context.m_cameraNode;
    if (auto* camera = dynamic_cast<Scenegraph::BaseCameraNode*>(cameraNode)) {
        context.m_currentRenderLayer = &layer;
        camera->ComposeViews(context, &renderManager);
    }

    if (layer.m_compositionBuffer && renderManager.m_outputGamma) {
        layer.BindBuffers(context, *shader);
        ReplaceCompositionTarget(context, layer, "ResolveLinearToGamma");
        if (clearGammaAfterConversion)
            renderManager.m_outputGamma = 0;
    }
}

void DeferredRenderer::ResolveMSAA(RenderContext& context, RenderManager& renderManager)
{
    const DeferredResolve::ResolveTimer timer("ResolveMSAA");
    RenderLayer* current = context.m_currentRenderLayer;
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    if (BaseShader* shader = m_compositingShader.Use()) {
        const uint8_t gammaAtEntry = renderManager.m_outputGamma;
        const bool linear = gammaAtEntry && renderManager.m_linearSpaceLighting;
        for (uint32_t i = 0; i < renderManager.m_usedLayers.GetCount(); ++i) {
            RenderLayer* layer = *renderManager.m_usedLayers.At(i);
            if (!layer)
                continue;
            // Every layer starts from the frame's state: each is converted once.
            renderManager.m_outputGamma = gammaAtEntry;
            DeferredResolve::SetLinearSpaceLighting(*shader, linear);
            ResolveLayer(context, renderManager, *layer, true);
        }
        renderManager.m_outputGamma = 0;
    }
    context.RestoreCamera(camera);
    context.m_currentRenderLayer = current;
}

void DeferredRenderer::ResolveMSAALayer(RenderContext& context, RenderManager& renderManager, RenderLayer& layer)
{
    const DeferredResolve::ResolveTimer timer("ResolveMSAALayer");
    RenderLayer* current = context.m_currentRenderLayer;
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    if (BaseShader* shader = m_compositingShader.Use()) {
        DeferredResolve::SetLinearSpaceLighting(*shader,
                                                renderManager.m_outputGamma && renderManager.m_linearSpaceLighting);
        ResolveLayer(context, renderManager, layer, false);
    }
    context.RestoreCamera(camera);
    context.m_currentRenderLayer = current;
}

} // namespace Orvane::Fwd
