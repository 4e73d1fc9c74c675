// The sky light's imperfect mode: with a point cache, every sample's shadow map is splatted
// from the cache's points on the GPU instead of rasterising the scene. The maps live in one
// R32 texture array borrowed from the render-target cache, a slice per sample; the
// effect's techniques are in shaders/SkyLightImperfect.h.
#include "fwd/SkyLightNode.h"

#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/ComputePass.h"
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/View.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace SkyLightImperfect {

constexpr const char* kModule = "SkyLightNode";
constexpr uint32_t kPointsPerGroup = 256;
// The bits of 1.0: the depth of a texel no point fell in.
constexpr uint32_t kClearDepthBits = 0x3F800000u;
constexpr const char* kAtlasVariable = "IMPERFECTSHADOWMAPATLAS";

// Unbinds the view from the effect's atlas variable while it still holds it.
void UnbindAtlasView(BaseShader* effect, Gpu::ShaderResourceView* view)
{
    D3D11::ShaderParam* param = effect ? effect->GetParameterBySemantic(kAtlasVariable) : nullptr;
    Fx::Variable* variable = param ? param->GetVariable() : nullptr;
    if (variable && variable->AsShaderResource()->GetResource() == view)
        param->SetShaderResourceView(nullptr);
}

} // namespace SkyLightImperfect

PointCacheNode* SkyLightNode::FindPointCache(RenderContext& context) const
{
    return PointCacheNode::FindForConsumer(m_pointCacheInput, &context);
}

void SkyLightNode::GiveBackImperfectAtlas()
{
    if (m_imperfectAtlasView) {
        SkyLightImperfect::UnbindAtlasView(GetActiveShader(), m_imperfectAtlasView);
        m_imperfectAtlasView->Release();
        m_imperfectAtlasView = nullptr;
    }
    if (m_imperfectShadowMapAtlas)
        if (D3D11::RenderTargetCache* cache = ComputePass::Cache())
            cache->UnlockTextureArray(m_imperfectShadowMapAtlas);
    m_imperfectShadowMapAtlas = nullptr;
    // The maps went with the atlas: the next one is drawn whole.
    m_imperfectStarted = false;
}

void SkyLightNode::ReleaseImperfectAtlas()
{
    GiveBackImperfectAtlas();
    // The renderer takes the imperfect path while a point cache is remembered.
    m_pointCacheNode = nullptr;
    m_pointBuffer = nullptr;
    m_pointCountBuffer = nullptr;
}

void SkyLightNode::ReleaseImperfectResources()
{
    ReleaseImperfectAtlas();
    if (m_pointDispatchArgs)
        m_pointDispatchArgs->Release();
    m_pointDispatchArgs = nullptr;
    if (m_generateDrawCall)
        m_generateDrawCall->Release();
    m_generateDrawCall = nullptr;
}

void SkyLightNode::GeneratePoints(RenderContext& context, PointCacheNode& pointCache)
{
    (void)context;
    ComputePass::TimerScope timer("SkyLight_GeneratePoints");
    m_pointCacheNode = &pointCache;
    // A cache whose points are not made yet leaves nothing to splat.
    m_pointBuffer = pointCache.m_pointBuffer;
    m_pointCountBuffer = pointCache.m_pointBuffer ? pointCache.m_pointCountCopy : nullptr;
    if (m_pointBuffer) {
        if (!m_pointCountBuffer)
            ORV_LOG_AT(2, SkyLightImperfect::kModule, __LINE__, "m_pointCountBuffer != 0");
        if (!m_pointDispatchArgs) {
            m_pointDispatchArgs = new D3D11::DrawIndirectArgumentBuffer();
            if (!m_pointDispatchArgs->CreateForDispatch()) {
                m_pointDispatchArgs->Release();
                m_pointDispatchArgs = nullptr;
            }
        }
        if (!m_generateDrawCall)
            m_generateDrawCall = new D3D11::GenerateDrawCall();
        if (m_pointDispatchArgs && m_pointCountBuffer)
            m_generateDrawCall->GenerateDispatch2Literal(m_pointDispatchArgs, m_pointCountBuffer, 1, 0,
                                                         SkyLightImperfect::kPointsPerGroup, 0xFFFFFFFFu);
    }
    if (BaseShader* effect = GetActiveShader()) {
        effect->SetBySemantic("POINTBUFFER", m_pointBuffer);
        effect->SetBySemantic("POINTCOUNTBUFFER", m_pointCountBuffer);
    }
}

