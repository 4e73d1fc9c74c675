// Sky-light lighting: a sky light lights a layer's tiles (or the samples of ray-hit
// lighting) from the atlas of sky shadow maps rendered around the scene, from a point
// cache's imperfect shadow-map atlas, or, when the scene has a ray tracer and the sky asks
// for it, by tracing ambient-occlusion or environment rays from every lit pixel or sample
// and adding the light of the rays that escape.
#include "fwd/DeferredRenderer.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/LightList.h"
#include "fwd/RadicalInverse.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShadowRayBuffers.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/SkyLightNode.h"

#include <algorithm>

namespace Orvane::Fwd {

uint32_t DeferredRenderer::s_skyRayFrameCounter = 0;
uint32_t DeferredRenderer::s_skyRayHitCounter = 0;

namespace SkyLight {

constexpr const char* kModule = "DeferredRenderer";
constexpr uint32_t kMaxRayDispatchElements = 268435456u;
constexpr uint32_t kRaysPerGroup = 64;

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::ShaderParam* Param(BaseShader* shader, const char* semantic)
{
    return shader ? shader->GetParameterBySemantic(semantic) : nullptr;
}

D3D11::ShaderTechnique* Find(BaseShader* shader, const char* name)
{
    return shader ? shader->GetTechniqueByName(name) : nullptr;
}

void SetUInt(BaseShader* shader, const char* semantic, uint32_t value)
{
    if (shader)
        shader->SetBySemantic(semantic, value);
}

void SetFloat(BaseShader* shader, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetFloat(value);
}

void SetFloat2(BaseShader* shader, const char* semantic, float x, float y)
{
    const float v[2] = {x, y};
    // A float2 is a vector variable and a float[2] a scalar array: each setter leaves the
    // other kind alone, so whichever the effect declares takes the pair.
    if (D3D11::ShaderParam* p = Param(shader, semantic)) {
        p->SetFloatArray(v, 2);
        p->SetFloat4(x, y, 0.0f, 0.0f);
    }
}

void SetBuffer(BaseShader* shader, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (shader)
        shader->SetBySemantic(semantic, buffer);
}

void SetUAV(BaseShader* shader, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (shader)
        shader->SetBySemantic(semantic, buffer ? buffer->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void SetTexture(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetTexture(texture);
}

void SetCube(BaseShader* shader, const char* semantic, D3D11::TextureArray* cube)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetTextureArray(cube);
}

void SetMatrix(BaseShader* shader, const char* semantic, const Core::Matrix4& m)
{
    if (shader)
        shader->SetBySemantic(semantic, m);
}

void SetMask(BaseShader* shader, const char* semantic, const uint32_t mask[4])
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetRawValue(mask, 16);
}

void TimerBegin(const char* label, void* user)
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->Begin(label, user);
}

void TimerEnd()
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->End();
}

// The sky node of an entry, or null (with the assertion) when the entry holds none.
SkyLightNode* GetSkyNode(const DeferredLightEntry& entry)
{
    Core::BaseNode* node = SkyLightNode::FromRecordNode(entry.m_light.m_node);
    if (!node || !node->IsKindOf(SkyLightNode::m_nodeTypeId)) {
        ORV_LOG_AT(2, kModule, __LINE__, "light.m_node && light.m_node->IsAKindOf(SkyLightNode::m_nodeTypeId)");
        return nullptr;
    }
    return static_cast<SkyLightNode*>(node);
}

// What a sky step derives from its node once.
struct SkyValues {
    uint32_t affectedMask[4] = {~0u, ~0u, ~0u, ~0u};
    Core::Matrix4 skyToWorld;
    Core::Matrix4 worldToSky;
    bool ambientOcclusionMode = false;
    D3D11::TextureArray* cube = nullptr;
};

