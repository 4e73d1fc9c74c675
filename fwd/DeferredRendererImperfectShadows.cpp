// The lights that a mesh point or mesh area light node generates on the GPU, and the
// imperfect shadow maps of a multi-point light: instead of drawing the scene once per
// generated light, the points of the light's point cloud are splatted into one small
// octahedral depth map per light, the nearest point of each texel kept by atomic minimum.
// Everything is borrowed from the render-target cache into the light entry's slots and goes
// back with the next light collection.
#include "fwd/ComputePass.h"
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Vector.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/LightNode.h"
#include "fwd/MeshLightNodes.h"
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace DeferredRendererImperfectShadows {

// Points per thread group of "RasteriseImperfectShadowMap".
constexpr uint32_t kPointsPerGroup = 256;

// Splats the cloud's points into the atlas: one thread per point, the dispatch sized on the
// GPU from the cloud's count buffer.
void RasterisePoints(RenderContext& context, BaseShader& shader, D3D11::GenerateDrawCall& generator,
                     D3D11::StructuredBuffer& pointCount)
{
    D3D11::ShaderTechnique* technique = shader.GetTechniqueByName("RasteriseImperfectShadowMap");
    if (!technique)
        return;
    auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
    if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr)) {
        generator.GenerateDispatch2Literal(arguments, &pointCount, 1, 0, kPointsPerGroup, 0xFFFFFFFFu);
        shader.SelectTechnique(technique);
        shader.DispatchComputeIndirect(context, *arguments);
    }
    arguments->Release();
}

// The generated buffer's hidden counter into `count`, clamped on the GPU to the records the
// buffer can hold (at most kMaxGeneratedLights): a generator that counted past the end must
// not make the lighting passes read past it. Without the generator the plain copy is kept.
void CopyGeneratedLightCount(D3D11::StructuredBuffer& lights, D3D11::StructuredBuffer& count,
                             D3D11::GenerateDrawCall* generator, D3D11::RenderTargetCache& cache)
{
    D3D11::StructuredBuffer* counter = generator ? cache.LockStructuredBuffer(4, 4, false, false) : nullptr;
    if (!counter) {
        lights.CopyCounterTo(&count);
        return;
    }
    lights.CopyCounterTo(counter);
    const uint32_t capacity = std::min(lights.GetElementCount(), MeshAreaLightNode::kMaxGeneratedLights);
    generator->MultiplyCountLiteral(&count, counter, 1, 0, capacity);
    cache.UnlockStructuredBuffer(counter);
}

} // namespace DeferredRendererImperfectShadows

void DeferredRenderer::GetImperfectShadowTexel(const Core::Vector3& direction, uint32_t size, uint32_t& x,
                                               uint32_t& y)
{
    const float norm = std::max(std::fabs(direction.x) + std::fabs(direction.y) + std::fabs(direction.z), 1e-20f);
    float nx = direction.x / norm, ny = direction.y / norm;
    if (direction.z / norm < 0.0f) {
        const float fx = (1.0f - std::fabs(ny)) * (nx >= 0.0f ? 1.0f : -1.0f);
        const float fy = (1.0f - std::fabs(nx)) * (ny >= 0.0f ? 1.0f : -1.0f);
        nx = fx;
        ny = fy;
    }
    const float s = static_cast<float>(size);
    const auto texel = [&](float v) {
        const float t = std::max((v * 0.5f + 0.5f) * s, 0.0f);
        return std::min(static_cast<uint32_t>(t), size - 1);
    };
    x = texel(nx);
    y = texel(ny);
}

void DeferredRenderer::GenerateMeshLightShadowMaps(DeferredLightEntry& entry, RenderContext& context)
{
    using namespace DeferredRendererImperfectShadows;
    auto* node = dynamic_cast<LightNode*>(entry.m_light.m_node);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!node || !cache)
        return;
    D3D11::StructuredBuffer* lights = node->GenerateMeshLights(context, entry);
    if (!lights)
        return;
    D3D11::StructuredBuffer* count = cache->LockStructuredBuffer(4, 4, false, false);
    if (count)
        CopyGeneratedLightCount(*lights, *count, m_generateDrawCall, *cache);
    entry.SetResource(DeferredLightEntry::kGpuLightBufferSlot, lights);
    if (count)
        entry.SetResource(DeferredLightEntry::kGpuLightCountSlot, count);

    if (entry.m_light.m_type != kLightTypeMultiPoint || !entry.m_light.m_castsShadows)
        return;
    PointCacheNode* cloud = node->GetPointCacheNode(context);
    if (!cloud)
        return;
    const int32_t size = static_cast<int32_t>(kImperfectShadowMapSize);
    D3D11::TextureArray* atlas = cache->LockTextureArray(size, size, kImperfectShadowMapCount, Gpu::FORMAT_R32_TYPELESS,
                                                         Gpu::FORMAT_R32_FLOAT, false, 1, true, 0, 0);
    if (!atlas)
        return;
    if (atlas->GetUAV()) {
        const uint32_t far[4] = {kImperfectShadowMapClear, kImperfectShadowMapClear, kImperfectShadowMapClear,
                                 kImperfectShadowMapClear};
        device->GetDeviceContext()->ClearUnorderedAccessViewUint(atlas->GetUAV(), far);
    }

    // A cloud whose points are not generated yet leaves every map cleared.
    BaseShader* shader = m_shadowsShader.Use();
    if (shader && count && atlas->GetUAV() && cloud->m_pointBuffer && cloud->m_pointCountBuffer && m_generateDrawCall) {
        shader->SetBySemantic("GPULIGHTBUFFER", lights);
        shader->SetBySemantic("GPULIGHTCOUNTBUFFER", count);
        shader->SetBySemantic("POINTBUFFER", cloud->m_pointBuffer);
        shader->SetBySemantic("POINTCOUNTBUFFER", cloud->m_pointCountBuffer);
        shader->SetBySemantic("POINTGRIDTOWORLD", cloud->m_gridToWorld);
        shader->SetBySemantic("SHADOWMAPSIZE", kImperfectShadowMapSize);
        shader->SetBySemantic("RWIMPERFECTSHADOWMAPATLAS", atlas->GetUAV());
        shader->SetBySemantic("NUMSHADOWMAPS", atlas->GetDesc().ArraySize);
        RasterisePoints(context, *shader, *m_generateDrawCall, *cloud->m_pointCountBuffer);
    }

    Gpu::ShaderResourceView* view = nullptr;
    if (BaseShader* area = m_areaLightShader.m_active) {
        if (D3D11::ShaderParam* param = area->GetParameterBySemantic("AREALIGHTIMPERFECTSHADOWMAPATLAS")) {
            view = ComputePass::CreateFloatArrayView(*atlas);
            param->SetShaderResourceView(view);
        }
    }
    entry.SetResource(DeferredLightEntry::kImperfectShadowAtlasSlot, atlas);
    if (view)
        entry.SetResource(DeferredLightEntry::kImperfectShadowAtlasViewSlot, view);
}

} // namespace Orvane::Fwd
