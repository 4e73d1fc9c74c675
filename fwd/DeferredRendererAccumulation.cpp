// Temporal sub-samples and picking on the compositing effect: each sub-sample's colour is
// added into an accumulation target and the average composed onto the output; a pick reads
// back the object value, world position and depth under a screen position.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Vector.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <cstring>

namespace Orvane::Fwd {

namespace DeferredAccumulation {

void SetView(BaseShader& shader, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetShaderResourceView(view);
}

// Binds a target's one-sample view under `single`, its multisample view under `multi`, and
// its sample count as the layer sample count the effect switches on: a one-sample texture has
// no multisample view, and the effect reads whichever of the two exists.
void BindSampledTexture(BaseShader& shader, const char* single, const char* multi, const D3D11::Texture* texture)
{
    SetView(shader, single, texture ? texture->GetShaderView() : nullptr);
    SetView(shader, multi, texture ? texture->GetShaderViewMS() : nullptr);
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic("RENDERLAYERNUMMULTISAMPLES"))
        p->SetUInt(texture && texture->GetDesc().SampleDesc.Count > 1 ? texture->GetDesc().SampleDesc.Count : 1u);
}

bool DrawQuad(BaseShader& shader, BaseGeometry* quad, RenderContext& context, const char* name)
{
    D3D11::ShaderTechnique* technique = shader.GetTechniqueByName(name);
    if (!technique || !quad || !shader.SelectTechnique(technique))
        return false;
    quad->Draw(context, shader);
    return true;
}

} // namespace DeferredAccumulation

const char* DeferredRenderer::GetAccumulationTechnique(int32_t alphaMode)
{
    return alphaMode == 0 || alphaMode == 7 ? "CompositeAccumulationBuffer" : "CompositeBlendAccumulationBuffer";
}

void DeferredRenderer::GetPickingPosition(uint32_t width, uint32_t height, float x, float y, float out[2])
{
    out[0] = static_cast<float>(width) * (x * 0.5f + 0.5f);
    out[1] = static_cast<float>(height) * (1.0f - (y * 0.5f + 0.5f));
}

void DeferredRenderer::AccumulateRenderPass(RenderContext& context, D3D11::RenderTarget* accumulationTarget,
                                            D3D11::RenderTarget* source, bool clear)
{
    using namespace DeferredAccumulation;
    BaseShader* shader = m_compositingShader.Use();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!shader || !device || !accumulationTarget)
        return;
    if (clear) {
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (Gpu::Context* gpu = device->GetDeviceContext())
            gpu->ClearRenderTargetView(accumulationTarget->GetView(), zero);
    }
    device->PushRenderTargets(&accumulationTarget, 1, nullptr, false);
    BindSampledTexture(*shader, "COLOURBUFFER", "COLOURBUFFERMS", source ? source->GetTexture() : nullptr);
    DrawQuad(*shader, m_quadGeometry, context, "AccumulateRenderPass");
    device->PopRenderTargets();
    BindSampledTexture(*shader, "COLOURBUFFER", "COLOURBUFFERMS", nullptr);
}

void DeferredRenderer::CompositeAccumulationBuffer(RenderContext& context, RenderManager& renderManager,
                                                   D3D11::RenderTarget* accumulationTarget, uint32_t passCount)
{
    using namespace DeferredAccumulation;
    BaseShader* shader = m_compositingShader.Use();
    if (!shader || !accumulationTarget || !accumulationTarget->GetTexture() ||
        renderManager.m_usedLayers.GetCount() == 0)
        return;
    const RenderLayer* layer = *renderManager.m_usedLayers.At(0);
    if (!layer)
        return;
    BindSampledTexture(*shader, "COLOURBUFFER", "COLOURBUFFERMS", accumulationTarget->GetTexture());
    // A pass count of 0 would divide by zero; nothing was accumulated then, so the average is
    // taken over one pass.
    const float inverse = 1.0f / static_cast<float>(passCount ? passCount : 1u);
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("INVNUMPASSES"))
        p->SetFloat(inverse);
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("RENDERLAYERALPHA"))
        p->SetFloat(layer->m_alpha);
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("RENDERLAYERALPHAMODE"))
        p->SetInt(layer->m_alphaMode);
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("RENDERLAYERSHOWALPHA"))
        p->SetBool(false);
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("OUTPUTPREMULALPHA"))
        p->SetBool(renderManager.m_outputPremultipliedAlpha != 0);
    DrawQuad(*shader, m_quadGeometry, context, GetAccumulationTechnique(layer->m_alphaMode));
    BindSampledTexture(*shader, "COLOURBUFFER", "COLOURBUFFERMS", nullptr);
}