SkyValues Derive(SkyLightNode& node, RenderContext& context, RenderManager& renderManager)
{
    SkyValues v;
    node.GetAffectedObjectMask(renderManager, v.affectedMask);
    const uint32_t* baked = node.GetBakedObjectMask();
    for (int i = 0; i < 4; ++i)
        v.affectedMask[i] &= ~baked[i];
    v.skyToWorld = node.m_worldMatrix;
    v.worldToSky = Core::Matrix4::Inverse(node.m_worldMatrix);
    D3D11::TextureArray* connected = node.GetEnvironmentCubeMap(context);
    v.ambientOcclusionMode = node.m_ambientOcclusion != 0 || connected == nullptr;
    v.cube = connected ? connected : node.m_cubeMap;
    return v;
}

// The variables of the sky table on one effect.
void SetSkyParameters(BaseShader* effect, SkyLightNode& node, const SkyValues& v)
{
    if (!effect)
        return;
    const uint32_t size = node.m_skyShadowMapSize;
    const uint32_t perRow = node.m_shadowMapAtlas && size ? node.m_shadowMapAtlas->GetWidth() / size : 0;
    const uint32_t perColumn = node.m_shadowMapAtlas && size ? node.m_shadowMapAtlas->GetHeight() / size : 0;
    SetUInt(effect, "NUMSKYSHADOWMAPS", node.m_numSkyShadowMaps);
    SetUInt(effect, "NUMSKYSHADOWMAPSX", perRow);
    SetBuffer(effect, "SKYSAMPLEPOSITIONBUFFER", node.m_samplePositionBuffer);
    SetBuffer(effect, "SKYSAMPLECOLOURBUFFER", node.m_sampleColourBuffer);
    SetBuffer(effect, "SKYSAMPLETRANSFORMBUFFER", node.m_sampleTransformBuffer);
    SetCube(effect, "SKYCUBEENVMAP", v.cube);
    // Without an atlas there are no maps per row or column; 0 keeps the sizes finite.
    SetFloat2(effect, "INVSKYSHADOWMAPSAMPLESIZE", perRow ? 1.0f / float(perRow) : 0.0f,
              perColumn ? 1.0f / float(perColumn) : 0.0f);
    SetFloat(effect, "SKYDOMEVERTICALWEIGHT", node.m_domeVerticalWeight.GetValue());
    SetFloat(effect, "SKYBRIGHTNESS", 2.0f * node.m_brightness.GetValue());
    SetFloat(effect, "SKYSHADOWMAPSIZE", float(size));
    SetFloat(effect, "SKYIMPERFECTSHADOWMAPBIAS", node.m_imperfectShadowMapBias);
    SetBuffer(effect, "SKYCDFTOTALBUFFER", node.m_cdfTotalBuffer);
    SetMask(effect, "SKYAFFECTINGOBJECTMASK", v.affectedMask);
    SetMatrix(effect, "WORLDTOSKY", v.worldToSky);
}

