#include "fwd/RaytracerDenoiser.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderLayer.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace {

SharedBuiltInEffect<BaseShader> s_denoiserEffect("RaytracerDenoiserShader");

void ReturnDenoiserTarget(D3D11::RenderTarget*& target)
{
    if (!target)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (device && device->GetRenderTargetCache())
        device->GetRenderTargetCache()->UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace

RaytracerDenoiser::RaytracerDenoiser() = default;

RaytracerDenoiser::~RaytracerDenoiser()
{
    ReleaseHistory();
    ReleaseTargets();
    s_denoiserEffect.Release(m_effect);
}

void RaytracerDenoiser::ReleaseHistory()
{
    for (HistorySlot& slot : m_history) {
        ReturnDenoiserTarget(slot.m_target);
        slot.m_count = 0;
    }
}

void RaytracerDenoiser::ReleaseTargets()
{
    for (D3D11::RenderTarget*& target : m_workTargets)
        ReturnDenoiserTarget(target);
}

} // namespace Orvane::Fwd

namespace Orvane::Fwd {

void RaytracerDenoiser::Denoise(RenderContext& context, D3D11::StructuredBuffer* results, RenderLayer& layer,
                                uint32_t aovOffset, uint32_t index)
{
    D3D11::StructuredBuffer* lighting = layer.m_msaaLightingBuffer;
    if (!results || !lighting || aovOffset >= results->GetElementCount())
        return;
    if (!m_effect)
        m_effect = s_denoiserEffect.Acquire();
    D3D11::ShaderTechnique* accumulate = m_effect ? m_effect->GetTechniqueByName("AccumulateRayResults") : nullptr;
    if (!accumulate)
        return;
    // The filter arrives with the ray tracer: until then each kind's results are added to
    // the layer's lighting as they are, diffuse ones through the surface's diffuse colour.
    layer.BindBuffers(context, *m_effect);
    m_effect->SetBySemantic("RWLIGHTINGMSAABUFFER", lighting->GetUAV());
    m_effect->SetBySemantic("RAYRESULTLIGHTINGBUFFER", results);
    m_effect->SetBySemantic("AOVOFFSET", aovOffset);
    m_effect->SetBySemantic("APPLYDIFFUSECOLOUR", index == 0 ? 1u : 0u);
    const uint32_t groups = (lighting->GetElementCount() + 63) / 64;
    const uint32_t groupsX = std::min(groups, 32768u);
    m_effect->SetBySemantic("GROUPSX", groupsX);
    if (groups && m_effect->SelectTechnique(accumulate))
        m_effect->DispatchCompute(context, groupsX, (groups + groupsX - 1) / groupsX, 1);
    m_effect->SetBySemantic("RWLIGHTINGMSAABUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    m_effect->SetBySemantic("RAYRESULTLIGHTINGBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
}

} // namespace Orvane::Fwd
