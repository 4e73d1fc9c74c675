#include "fwd/LightingTestNode.h"

#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredLightEntry.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Format.h"
#include "scenegraph/LightNode.h"

namespace Orvane::Fwd {

namespace LightingTestNodeDetail {

BaseShader* g_lightingTestDefaultShader = nullptr;

constexpr uint32_t kApplyGroupSize = 8;

} // namespace LightingTestNodeDetail


void LightTestRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->ApplyTestLights(context, renderManager);
}

void LightingTestNode::SetSharedDefaultShader(BaseShader* shader)
{
    if (LightingTestNodeDetail::g_lightingTestDefaultShader && LightingTestNodeDetail::g_lightingTestDefaultShader != shader)
        LightingTestNodeDetail::g_lightingTestDefaultShader->Release();
    LightingTestNodeDetail::g_lightingTestDefaultShader = shader;
}

BaseShader* LightingTestNode::GetSharedDefaultShader() { return LightingTestNodeDetail::g_lightingTestDefaultShader; }

LightingTestNode::LightingTestNode()
{
    m_lightNodesInput.AddAcceptedType(Scenegraph::LightNode::kPrime);
    m_lightTestJob = new LightTestRenderJob();
    m_lightTestJob->m_node = this;
    if (LightingTestNodeDetail::g_lightingTestDefaultShader) {
        LightingTestNodeDetail::g_lightingTestDefaultShader->AddRef();
        m_defaultShader = LightingTestNodeDetail::g_lightingTestDefaultShader;
    }
}

LightingTestNode::~LightingTestNode()
{
    if (m_defaultShader) {
        // The shared pointer keeps the reference it was handed; the last node gives both back.
        const bool shared = m_defaultShader == LightingTestNodeDetail::g_lightingTestDefaultShader;
        if (m_defaultShader->Release() == 1 && shared) {
            LightingTestNodeDetail::g_lightingTestDefaultShader->Release();
            LightingTestNodeDetail::g_lightingTestDefaultShader = nullptr;
        }
        m_defaultShader = nullptr;
    }
    if (m_lightTestJob) {
        m_lightTestJob->m_node = nullptr;
        m_lightTestJob->Release();
        m_lightTestJob = nullptr;
    }
}

uint32_t LightingTestNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_lightNodesInput);
    return Scenegraph::BaseNode::GetInputs(out);
}

void LightingTestNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled || !GetEffect() || !m_lightTestJob)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (RenderPass* main = manager.FindRenderPass(RenderPass::kDeferredGBuffer))
        main->AddPostJob(context, m_lightTestJob);
}

D3D11::VolumeTexture* LightingTestNode::GenerateLookup(RenderContext& context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return nullptr;
    D3D11::VolumeTexture* lookup = cache->LockVolumeTexture(kLookupWidth, kLookupHeight, kLookupDepth,
                                                            Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R16_FLOAT, 1, true);
    BaseShader* effect = GetEffect();
    if (!lookup || !effect)
        return lookup;
    effect->SetBySemantic("RWLIGHTLOOKUPTEXTURE", lookup->GetUAV());
    if (D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("GenerateLookup")) {
        effect->SelectTechnique(technique);
        effect->DispatchCompute(context, kLookupWidth / 8, kLookupHeight / 8, kLookupDepth);
    }
    effect->SetBySemantic("RWLIGHTLOOKUPTEXTURE", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    return lookup;
}

void LightingTestNode::ApplyTestLights(RenderContext& context, RenderManager& renderManager)
{
    BaseShader* effect = GetEffect();
    if (!effect || renderManager.m_usedLayers.GetCount() == 0 || m_lightNodesInput.GetConnectionCount() == 0)
        return;
    DeferredRenderer* renderer = renderManager.GetDeferredRenderer();
    RenderLayer* layer = *renderManager.m_usedLayers.At(0);
    if (!renderer || !layer)
        return;

    D3D11::VolumeTexture* lookup = GenerateLookup(context);
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("MATERIALPARAMETERSBUFFER"))
        p->SetStructuredBuffer(renderManager.GetMaterialParametersBuffer());
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("LIGHTLOOKUPTEXTURE"))
        p->SetVolumeTexture(lookup);

    const uint32_t connections = m_lightNodesInput.GetConnectionCount();
    for (uint32_t i = 0; i < connections; ++i) {
        Core::BaseNode* node = m_lightNodesInput.GetNode(i);
        const LightListEntry* found = nullptr;
        for (uint32_t l = 0; l < context.m_lights.GetCount(); ++l) {
            if (node && context.m_lights.At(l)->m_record.m_node == node) {
                found = context.m_lights.At(l);
                break;
            }
        }
        if (!found)
            continue; // not registered this frame (disabled, inactive or dark)

        DeferredLightEntry entry;
        entry.Assign(found->m_record, found->m_lightLayer);
        DeferredLight record{};
        renderer->PackLight(record, entry, context);
        if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("CURRENTDEFERREDLIGHT"))
            p->SetRawValue(&record, sizeof(record));

        layer->BindBuffers(context, *effect);
        if (!layer->m_msaaLightingBuffer)
            continue;
        effect->SetBySemantic("RWLIGHTINGMSAABUFFER", layer->m_msaaLightingBuffer->GetUAV());

        D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
        if (timer)
            timer->Begin("LightingTest", this);
        D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("ApplyLight");
        if (technique && layer->m_colourBuffer) {
            const uint32_t w = layer->m_colourBuffer->GetWidth();
            const uint32_t h = layer->m_colourBuffer->GetDesc().Height;
            effect->SelectTechnique(technique);
            effect->DispatchCompute(context, (w + LightingTestNodeDetail::kApplyGroupSize - 1) / LightingTestNodeDetail::kApplyGroupSize,
                                    (h + LightingTestNodeDetail::kApplyGroupSize - 1) / LightingTestNodeDetail::kApplyGroupSize, 1);
        }
        if (timer)
            timer->End();
    }

    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("LIGHTLOOKUPTEXTURE"))
        p->SetVolumeTexture(nullptr);
    effect->SetBySemantic("RWLIGHTINGMSAABUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    if (lookup) {
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
            device->GetRenderTargetCache()->UnlockVolumeTexture(lookup);
    }
}

} // namespace Orvane::Fwd