// The ray effect's variables of a traced sky; `passes` divides the brightness (ray hits)
// or 1 (tiles, whose rays carry 1 / S each).
void SetRayParameters(BaseShader* ray, BaseShader* lighting, SkyLightNode& node, const SkyValues& v,
                      RenderContext& context, RenderManager& renderManager, DualLevelBrickmap& tracer, uint32_t samples,
                      uint32_t applyMaterial, float brightnessDivisor, uint32_t aovOffset)
{
    const bool aoSwitch = v.ambientOcclusionMode && node.m_ambientOcclusion != 0;
    SetUInt(ray, "SAMPLECOUNT", samples);
    SetUInt(ray, "APPLYMATERIAL", applyMaterial);
    SetMatrix(ray, "SKYTOWORLD", v.skyToWorld);
    SetMatrix(ray, "WORLDTOSKY", v.worldToSky);
    SetTexture(ray, "BLUENOISETEXTURE", tracer.GetBlueNoiseTexture());
    SetBuffer(ray, "MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    SetUInt(ray, "NUMSHADOWMAPS", node.m_numSkyShadowMaps);
    SetUInt(ray, "NUMCUBEENVMAPCDFLEVELS", node.m_cubeMapCDFLevels);
    SetCube(ray, "CUBEENVMAPCDF", node.m_cubeMapCDF);
    SetCube(ray, "CUBEENVMAP", v.cube);
    SetUInt(ray, "CUBEMAPSIZE", v.cube ? v.cube->GetWidth() : 0u);
    SetUInt(ray, "OMNIDIRECTIONAL", node.m_omnidirectional != 0 ? 1u : 0u);
    SetMask(ray, "AFFECTINGOBJECTMASK", v.affectedMask);
    SetFloat(ray, "BRIGHTNESS", 2.0f * node.m_brightness.GetValue() / brightnessDivisor);
    SetFloat(ray, "SPECULARBRIGHTNESS", node.m_brightness.GetValue() / brightnessDivisor);
    SetFloat(ray, "SHADOWNORMALBIAS", node.m_imperfectShadowMapBias);
    SetUInt(ray, "GLOSSYAOVOFFSET", aovOffset);
    // The context carries no caustics switch yet: caustics count as off.
    (void)context;
    SetUInt(ray, "KILLCAUSTICS", 1u);
    const float radius = aoSwitch ? node.m_aoRadius.GetValue() : node.m_envRadius.GetValue();
    for (BaseShader* effect : {ray, lighting}) {
        SetFloat(effect, "AORADIUS", radius);
        SetFloat(effect, "AOBLENDAMOUNT", node.m_aoBlendAmount.GetValue());
    }
    SetBuffer(ray, "SKYCDFTOTALBUFFER", node.m_cdfTotalBuffer);
    SetUInt(ray, "SKYLIGHTISAMBIENTOCCLUSION", v.ambientOcclusionMode ? 1u : 0u);
    SetUInt(ray, "SKYLIGHTAOBLENDMODE", static_cast<uint32_t>(node.m_aoBlendMode));
}

using RayBuffers = ShadowRayBuffers;


// A per-tile dispatch of a sky technique: one group per listed tile of the layer.
void DispatchSkyTiles(DeferredRenderer& renderer, RenderContext& context, RenderLayer& layer, BaseShader* sky,
                      D3D11::ShaderTechnique* technique)
{
    if (!renderer.m_generateDrawCall || !renderer.m_dispatchArgs || !layer.m_tileInfoCountBuffer)
        return;
    renderer.m_generateDrawCall->GenerateDispatchRaw(renderer.m_dispatchArgs, layer.m_tileInfoCountBuffer, 1,
                                                     DeferredRenderer::kMaxTileDispatchElements);
    if (sky->SelectTechnique(technique))
        sky->DispatchComputeIndirect(context, *renderer.m_dispatchArgs);
}

// The node's imperfect atlas (one slice per sky sample) as "SKYIMPERFECTSHADOWMAPATLAS",
// through the R32_FLOAT view the node made over all its slices, else through the atlas's own
// view; an effect without the variable is reported and the atlas stays unbound.
void BindImperfectAtlas(BaseShader* effect, SkyLightNode& node)
{
    D3D11::ShaderParam* imperfectShadowMapAtlasParam = Param(effect, "SKYIMPERFECTSHADOWMAPATLAS");
    if (!imperfectShadowMapAtlasParam || !imperfectShadowMapAtlasParam->GetVariable()) {
        ORV_LOG_AT(2, kModule, __LINE__, "imperfectShadowMapAtlasParam->GetVariable() != 0");
        return;
    }
    Gpu::ShaderResourceView* view = node.GetImperfectShadowMapAtlasView();
    if (!view && node.m_imperfectShadowMapAtlas)
        view = node.m_imperfectShadowMapAtlas->GetShaderView();
    imperfectShadowMapAtlasParam->SetShaderResourceView(view);
}

// Traces the sky's rays over the layer's tiles, in chunks of D tiles, S passes each, into
// the shadow-ray result buffer (created when missing).
void TraceSkyTiles(DeferredRenderer& r, D3D11::StructuredBuffer*& results, RenderContext& context,
                   RenderManager& renderManager, RenderLayer& layer, DeferredLightEntry& entry, SkyLightNode& node,
                   const SkyValues& v, D3D11::ShaderTechnique* rayTech, D3D11::ShaderTechnique* specularTech,
                   uint32_t aovSize, uint32_t tileCount)
{
    BaseShader* ray = r.m_shadowRayGeneratorsShader.m_active;
    BaseShader* lighting = r.m_deferredLightingShader.m_active;
    if (!lighting || !r.m_generateDrawCall || !r.m_tileJobDispatchArgs || !r.m_dispatchArgs)
        return;
    BaseShader* const six[] = {lighting, r.m_tileCullingShader.m_active, r.m_areaLightShader.m_active,
                               r.m_rimLightingShader.m_active, r.m_skyLightShader.m_active, ray};
    const bool aoSwitch = v.ambientOcclusionMode && node.m_ambientOcclusion != 0;
    const uint32_t p = r.m_pixelsPerRay;
    const uint32_t passes = context.SubSampling() ? context.SamplesPerStep() * context.TimeSteps() : 1u;
    const uint32_t samples = (p <= 1 ? std::max(node.m_samplesPerPixel, 1u) : 1u) * std::max(passes, 1u);
    if (aoSwitch)
        r.m_skyAmbientOcclusionBlendMode = node.m_aoBlendMode;
    SetRayParameters(ray, lighting, node, v, context, renderManager, *r.m_rayTracer, samples, 0, 1.0f, aovSize);

    const uint32_t colourSamples =
        std::max(layer.m_colourBuffer ? layer.m_colourBuffer->GetDesc().SampleDesc.Count : 1u, 1u);
    const DeferredRenderer::RayBatchPlan plan =
        DeferredRenderer::PlanRayBatches(tileCount, colourSamples, renderManager.GetMultisampleCount() > 1,
                                         DualLevelBrickmap::GetRayBudget(), DeferredRenderer::GetMaxRayBufferBytes());
    // A failed borrow ends the step; the ray buffers go back with their holder.
    RayBuffers buffers;
    if (plan.m_tilesPerBatch == 0 || !buffers.Lock(plan.m_capacity))
        return;
    if (!results) {
        if (D3D11::RenderTargetCache* cache = Cache()) {
            results = cache->LockStructuredBuffer(2 * aovSize, 8, false, false);
            if (results)
                results->ClearUAV(0);
        }
        if (!results)
            return;
    }
    if (D3D11::ShaderParam* param = Param(ray, "TILECOUNTRAWBUFFER"))
        param->SetRawBuffer(layer.m_tileInfoCountBuffer);
    DeferredRenderer::s_skyRayFrameCounter += samples;
    const uint32_t f0 = DeferredRenderer::s_skyRayFrameCounter;
    SetUInt(ray, "NUMPIXELSPERRAY", p);
    SetUInt(ray, "MAXRAYSPERTILE", plan.m_raysPerTile);
    SetUInt(ray, "NUMMSAASAMPLES", colourSamples);
    const bool translucent = node.m_translucentShadows != 0;
    auto traceAndEvaluate = [&](D3D11::ShaderTechnique* generator, const char* evaluation) {
        buffers.rays->ResetCounter();
        SetUAV(ray, "RWRAYBUFFER", buffers.rays);
        if (ray->SelectTechnique(generator))
            ray->DispatchComputeIndirect(context, *r.m_tileJobDispatchArgs);
        SetUAV(ray, "RWRAYBUFFER", nullptr);
        buffers.rays->CopyCounterTo(buffers.count);
        r.m_rayTracer->DispatchRays(context, buffers.rays, buffers.count, buffers.results, translucent ? 2u : 0u);
        SetBuffer(lighting, "RAYRESULTBUFFER", buffers.results);
        SetBuffer(lighting, "RAYBUFFER", buffers.rays);
        SetBuffer(lighting, "RAYCOUNTBUFFER", buffers.count);
        r.m_generateDrawCall->GenerateDispatch(r.m_dispatchArgs, buffers.count, 0, kRaysPerGroup,
                                               kMaxRayDispatchElements);
        D3D11::ShaderTechnique* t = Find(lighting, evaluation);
        if (t && lighting->SelectTechnique(t))
            lighting->DispatchComputeIndirect(context, *r.m_dispatchArgs);
    };
    const char* diffuseEvaluation = aoSwitch && node.m_aoResultsMode ? "EvaluateAmbientOcclusionRayResults"
                                    : translucent                       ? "EvaluateTranslucentShadowRayResults"
                                                                        : "EvaluateShadowRayResults";
    for (uint32_t first = 0; first < tileCount; first += plan.m_tilesPerBatch) {
        r.m_generateDrawCall->GenerateDispatchRaw(r.m_tileJobDispatchArgs, layer.m_tileInfoCountBuffer, 1,
                                                  std::min(plan.m_tilesPerBatch, tileCount - first));
        uint32_t f = f0;
        for (uint32_t pass = 0; pass < samples; ++pass, ++f) {
            SetUInt(ray, "FRAMEINDEX", f);
            SetFloat2(ray, "FRAMESEQUENCESAMPLE", RadicalInverse(f, 2), RadicalInverse(f, 3));
            SetUInt(ray, "TILEOFFSET", first);
            SetUInt(ray, "RAYPASSINDEX", f);
            for (BaseShader* effect : {ray, lighting})
                if (effect)
                    layer.BindBuffers(context, *effect);
            for (BaseShader* effect : six)
                SetUAV(effect, "RWLIGHTINGMSAABUFFER", results);
            if (entry.m_light.m_applyDiffuse)
                traceAndEvaluate(rayTech, diffuseEvaluation);
            if (entry.m_light.m_applySpecular && !v.ambientOcclusionMode && node.m_ambientOcclusion == 0 && specularTech)
                traceAndEvaluate(specularTech,
                                 translucent ? "EvaluateTranslucentShadowRayResults" : "EvaluateShadowRayResults");
            for (BaseShader* effect : six)
                SetUAV(effect, "RWLIGHTINGMSAABUFFER", layer.m_msaaLightingBuffer);
        }
    }
    SetBuffer(lighting, "RAYRESULTBUFFER", nullptr);
    SetBuffer(lighting, "RAYBUFFER", nullptr);
    SetBuffer(lighting, "RAYCOUNTBUFFER", nullptr);
    // The effect would keep the layer's count buffer alive past the layer's targets.
    if (D3D11::ShaderParam* param = Param(ray, "TILECOUNTRAWBUFFER"))
        param->SetRawBuffer(nullptr);
}

} // namespace SkyLight