uint64_t DeferredRenderer::EvaluatePicking(Core::Vector3& outPosition, float& outDepth, RenderContext& context,
                                           const Core::Vector2& screenPosition, D3D11::RenderTarget* pickingTarget,
                                           D3D11::DepthStencil* depthTarget)
{
    using namespace DeferredAccumulation;
    BaseShader* shader = m_compositingShader.Use();
    D3D11::ShaderTechnique* technique = shader ? shader->GetTechniqueByName("EvaluatePicking") : nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Gpu::Context* gpu = device ? device->GetDeviceContext() : nullptr;
    if (!technique || !pickingTarget || !cache || !gpu || !shader->SelectTechnique(technique))
        return 0;

    D3D11::StructuredBuffer* record =
        cache->LockStructuredBuffer(kPickingRecordElements, kPickingRecordStride, false, false);
    if (!record)
        return 0;
    record->ClearUAV(0);
    shader->SetBySemantic("RWPICKINGBUFFER", record->GetUAV());

    const uint32_t width = pickingTarget->GetWidth();
    const uint32_t height = pickingTarget->GetHeight();
    float position[2];
    GetPickingPosition(width, height, screenPosition.x, screenPosition.y, position);
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("PICKINGPOSITION"))
        p->SetVector2(Core::Vector2(position[0], position[1]));
    BindSampledTexture(*shader, "PICKINGTEXTURE", "PICKINGTEXTUREMS", pickingTarget->GetTexture());
    const D3D11::Texture* depth = depthTarget ? depthTarget->GetTexture() : nullptr;
    SetView(*shader, "DEPTHBUFFER", depth ? depth->GetShaderView() : nullptr);
    SetView(*shader, "DEPTHBUFFERMS", depth ? depth->GetShaderViewMS() : nullptr);
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("PICKINGHASDEPTH"))
        p->SetBool(depth != nullptr);
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("RENDERLAYERINVSIZE")) {
        p->SetVector2(Core::Vector2(1.0f / static_cast<float>(width ? width : 1u),
                                    1.0f / static_cast<float>(height ? height : 1u)));
    }
    shader->DispatchCompute(context, 1, 1, 1);
    shader->SetBySemantic("RWPICKINGBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    BindSampledTexture(*shader, "PICKINGTEXTURE", "PICKINGTEXTUREMS", nullptr);
    SetView(*shader, "DEPTHBUFFER", nullptr);
    SetView(*shader, "DEPTHBUFFERMS", nullptr);

    if (!m_pickingStagingBuffer) {
        m_pickingStagingBuffer = new D3D11::StructuredBuffer();
        if (!m_pickingStagingBuffer->CreateStaging(kPickingRecordElements, kPickingRecordStride)) {
            m_pickingStagingBuffer->Release();
            m_pickingStagingBuffer = nullptr;
        }
    }
    if (m_pickingStagingBuffer)
        gpu->CopyResource(m_pickingStagingBuffer->GetBuffer(), record->GetBuffer());
    cache->UnlockStructuredBuffer(record);
    if (!m_pickingStagingBuffer)
        return 0;

    const auto* bytes = static_cast<const uint8_t*>(m_pickingStagingBuffer->LockRead(true));
    if (!bytes)
        return 0;
    uint64_t value = 0;
    float words[4];
    std::memcpy(&value, bytes, sizeof value);
    std::memcpy(words, bytes + 8, sizeof words);
    m_pickingStagingBuffer->Unlock();
    outPosition = Core::Vector3(words[0], words[1], words[2]);
    outDepth = words[3];
    return value;
}

} // namespace Orvane::Fwd
