#include "fwd/TiledVolumetricLightingNode.h"

#include "d3d11/GpuTimerProfiler.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "scenegraph/LightNode.h"

namespace Orvane::Fwd {

TiledVolumetricLightingNode::TiledVolumetricLightingNode()
    : m_volumetricLighting(this)
{
    m_affectingLightsInput.AddAcceptedType(Scenegraph::LightNode::kPrime);
    m_excludedLightsInput.AddAcceptedType(Scenegraph::LightNode::kPrime);
    m_volumetricLighting.m_affectingInput = &m_affectingLightsInput;
    m_volumetricLighting.m_excludedInput = &m_excludedLightsInput;
    m_renderJob = new TiledVolumetricLightingJob();
}

TiledVolumetricLightingNode::~TiledVolumetricLightingNode()
{
    if (m_renderJob) {
        m_renderJob->Release();
        m_renderJob = nullptr;
    }
    // The lighting object, a member, clears every layer slot that still holds it.
}

uint32_t TiledVolumetricLightingNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_affectingLightsInput);
    out.Add(&m_excludedLightsInput);
    return Scenegraph::BaseNode::GetInputs(out);
}

uint32_t TiledVolumetricLightingNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    for (Scenegraph::Envelope* envelope : {&m_sampleDensity, &m_uniformScattering, &m_maxDepthRange, &m_shadowNoise,
                                           &m_smokiness, &m_smokeScale, &m_smokeSpeed})
        out.Add(envelope);
    return Scenegraph::BaseNode::GetEnvelopes(out);
}

void TiledVolumetricLightingNode::Submit(Scenegraph::RenderContext& sceneContext,
                                         Scenegraph::BaseRenderManager& sceneManager)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_enabled || !manager.FindRenderPass(RenderPass::kDeferredGBuffer))
        return;
    RenderPass* alpha = manager.FindRenderPass(RenderPass::kAlpha);
    if (!alpha)
        return;
    if (m_renderJob)
        alpha->AddPreJob(context, m_renderJob);

    TiledVolumetricLighting& v = m_volumetricLighting;
    v.SetNumDepthSlices(m_numDepthSlices);
    v.m_maxDepth = m_maxDepthRange.GetValue();
    v.m_smokiness = m_smokiness.GetValue();
    v.m_smokeScale = m_smokeScale.GetValue();
    v.m_smokeSpeed = m_smokeSpeed.GetValue();
    v.m_shadowNoise = m_shadowNoise.GetValue();
    v.m_smokeTimeMode = m_smokeTimeMode;
    v.SetSampleDensity(m_sampleDensity.GetValue());
    v.m_userShader = m_shader;

    if (EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, nullptr, nullptr)) {
        drawcall->m_ownerNode = this;
        drawcall->m_callback = &TiledVolumetricLightingNode::CompositeCallback;
        drawcall->m_callbackData = this;
        drawcall->m_boundsTest = 0;
        drawcall->m_castsShadows = 0;
        drawcall->m_distanceSort = 0;
    }
    if (context.m_currentRenderLayer)
        v.AttachToLayer(context.m_currentRenderLayer);
}

void TiledVolumetricLightingNode::CompositeCallback(RenderContext& context, void* data)
{
    CompositeTiledVolumetricLighting(static_cast<TiledVolumetricLightingNode*>(data), nullptr, context,
                                     context.m_drawState);
}

bool TiledVolumetricLightingNode::CompositeTiledVolumetricLighting(TiledVolumetricLightingNode* node, void*,
                                                                   RenderContext& context,
                                                                   const Scenegraph::DrawState&)
{
    if (!node)
        return false;
    D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
    if (timer)
        timer->Begin("CompositeTiledVolumetricLighting", node);
    node->m_volumetricLighting.Composite(context, node->m_uniformScattering.GetValue());
    if (timer)
        timer->End();
    return false;
}

} // namespace Orvane::Fwd
