// Light scattering: the air between the camera and the surfaces lit by the point and spot
// lights that scatter, added to the composition target of every used layer in full-screen
// draws of up to 32 lights each.
#include "fwd/DeferredRenderer.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/TiledVolumetricLighting.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace DeferredScattering {

void SetView(BaseShader& shader, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetShaderResourceView(view);
}

void SetUInt(BaseShader& shader, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetUInt(value);
}

} // namespace DeferredScattering

bool DeferredRenderer::IsScatteringLightPacked(const RenderLayer& layer, const DeferredLightEntry& entry,
                                               const RenderContext& context)
{
    LightListEntry listEntry;
    listEntry.m_record = entry.m_light;
    listEntry.m_lightLayer = entry.m_lightLayer;
    if (!layer.IsLightIncluded(listEntry, context))
        return false;
    // A light the layer's volumetric lighting node takes is scattered by that node.
    const TiledVolumetricLighting* volumetric = layer.m_volumetricLighting;
    return !volumetric || !volumetric->AcceptsLight(entry.m_light.m_node);
}

void DeferredRenderer::GenerateLightScattering(RenderContext& context)
{
    using namespace DeferredScattering;
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    BaseShader* shader = m_deferredLightingShader.Use();
    RenderManager* manager = context.m_renderManager;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!shader || !manager || !device || m_scatteringLights.GetCount() == 0) {
        context.RestoreCamera(camera);
        return;
    }
    D3D11::ShaderTechnique* technique = shader->GetTechniqueByName("RenderScattering");
    D3D11::ShaderParam* lightBuffer = shader->GetParameterByName("DeferredLightBuffer");
    for (uint32_t i = 0; i < manager->m_usedLayers.GetCount(); ++i) {
        RenderLayer* layer = *manager->m_usedLayers.At(i);
        if (!layer || layer->m_worldSpacePositionBuffer || !layer->m_enabled || !layer->m_useLighting ||
            !layer->m_compositionBuffer)
            continue;
        D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
        if (timer)
            timer->Begin("GenerateLightScattering", nullptr);
        context.m_currentRenderLayer = layer;
        layer->BindBuffers(context, *shader);
        context.UpdateWorldMatrices();
        const D3D11::DepthStencil* depth = layer->m_compositeDepthStencil ? layer->m_compositeDepthStencil
                                                                          : layer->m_depthStencil;
        if (depth && depth->GetTexture()) {
            // A one-sample depth has no multisample view; the effect reads it through the
            // one-sample slot, switching on the sample count.
            const D3D11::Texture* texture = depth->GetTexture();
            SetView(*shader, "DEPTHBUFFERMS", texture->GetShaderViewMS());
            SetView(*shader, "DEPTHBUFFER", texture->GetShaderView());
            SetUInt(*shader, "RENDERLAYERNUMMULTISAMPLES", std::max(1u, texture->GetDesc().SampleDesc.Count));
            SetUInt(*shader, "VIEWPORTX0", 0);
            SetUInt(*shader, "VIEWPORTY0", 0);
        }
        shader->SetBySemantic("MATERIALPARAMETERSBUFFER", manager->GetMaterialParametersBuffer());
        if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("LINEARSPACELIGHTING"))
            p->SetBool(manager->m_linearSpaceLighting != 0);
        device->PushRenderTargets(&layer->m_compositionBuffer, 1, nullptr, false);

        for (uint32_t first = 0; first < m_scatteringLights.GetCount(); first += kScatteringLightBatch) {
            auto* records = m_scatteringLightBuffer ? static_cast<DeferredLight*>(m_scatteringLightBuffer->Lock(true))
                                                    : nullptr;
            uint32_t k = 0;
            const uint32_t end = std::min(m_scatteringLights.GetCount(), first + kScatteringLightBatch);
            for (uint32_t j = first; j < end; ++j) {
                const DeferredLightEntry& entry = *m_scatteringLights.At(j);
                if (!IsScatteringLightPacked(*layer, entry, context))
                    continue;
                if (records)
                    PackLight(records[k], entry, context);
                ++k;
            }
            m_numScatteringLights = k;
            if (records)
                m_scatteringLightBuffer->Unlock();
            if (k == 0)
                continue;
            if (lightBuffer)
                lightBuffer->SetStructuredBuffer(m_scatteringLightBuffer);
            SetUInt(*shader, "NUMDEFERREDLIGHTS", k);
            if (technique && m_quadGeometry && shader->SelectTechnique(technique))
                m_quadGeometry->Draw(context, *shader);
        }
        device->PopRenderTargets();
        SetView(*shader, "DEPTHBUFFERMS", nullptr);
        SetView(*shader, "DEPTHBUFFER", nullptr);
        if (timer)
            timer->End();
    }
    context.RestoreCamera(camera);
}

} // namespace Orvane::Fwd