void SkyLightNode::UpdateImperfectShadowMaps(RenderContext& context, RenderManager& renderManager,
                                             PointCacheNode& pointCache)
{
    using namespace SkyLightImperfect;
    (void)renderManager;
    BaseShader* effect = GetActiveShader();
    if (!effect)
        return;
    ReleaseShadowAtlas();
    // The colour buffer of the sample count was made with the other sample buffers.
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    GenerateCDF(context);
    GenerateSamplePoints(context);
    GeneratePoints(context, pointCache);

    const auto splat = [&] {
        D3D11::RenderTargetCache* cache = ComputePass::Cache();
        const uint32_t size = m_shadowMapSize;
        if (!cache || size == 0)
            return;
        if (m_imperfectShadowMapAtlas && (m_imperfectShadowMapAtlas->GetWidth() != size ||
                                          m_imperfectShadowMapAtlas->GetDesc().ArraySize != m_sampleCount))
            GiveBackImperfectAtlas();
        if (!m_imperfectShadowMapAtlas) {
            // Typeless, so that the splat's unordered view (R32_UINT, for the atomic
            // minimum) and the lighting's R32_FLOAT views share the texels.
            m_imperfectShadowMapAtlas =
                cache->LockTextureArray(static_cast<int32_t>(size), static_cast<int32_t>(size), m_sampleCount,
                                        Gpu::FORMAT_R32_TYPELESS, Gpu::FORMAT_R32_FLOAT, false, 1, true, 0, 0);
            if (!m_imperfectShadowMapAtlas)
                return;
            if (!m_imperfectShadowMapAtlas->ClearUAV(kClearDepthBits)) {
                GiveBackImperfectAtlas();
                return;
            }
        }
        D3D11::ShaderTechnique* transforms = effect->GetTechniqueByName("GenerateImperfectShadowMapTransforms");
        D3D11::ShaderTechnique* rasterise = effect->GetTechniqueByName("RasteriseImperfectShadowMap");
        D3D11::ShaderTechnique* clear = effect->GetTechniqueByName("ClearImperfectShadowMap");
        if (!transforms || !rasterise || !clear)
            return;

        Gpu::UnorderedAccessView* atlasUAV = m_imperfectShadowMapAtlas->GetUAV();
        effect->SetBySemantic("POINTGRIDTOWORLD", pointCache.m_gridToWorld);
        effect->SetBySemantic("WORLDTOSKY", Core::Matrix4::Inverse(m_world));
        effect->SetBySemantic("SAMPLECOLOURBUFFER", m_colourBuffer);
        effect->SetBySemantic("SAMPLEPOSITIONBUFFER", m_positionBuffer);
        effect->SetBySemantic("SHADOWMAPSIZE", size);
        // The passes write the atlas: its shader view stays off meanwhile.
        if (D3D11::ShaderParam* param = effect->GetParameterBySemantic(kAtlasVariable))
            param->SetShaderResourceView(nullptr);
        effect->SetBySemantic("RWIMPERFECTSHADOWMAPATLAS", atlasUAV);
        BaseShader::SetFloatIfPresent(effect, "SKYDOMERADIUS", m_skyDomeRadius.GetValue());
        effect->SetBySemantic("MAXGROUPSPERDIMENSION", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());
        effect->SetBySemantic("NUMSHADOWMAPS", m_sampleCount);
        effect->SetBySemantic("RWSAMPLETRANSFORMBUFFER", m_transformBuffer->GetUAV());
        if (effect->SelectTechnique(transforms))
            effect->DispatchCompute(context, (m_sampleCount + 63) / 64, 1, 1);
        effect->SetBySemantic("RWSAMPLETRANSFORMBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        effect->SetBySemantic("SAMPLETRANSFORMBUFFER", m_transformBuffer);

        // The first run (and every run without dynamic) draws all maps; later ones go on
        // round the ring, renders-per-frame maps at a time.
        const uint32_t maps =
            m_dynamic && m_imperfectStarted ? std::min(m_sampleCount, m_rendersPerFrame) : m_sampleCount;
        m_imperfectStarted = true;
        if (maps >= m_sampleCount) {
            effect->SetBySemantic("SHADOWMAPINDEXOFFSET", 0u);
            m_imperfectShadowMapAtlas->ClearUAV(kClearDepthBits);
        } else {
            effect->SetBySemantic("SHADOWMAPINDEXOFFSET", m_imperfectShadowMapOffset);
            effect->SetBySemantic("NUMSHADOWMAPS", maps);
            m_imperfectShadowMapOffset = (m_imperfectShadowMapOffset + maps) % m_sampleCount;
            if (effect->SelectTechnique(clear))
                effect->DispatchCompute(context, (size + 7) / 8, (size + 7) / 8, 1);
        }
        // Without points (or their count) the maps stay cleared.
        if (m_pointBuffer && m_pointCountBuffer && effect->SelectTechnique(rasterise))
            effect->DispatchComputeIndirect(context, *m_pointDispatchArgs);
        effect->SetBySemantic("NUMSHADOWMAPS", m_sampleCount);
        effect->SetBySemantic("RWIMPERFECTSHADOWMAPATLAS", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    };
    if (m_pointDispatchArgs && m_transformBuffer && m_pointCacheNode) {
        ComputePass::TimerScope timer("SkyLight_GenerateImperfectShadowMaps");
        splat();
    }
    context.RestoreCamera(camera);

    // A fresh R32_FLOAT view of the atlas for the lighting.
    if (m_imperfectAtlasView) {
        UnbindAtlasView(effect, m_imperfectAtlasView);
        m_imperfectAtlasView->Release();
        m_imperfectAtlasView = nullptr;
    }
    if (m_imperfectShadowMapAtlas) {
        m_imperfectAtlasView = ComputePass::CreateFloatArrayView(*m_imperfectShadowMapAtlas);
        if (D3D11::ShaderParam* param = effect->GetParameterBySemantic(kAtlasVariable))
            param->SetShaderResourceView(m_imperfectAtlasView);
        m_numSkyShadowMaps = m_sampleCount;
        m_skyShadowMapSize = m_shadowMapSize;
    }
}

} // namespace Orvane::Fwd