// ---- Tile variant ---------------------------------------------------------------------------

void DeferredRenderer::RenderSkyLight(D3D11::StructuredBuffer*& results, RenderContext& context,
                                      RenderManager& renderManager, RenderLayer& layer, DeferredLightEntry& entry,
                                      uint32_t aovSize)
{
    using namespace SkyLight;
    SkyLightNode* node = GetSkyNode(entry);
    if (!node)
        return;
    {
        LightListEntry listEntry;
        listEntry.m_record = entry.m_light;
        listEntry.m_lightLayer = entry.m_lightLayer;
        if (!layer.IsLightIncluded(listEntry, context))
            return;
    }
    BaseShader* sky = m_skyLightShader.m_active;
    BaseShader* ray = m_shadowRayGeneratorsShader.m_active;
    TimerBegin("GenerateSkyLighting", node);
    const SkyValues v = Derive(*node, context, renderManager);
    SetSkyParameters(sky, *node, v);
    const bool diffuse = entry.m_light.m_applyDiffuse != 0;
    const uint32_t width = layer.m_colourBuffer ? layer.m_colourBuffer->GetWidth() : 0;
    const uint32_t height = layer.m_colourBuffer ? layer.m_colourBuffer->GetHeight() : 0;
    const uint32_t tileCount = ((width + 7) / 8) * ((height + 7) / 8);

    if (m_rayTracer && ray && node->m_rayTraced) {
        // Step 3: ray-traced sky.
        Scenegraph::CameraState camera;
        context.SaveCamera(camera);
        const MultiViewSet multiView = context.m_activeMultiViewSet;
        // Binding the layer's buffers makes the context render through the layer's camera.
        if (ray)
            layer.BindBuffers(context, *ray);
        D3D11::ShaderTechnique* rayTech = Find(ray, v.ambientOcclusionMode ? "GenerateAORays" : "GenerateImportanceSampledEnvRays");
        D3D11::ShaderTechnique* specularTech = Find(ray, "GenerateSpecularEnvRays");
        if (rayTech && node->m_cubeMapCDF && v.cube)
            TraceSkyTiles(*this, results, context, renderManager, layer, entry, *node, v, rayTech, specularTech,
                          aovSize, tileCount);
        context.RestoreCamera(camera);
        context.m_activeMultiViewSet = multiView;
        context.UpdateViewProjectionMatrices();
    } else if (!node->GetPointCacheNode()) {
        // Step 4: the shadow-map atlas.
        D3D11::ShaderTechnique* evaluate = Find(sky, "EvaluateSkyLight");
        if (evaluate && node->m_shadowMapAtlas && diffuse) {
            SetTexture(sky, "SKYSHADOWMAPATLASTEXTURE", node->m_shadowMapAtlas->GetTexture());
            DispatchSkyTiles(*this, context, layer, sky, evaluate);
        }
    } else {
        // Step 5: the point cache's imperfect shadow-map atlas.
        D3D11::ShaderTechnique* evaluate = Find(sky, "EvaluateSkyLightPointCache");
        if (evaluate && node->m_imperfectShadowMapAtlas && diffuse) {
            BindImperfectAtlas(sky, *node);
            DispatchSkyTiles(*this, context, layer, sky, evaluate);
        }
    }
    TimerEnd();
}

// ---- Ray-hit variant ------------------------------------------------------------------------

void DeferredRenderer::RenderSkyLightCSBuffer(D3D11::StructuredBuffer* output, RenderContext& context,
                                              RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                              D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                                              uint32_t sampleKind, DeferredLightEntry& entry)
{
    using namespace SkyLight;
    SkyLightNode* node = GetSkyNode(entry);
    BaseShader* effect = m_csBuffersShader.m_active;
    if (!node || !effect)
        return;
    BaseShader* sky = m_skyLightShader.m_active;
    BaseShader* ray = m_shadowRayGeneratorsShader.m_active;
    TimerBegin("GenerateSkyLighting", node);
    const SkyValues v = Derive(*node, context, renderManager);
    SetSkyParameters(effect, *node, v);
    SetSkyParameters(sky, *node, v);
    const bool diffuse = entry.m_light.m_applyDiffuse != 0;
    const bool specular = entry.m_light.m_applySpecular != 0;
    auto sampleDispatch = [&](D3D11::ShaderTechnique* t) {
        if (t && m_rayHitDispatchArgs && effect->SelectTechnique(t))
            effect->DispatchComputeIndirect(context, *m_rayHitDispatchArgs);
    };

    if (m_rayTracer && ray && node->m_rayTraced) {
        D3D11::ShaderTechnique* rayTech =
            Find(ray, v.ambientOcclusionMode ? "GenerateAORaysCSBuffers" : "GenerateImportanceSampledEnvRaysCSBuffers");
        D3D11::ShaderTechnique* specularTech = Find(ray, "GenerateSpecularEnvRaysCSBuffers");
        const uint32_t capacity = output ? output->GetElementCount() : 0;
        RayBuffers buffers;
        if (rayTech && node->m_cubeMapCDF && v.cube && m_generateDrawCall && m_dispatchArgs && m_rayHitDispatchArgs &&
            buffers.Lock(capacity)) {
            const bool aoSwitch = v.ambientOcclusionMode && node->m_ambientOcclusion != 0;
            const uint32_t passes = std::max(node->m_samplesPerPixel, 1u);
            SetRayParameters(ray, effect, *node, v, context, renderManager, *m_rayTracer, passes, 1, float(passes), 0);
            if (aoSwitch) {
                SetUInt(effect, "COMPOSITEAMBIENTOCCLUSIONCHANNEL", 1);
                m_rayHitAmbientOcclusionChannel = 1;
                m_skyAmbientOcclusionBlendMode = node->m_aoBlendMode;
            }
            const bool translucent = node->m_translucentShadows != 0;
            auto traceAndEvaluate = [&](D3D11::ShaderTechnique* generator, const char* evaluation) {
                buffers.rays->ResetCounter();
                SetUAV(ray, "RWRAYBUFFER", buffers.rays);
                if (ray->SelectTechnique(generator))
                    ray->DispatchComputeIndirect(context, *m_rayHitDispatchArgs);
                SetUAV(ray, "RWRAYBUFFER", nullptr);
                buffers.rays->CopyCounterTo(buffers.count);
                m_rayTracer->DispatchRays(context, buffers.rays, buffers.count, buffers.results, translucent ? 2u : 0u);
                SetBuffer(effect, "RAYRESULTBUFFER", buffers.results);
                SetBuffer(effect, "RAYBUFFER", buffers.rays);
                SetBuffer(effect, "RAYCOUNTBUFFER", buffers.count);
                m_generateDrawCall->GenerateDispatch(m_dispatchArgs, buffers.count, 0, kRaysPerGroup,
                                                     kMaxRayDispatchElements);
                D3D11::ShaderTechnique* t = Find(effect, evaluation);
                if (t && effect->SelectTechnique(t))
                    effect->DispatchComputeIndirect(context, *m_dispatchArgs);
            };
            const char* diffuseEvaluation = aoSwitch && node->m_aoResultsMode ? "EvaluateAmbientOcclusionRayResults"
                                            : translucent ? "EvaluateTranslucentShadowRayResults"
                                                          : "EvaluateShadowRayResults";
            for (uint32_t pass = 0; pass < passes; ++pass) {
                const uint32_t c = s_skyRayHitCounter++;
                SetUInt(ray, "FRAMEINDEX", c);
                SetFloat2(ray, "FRAMESEQUENCESAMPLE", RadicalInverse(c % 64, 2), RadicalInverse(c % 64, 3));
                SetBuffer(ray, "DEFERREDGBUFFER", sampleKind == 0 ? samples : nullptr);
                SetBuffer(ray, "DEFERREDPBGIGBUFFER", sampleKind == 1 ? samples : nullptr);
                SetBuffer(ray, "DEFERREDGCOUNTBUFFER", sampleCount);
                SetUInt(ray, "USEPBGIBUFFER", sampleKind == 1 ? 1u : 0u);
                layer.BindBuffers(context, *ray);
                // The generators cut the sample count to the lighting buffer they read it from.
                SetUAV(ray, "RWLIGHTINGMSAABUFFER", output);
                if (diffuse)
                    traceAndEvaluate(rayTech, diffuseEvaluation);
                if (specular && specularTech)
                    traceAndEvaluate(specularTech,
                                     translucent ? "EvaluateTranslucentShadowRayResults" : "EvaluateShadowRayResults");
                SetUAV(ray, "RWLIGHTINGMSAABUFFER", nullptr);
            }
            SetBuffer(effect, "RAYRESULTBUFFER", nullptr);
            SetBuffer(effect, "RAYBUFFER", nullptr);
            SetBuffer(effect, "RAYCOUNTBUFFER", nullptr);
        }
    } else if (diffuse && node->GetPointCacheNode()) {
        if (D3D11::ShaderTechnique* t = Find(effect, "EvaluateSkyLightingPointCache")) {
            BindImperfectAtlas(effect, *node);
            sampleDispatch(t);
        }
    } else if (diffuse) {
        if (D3D11::ShaderTechnique* t = Find(effect, "EvaluateSkyLighting")) {
            SetTexture(effect, "SKYSHADOWMAPATLASTEXTURE",
                       node->m_shadowMapAtlas ? node->m_shadowMapAtlas->GetTexture() : nullptr);
            sampleDispatch(t);
        }
    }
    TimerEnd();
}

} // namespace Orvane::Fwd
