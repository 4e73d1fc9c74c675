// The deferred lighting pass: every light of the frame lights the G-buffer of each
// deferred layer, tile by tile, into the layer's MSAA lighting buffer. For each light or
// batch a culling kernel appends a job per touched tile, the job count becomes the
// indirect arguments of the lighting kernel, and nothing is read back on the CPU.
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
#include "fwd/LightNode.h"
#include "fwd/LightingRenderJob.h"
#include "fwd/PoissonSamplesBuffer.h"
#include "fwd/RaytracerDenoiser.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/TiledVolumetricLighting.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace DeferredLighting {

constexpr const char* kModule = "DeferredRenderer";

// Light types of the light records.
constexpr int32_t kTypeOmni = 1;
constexpr int32_t kTypeSpot = 2;
constexpr int32_t kTypeArea = 3;
constexpr int32_t kTypeMultiPoint = 7;
constexpr int32_t kTypeMeshArea = 8;

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::ShaderTechnique* Find(BaseShader* shader, const char* name)
{
    return shader ? shader->GetTechniqueByName(name) : nullptr;
}

void SetUAV(BaseShader* shader, const char* semantic, Gpu::UnorderedAccessView* view)
{
    if (shader)
        shader->SetBySemantic(semantic, view);
}

void SetBuffer(BaseShader* shader, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (shader)
        shader->SetBySemantic(semantic, buffer);
}

void SetUInt(BaseShader* shader, const char* semantic, uint32_t value)
{
    if (shader)
        shader->SetBySemantic(semantic, value);
}

void SetTexture(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    if (!shader)
        return;
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic(semantic))
        p->SetTexture(texture);
}

void SetBaseTexture(BaseShader* shader, const char* semantic, Core::BaseTexture* texture)
{
    SetTexture(shader, semantic, static_cast<D3D11::Texture*>(texture));
}

void SetRecord(BaseShader* shader, const char* semantic, const void* data, uint32_t bytes)
{
    if (!shader)
        return;
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic(semantic))
        p->SetRawValue(data, bytes);
}

void SetRaw(BaseShader* shader, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (!shader)
        return;
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic(semantic))
        p->SetRawBuffer(buffer);
}

void SetFloat(BaseShader* shader, const char* semantic, float value)
{
    if (!shader)
        return;
    if (D3D11::ShaderParam* p = shader->GetParameterBySemantic(semantic))
        p->SetFloat(value);
}

// Whether the layer takes the light (its include and exclude lists, the light's own layer).
bool Included(const RenderLayer& layer, const DeferredLightEntry& entry, const RenderContext& context)
{
    LightListEntry listEntry;
    listEntry.m_record = entry.m_light;
    listEntry.m_lightLayer = entry.m_lightLayer;
    return layer.IsLightIncluded(listEntry, context);
}

// The light node's baked-object-id mask into the entry's record.
void RefreshBakedMask(DeferredLightEntry& entry)
{
    const auto* node = dynamic_cast<const Fwd::LightNode*>(entry.m_light.m_node);
    if (!node)
        return;
    const uint32_t* mask = node->GetBakedObjectMask();
    entry.m_light.m_meshLightData[0] = uint64_t(mask[0]) | uint64_t(mask[1]) << 32;
    entry.m_light.m_meshLightData[1] = uint64_t(mask[2]) | uint64_t(mask[3]) << 32;
}

Core::BaseTexture* ProjectionTexture(DeferredLightEntry& entry, RenderContext& context)
{
    auto* node = dynamic_cast<Fwd::LightNode*>(entry.m_light.m_node);
    return node ? node->GetProjectionTexture(context) : nullptr;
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

void GiveBack(D3D11::Texture*& texture)
{
    if (texture)
        if (D3D11::RenderTargetCache* cache = Cache())
            cache->UnlockTexture(texture);
    texture = nullptr;
}

// The techniques of the pass, looked up once per layer.
struct Techniques {
    D3D11::ShaderTechnique* evaluateSpotLightPBLTech = nullptr;
    D3D11::ShaderTechnique* evaluatePointLightPBLTech = nullptr;
    D3D11::ShaderTechnique* evaluateMultiPointLightTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateMeshAreaLightTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateAreaLightPBLTech = nullptr;
    D3D11::ShaderTechnique* evaluateAreaLightLTCTech = nullptr;
    D3D11::ShaderTechnique* evaluateLightBatchPBLTech = nullptr;
    D3D11::ShaderTechnique* generateLightingTech = nullptr;
    D3D11::ShaderTechnique* evaluateMultiPointLightTilesShadowedTech = nullptr;
    D3D11::ShaderTechnique* evaluateUnshadowedDirectionalLightsTech = nullptr;
    D3D11::ShaderTechnique* evaluateVisibleLightTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateVisibleMultiPointLightTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateVisibleShadowSpotLightTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateVisibleMinMaxShadowSpotLightTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateVisibleDirectionalLightTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateVisibleMeshAreaLightsTech = nullptr;
    D3D11::ShaderTechnique* evaluateVisibleLightBatchTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateVisibleTiledLightsTech = nullptr;
    D3D11::ShaderTechnique* generateAreaLightingTech = nullptr;
    D3D11::ShaderTechnique* evaluateRimLightTilesTech = nullptr;
    D3D11::ShaderTechnique* evaluateRimLightingTech = nullptr;
    D3D11::ShaderTechnique* evaluateSkyLightTech = nullptr;
    D3D11::ShaderTechnique* evaluateSkyLightPointCacheTech = nullptr;

    void LookUp(BaseShader* lighting, BaseShader* tile, BaseShader* area, BaseShader* rim, BaseShader* sky)
    {
        evaluateSpotLightPBLTech = Find(lighting, "EvaluateSpotLightPBLTiles");
        ORV_ASSERT(kModule, evaluateSpotLightPBLTech != 0);
        evaluatePointLightPBLTech = Find(lighting, "EvaluatePointLightPBLTiles");
        ORV_ASSERT(kModule, evaluatePointLightPBLTech != 0);
        evaluateMultiPointLightTilesTech = Find(lighting, "EvaluateMultiPointLightTiles");
        ORV_ASSERT(kModule, evaluateMultiPointLightTilesTech != 0);
        evaluateMeshAreaLightTilesTech = Find(lighting, "EvaluateMeshAreaLightTiles");
        ORV_ASSERT(kModule, evaluateMeshAreaLightTilesTech != 0);
        evaluateAreaLightPBLTech = Find(lighting, "EvaluateAreaLightPBLTiles");
        ORV_ASSERT(kModule, evaluateAreaLightPBLTech != 0);
        evaluateAreaLightLTCTech = Find(lighting, "EvaluateAreaLightLTCTiles");
        ORV_ASSERT(kModule, evaluateAreaLightLTCTech != 0);
        evaluateLightBatchPBLTech = Find(lighting, "EvaluateLightBatchPBL");
        ORV_ASSERT(kModule, evaluateLightBatchPBLTech != 0);
        generateLightingTech = Find(lighting, "GenerateLighting");
        ORV_ASSERT(kModule, generateLightingTech != 0);
        evaluateMultiPointLightTilesShadowedTech = Find(lighting, "EvaluateMultiPointLightTilesShadowed");
        ORV_ASSERT(kModule, evaluateMultiPointLightTilesShadowedTech != 0);
        evaluateUnshadowedDirectionalLightsTech = Find(lighting, "EvaluateUnshadowedDirectionalLights");

        evaluateVisibleLightTilesTech = Find(tile, "EvaluateVisibleTilesForLight");
        ORV_ASSERT(kModule, evaluateVisibleLightTilesTech != 0);
        evaluateVisibleMultiPointLightTilesTech = Find(tile, "EvaluateVisibleTilesForMultiPointLight");
        ORV_ASSERT(kModule, evaluateVisibleMultiPointLightTilesTech != 0);
        evaluateVisibleShadowSpotLightTilesTech = Find(tile, "EvaluateVisibleTilesForShadowSpotLight");
        ORV_ASSERT(kModule, evaluateVisibleShadowSpotLightTilesTech != 0);
        evaluateVisibleMinMaxShadowSpotLightTilesTech = Find(tile, "EvaluateVisibleTilesForMinMaxShadowSpotLight");
        ORV_ASSERT(kModule, evaluateVisibleMinMaxShadowSpotLightTilesTech != 0);
        evaluateVisibleDirectionalLightTilesTech = Find(tile, "EvaluateVisibleTilesForDirectionalLight");
        ORV_ASSERT(kModule, evaluateVisibleDirectionalLightTilesTech != 0);
        evaluateVisibleMeshAreaLightsTech = Find(tile, "EvaluateVisibleTilesForMeshAreaLight");
        ORV_ASSERT(kModule, evaluateVisibleMeshAreaLightsTech != 0);
        evaluateVisibleLightBatchTilesTech = Find(tile, "EvaluateVisibleLightBatchTiles");
        ORV_ASSERT(kModule, evaluateVisibleLightBatchTilesTech != 0);
        evaluateVisibleTiledLightsTech = Find(tile, "EvaluateVisibleLightsPerTile");
        ORV_ASSERT(kModule, evaluateVisibleTiledLightsTech != 0);

        generateAreaLightingTech = Find(area, "GenerateLightingAreaLights");
        ORV_ASSERT(kModule, generateAreaLightingTech != 0);

        evaluateRimLightTilesTech = Find(rim, "AnalyseRimLightingTiles");
        ORV_ASSERT(kModule, evaluateRimLightTilesTech != 0);
        evaluateRimLightingTech = Find(rim, "GenerateRimLighting");
        ORV_ASSERT(kModule, evaluateRimLightingTech != 0);

        evaluateSkyLightTech = Find(sky, "EvaluateSkyLight");
        ORV_ASSERT(kModule, evaluateSkyLightTech != 0);
        evaluateSkyLightPointCacheTech = Find(sky, "EvaluateSkyLightPointCache");
        ORV_ASSERT(kModule, evaluateSkyLightPointCacheTech != 0);
    }
};

// Everything the steps of one layer share.
struct LayerPass {
    RenderContext& context;
    RenderLayer& layer;
    D3D11::DrawIndirectArgumentBuffer* dispatchArgs;
    D3D11::GenerateDrawCall* generator;
    uint32_t tileCount;
    BaseShader* lighting;
    BaseShader* tile;
    BaseShader* area;
    BaseShader* rim;
    BaseShader* sky;
    BaseShader* ray;
    BaseShader* shadowing;

    // The effects that take the layer's buffers and the lighting buffer.
    void ForLayerEffects(void (*bind)(BaseShader*, RenderContext&, RenderLayer&)) const
    {
        BaseShader* const effects[] = {lighting, tile, area, rim, sky, ray};
        for (BaseShader* effect : effects)
            if (effect)
                bind(effect, context, layer);
    }

    void BindLightingBuffer() const
    {
        Gpu::UnorderedAccessView* view = layer.m_msaaLightingBuffer ? layer.m_msaaLightingBuffer->GetUAV() : nullptr;
        BaseShader* const effects[] = {lighting, tile, area, rim, sky, ray};
        for (BaseShader* effect : effects)
            SetUAV(effect, "RWLIGHTINGMSAABUFFER", view);
    }

    // Culls the tiles a light or batch touches with technique t of the tile effect into a
    // job buffer, then lights them with technique l of effect e, one group per job.
    void CullAndLight(D3D11::ShaderTechnique* t, BaseShader* e, D3D11::ShaderTechnique* l, BaseShader* rimToo,
                      const char* cullTimer, const char* lightTimer, void* timerUser,
                      BaseShader* batchSizeEffect = nullptr) const
    {
        D3D11::RenderTargetCache* cache = Cache();
        if (!cache || !tile)
            return;
        D3D11::StructuredBuffer* jobs =
            cache->LockStructuredBuffer(tileCount ? tileCount : 1, sizeof(DeferredRenderer::TileJob), false, true);
        if (!jobs)
            return;
        jobs->ResetCounter();
        SetUAV(tile, "RWLIGHTTILEJOBBUFFER", jobs->GetUAV());
        if (rimToo)
            SetUAV(rimToo, "RWLIGHTTILEJOBBUFFER", jobs->GetUAV());
        if (t && layer.GetTileDispatchArgs()) {
            if (cullTimer)
                TimerBegin(cullTimer, timerUser);
            if (tile->SelectTechnique(t))
                tile->DispatchComputeIndirect(context, *layer.GetTileDispatchArgs());
            if (cullTimer)
                TimerEnd();
        }
        SetUAV(tile, "RWLIGHTTILEJOBBUFFER", nullptr);
        if (rimToo)
            SetUAV(rimToo, "RWLIGHTTILEJOBBUFFER", nullptr);
        // The job count can pass the per-dimension group limit on large layers, so it goes
        // through the generator, which folds it, rather than straight into the arguments;
        // the lighting kernels read the real count from the same copy.
        D3D11::RawBuffer* jobCount = cache->LockRawBuffer(16);
        if (jobCount) {
            jobs->CopyCounterToRawBuffer(jobCount);
            if (generator && dispatchArgs)
                generator->GenerateDispatchRaw(dispatchArgs, jobCount, 1, tileCount);
        }
        SetRaw(e, "LIGHTTILEJOBCOUNTBUFFER", jobCount);
        SetBuffer(e, "LIGHTTILEJOBBUFFER", jobs);
        if (batchSizeEffect)
            SetUInt(batchSizeEffect, "DEFERREDLIGHTBATCHSIZE", DeferredRenderer::kShadowLightBatch);
        if (e && l && dispatchArgs && jobCount) {
            if (lightTimer)
                TimerBegin(lightTimer, timerUser);
            if (e->SelectTechnique(l))
                e->DispatchComputeIndirect(context, *dispatchArgs);
            if (lightTimer)
                TimerEnd();
        }
        SetBuffer(e, "LIGHTTILEJOBBUFFER", nullptr);
        SetRaw(e, "LIGHTTILEJOBCOUNTBUFFER", nullptr);
        if (jobCount)
            cache->UnlockRawBuffer(jobCount);
        cache->UnlockStructuredBuffer(jobs);
    }
};

void BindLayerBuffers(BaseShader* effect, RenderContext& context, RenderLayer& layer)
{
    layer.BindBuffers(context, *effect);
}

} // namespace DeferredLighting

void DeferredRenderer::LightLayers(RenderContext& context)
{
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    EffectSlot* const slots[] = {&m_deferredLightingShader, &m_tileCullingShader, &m_areaLightShader,
                                 &m_rimLightingShader,      &m_skyLightShader,    &m_shadowRayGeneratorsShader,
                                 &m_deferredShadowingShader};
    for (EffectSlot* slot : slots)
        slot->Use();
    if (RenderManager* manager = context.m_renderManager) {
        for (uint32_t i = 0; i < manager->m_usedLayers.GetCount(); ++i) {
            RenderLayer* layer = *manager->m_usedLayers.At(i);
            if (layer && layer->m_gBufferFilled && layer->m_useLighting != 0 && layer->m_deferred)
                RenderLighting(context, *manager, *layer);
        }
    }
    context.RestoreCamera(camera);
}

void DeferredRenderer::RenderLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer)
{
    using namespace DeferredLighting;
    BaseShader* lighting = m_deferredLightingShader.Use();
    BaseShader* tile = m_tileCullingShader.Use();
    BaseShader* rim = m_rimLightingShader.Use();
    // Step 1: nothing to light without the G-buffer or the three core effects; the
    // lighting jobs are not called either.
    if (!layer.m_normalBuffer || !layer.m_colourBuffer || !lighting || !tile || !rim)
        return;
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    BaseShader* area = m_areaLightShader.m_active;
    BaseShader* sky = m_skyLightShader.m_active;
    BaseShader* ray = m_shadowRayGeneratorsShader.m_active;
    BaseShader* shadowing = m_deferredShadowingShader.m_active;
    D3D11::RenderTargetCache* cache = Cache();

    const uint32_t width = layer.m_colourBuffer->GetWidth();
    const uint32_t height = layer.m_colourBuffer->GetHeight();
    const uint32_t tileCount = ((width + 7) / 8) * ((height + 7) / 8);
    const uint32_t aovOffset = layer.m_msaaLightingBuffer ? layer.m_msaaLightingBuffer->GetElementCount() : tileCount * 64;
    D3D11::StructuredBuffer* rayResults = nullptr;
    // The shadow-ray result buffer: diffuse results from element 0, glossy ones from A.
    auto needRayResults = [&]() {
        if (!rayResults && cache) {
            rayResults = cache->LockStructuredBuffer(2 * aovOffset, 8, false, false);
            if (rayResults)
                rayResults->ClearUAV(0);
        }
        return rayResults;
    };

    LayerPass pass{context, layer, m_dispatchArgs, m_generateDrawCall, tileCount, lighting, tile, area, rim, sky,
                   ray, shadowing};

    if (area) {
        // Step 3.
        Techniques tech;
        tech.LookUp(lighting, tile, area, rim, sky);

        // Step 4: bindings for the whole layer.
        if (D3D11::ShaderParam* p = lighting->GetParameterByName("DirectionalLightBuffer"))
            p->SetConstantBuffer(m_directionalLightBuffer);
        if (D3D11::ShaderParam* p = lighting->GetParameterByName("PoissonSamplesBuffer"))
            p->SetConstantBuffer(m_poissonSamplesBuffer);
        D3D11::ShaderParam* lightBufferParams[3] = {lighting->GetParameterByName("DeferredLightBuffer"),
                                                    tile->GetParameterByName("DeferredLightBuffer"),
                                                    area->GetParameterByName("DeferredLightBuffer")};
        D3D11::StructuredBuffer* materials = renderManager.GetMaterialParametersBuffer();
        BaseShader* const materialEffects[] = {lighting, rim, area, sky, ray};
        for (BaseShader* effect : materialEffects)
            SetBuffer(effect, "MATERIALPARAMETERSBUFFER", materials);
        SetUInt(lighting, "LINEARSPACELIGHTING", static_cast<uint32_t>(renderManager.m_linearSpaceLighting));
        pass.ForLayerEffects(BindLayerBuffers);
        context.m_eyePosition = Core::Vector3(layer.m_cameraPosition[0], layer.m_cameraPosition[1],
                                              layer.m_cameraPosition[2]);
        // Pixels per ray from the ray-tracing quality; every pixel traces once while the
        // frame accumulates over several passes or the denoiser over several samples.
        uint32_t pixelsPerRay = DualLevelBrickmap::GetPixelsPerRay();
        const uint32_t passes = context.SubSampling() ? context.SamplesPerStep() * context.TimeSteps() : 1u;
        const RaytracerDenoiser* lightingDenoiser = layer.GetLightingDenoiser(false);
        if (passes > 1 || (lightingDenoiser && lightingDenoiser->GetAccumulatedSampleCount() > 1))
            pixelsPerRay = 1;
        pass.BindLightingBuffer();
        // Kernels fed by generated dispatches take y * L + x as their group index.
        const uint32_t foldWidth = D3D11::GenerateDrawCall::GetMaxGroupsPerDimension();
        for (BaseShader* effect : {lighting, tile, area, rim, sky, ray})
            SetUInt(effect, "DISPATCHFOLDWIDTH", foldWidth);
        if (shadowing) {
            layer.BindBuffers(context, *shadowing);
            SetBuffer(shadowing, "MATERIALPARAMETERSBUFFER", materials);
            SetUAV(shadowing, "RWLIGHTINGMSAABUFFER",
                   layer.m_msaaLightingBuffer ? layer.m_msaaLightingBuffer->GetUAV() : nullptr);
        }
        auto bindLightBuffer = [&](D3D11::StructuredBuffer* buffer, uint32_t effects) {
            for (uint32_t e = 0; e < effects; ++e)
                if (lightBufferParams[e])
                    lightBufferParams[e]->SetStructuredBuffer(buffer);
        };
        auto setCount = [&](uint32_t count) {
            SetUInt(lighting, "NUMDEFERREDLIGHTS", count);
            SetUInt(tile, "NUMDEFERREDLIGHTS", count);
            SetUInt(area, "NUMDEFERREDLIGHTS", count);
        };

        // Steps 5 and 6: unshadowed lights in batches with a mask of the included ones.
        auto unshadowed = [&](DeferredLightList& list, D3D11::StructuredBuffer* buffer, uint32_t batch, bool areaLights) {
            for (uint32_t i = 0; i < list.GetCount(); i += batch) {
                uint32_t mask = 0;
                auto* records = buffer ? static_cast<DeferredLight*>(buffer->Lock(true)) : nullptr;
                const uint32_t count = std::min(list.GetCount() - i, batch);
                for (uint32_t j = i; j < i + count; ++j) {
                    DeferredLightEntry& entry = *list.At(j);
                    RefreshBakedMask(entry);
                    if (Included(layer, entry, context)) {
                        if (records)
                            PackLight(records[j - i], entry, context);
                        mask |= 1u << (j - i);
                    }
                }
                if (records)
                    buffer->Unlock();
                bindLightBuffer(buffer, areaLights ? 3 : 2);
                setCount(count);
                if (mask == 0)
                    continue;
                SetUInt(tile, "AFFECTINGTILEDLIGHTMASK", mask);
                if (areaLights) {
                    SetTexture(area, "LTCTRANSFORMTABLE", m_ltcTransformTable);
                    SetTexture(area, "LTCMAGNITUDETABLE", m_ltcMagnitudeTable);
                    pass.CullAndLight(tech.evaluateVisibleTiledLightsTech, area, tech.generateAreaLightingTech, nullptr,
                                      nullptr, nullptr, nullptr);
                } else {
                    pass.CullAndLight(tech.evaluateVisibleTiledLightsTech, lighting, tech.generateLightingTech, rim,
                                      nullptr, nullptr, nullptr);
                }
            }
        };
        TimerBegin("GenerateNonShadowedLighting", nullptr);
        unshadowed(m_unshadowedLights, m_deferredLightBuffer, kUnshadowedLightBatch, false);
        TimerEnd();
        TimerBegin("GenerateNonShadowedAreaLighting", nullptr);
        unshadowed(m_unshadowedAreaLights, m_areaLightBuffer, kUnshadowedAreaLightBatch, true);
        TimerEnd();

        // Step 7: ray-traced lights.
        for (uint32_t i = 0; i < m_raytracedLights.GetCount(); ++i) {
            DeferredLightEntry& light = *m_raytracedLights.At(i);
            const Scenegraph::LightNode* node = light.m_light.m_node;
            if (!node || !node->IsKindOf(LightNode::m_nodeTypeId)) {
                ORV_LOG_AT(2, kModule, __LINE__, "light.m_node && light.m_node->IsAKindOf(LightNode::m_nodeTypeId)");
                continue;
            }
            RefreshBakedMask(light);
            D3D11::StructuredBuffer* results = needRayResults();
            if (light.m_light.m_type >= 0 && light.m_light.m_type <= kTypeArea)
                RaytraceLightsource(results, context, renderManager, layer, light, aovOffset,
                                    light.m_light.m_translucency != 0);
        }
        if (m_raytracedLights.GetCount())
            pass.BindLightingBuffer();

        // Step 8: sky lights.
        m_skyAmbientOcclusionBlendMode = 0;
        m_pixelsPerRay = pixelsPerRay;
        for (uint32_t i = 0; i < m_skyLights.GetCount(); ++i)
            RenderSkyLight(rayResults, context, renderManager, layer, *m_skyLights.At(i), aovOffset);

        // Step 9: unshadowed directional lights, one group per tile.
        if (m_numDirectionalLights && tech.evaluateUnshadowedDirectionalLightsTech && m_generateDrawCall &&
            m_dispatchArgs) {
            m_generateDrawCall->GenerateDispatchRaw(m_dispatchArgs, layer.m_tileInfoCountBuffer, 1,
                                                    kMaxTileDispatchElements);
            if (lighting->SelectTechnique(tech.evaluateUnshadowedDirectionalLightsTech))
                lighting->DispatchComputeIndirect(context, *m_dispatchArgs);
        }

        // Step 10: rim lighting.
        if (tech.evaluateRimLightTilesTech && tech.evaluateRimLightingTech && layer.m_specularScale > 0.0f) {
            // The rim effect analyses the tiles itself.
            LayerPass rimPass = pass;
            rimPass.tile = rim;
            rimPass.CullAndLight(tech.evaluateRimLightTilesTech, rim, tech.evaluateRimLightingTech, nullptr, nullptr,
                                 nullptr, nullptr);
        }

        // Step 11: shadow-mapped lights, first sweep.
        m_batchedShadowLights.Clear();
        m_singleShadowLights.Clear();
        for (uint32_t i = 0; i < m_shadowMappedLights.GetCount(); ++i) {
            DeferredLightEntry& entry = *m_shadowMappedLights.At(i);
            const Scenegraph::LightNode* lightNode = entry.m_light.m_node;
            ORV_ASSERT(kModule, lightNode != 0);
            RefreshBakedMask(entry);
            if (!Included(layer, entry, context))
                continue;
            const int32_t type = entry.m_light.m_type;
            if (type == kTypeMultiPoint || type == kTypeMeshArea) {
                auto* gpuLights =
                    static_cast<D3D11::StructuredBuffer*>(entry.GetResource(DeferredLightEntry::kGpuLightBufferSlot));
                if (!gpuLights)
                    continue;
                DeferredLight record;
                PackLight(record, entry, context);
                SetRecord(lighting, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
                SetRecord(tile, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
                SetBaseTexture(lighting, "IESLOOKUPTEXTURE", entry.m_light.m_iesTexture);
                SetBaseTexture(lighting, "PROJECTLIGHTTEXTURE", ProjectionTexture(entry, context));
                // Both kinds generate whole light records.
                SetBuffer(lighting, "GPULIGHTBUFFER", gpuLights);
                SetBuffer(lighting, "GPULIGHTCOUNTBUFFER",
                          static_cast<D3D11::StructuredBuffer*>(entry.GetResource(DeferredLightEntry::kGpuLightCountSlot)));
                SetFloat(lighting, "TEXTUREPROJECTIONAMOUNT", entry.m_light.m_projectionMapAmount);
                D3D11::ShaderTechnique* t = type == kTypeMultiPoint ? tech.evaluateVisibleMultiPointLightTilesTech
                                                                    : tech.evaluateVisibleMeshAreaLightsTech;
                D3D11::ShaderTechnique* l = type == kTypeMeshArea ? tech.evaluateMeshAreaLightTilesTech
                                            : entry.m_light.m_castsShadows
                                                ? tech.evaluateMultiPointLightTilesShadowedTech
                                                : tech.evaluateMultiPointLightTilesTech;
                if (l) {
                    context.m_world = entry.m_light.m_lightMatrix;
                    context.UpdateWorldMatrices();
                    pass.CullAndLight(t, lighting, l, nullptr, "EvaluateTilesForLight", nullptr, entry.m_light.m_node);
                }
                continue;
            }
            // The copies borrow the entry's shadow maps; the entry keeps owning them.
            if (ProjectionTexture(entry, context) == nullptr && !entry.m_light.m_iesTexture &&
                (type == kTypeOmni || type == kTypeSpot))
                m_batchedShadowLights.PushBack(entry);
            else
                m_singleShadowLights.PushBack(entry);
        }

        // Step 12: batched shadow lights, four per dispatch over one packed shadow buffer.
        for (uint32_t i = 0; i < m_batchedShadowLights.GetCount(); i += kShadowLightBatch) {
            D3D11::Texture* shadowDepth = nullptr;
            D3D11::Texture* shadow =
                GenerateShadowBuffersLayer(&shadowDepth, context, renderManager, layer, m_batchedShadowLights, i);
            SetTexture(lighting, "TILESHADOWBUFFER", shadow);
            SetTexture(lighting, "TILESHADOWDEPTHBUFFER", shadowDepth);
            const uint32_t n = std::min(m_batchedShadowLights.GetCount() - i, kShadowLightBatch);
            // Records past n are zeroed (colour 0): the kernels evaluate all four, and stale
            // records would light the scene.
            DeferredLight batch[kShadowLightBatch];
            std::memset(batch, 0, sizeof(batch));
            for (uint32_t j = 0; j < n; ++j)
                PackLight(batch[j], *m_batchedShadowLights.At(i + j), context);
            SetUInt(tile, "NUMLIGHTSINBATCH", n);
            SetRecord(lighting, "DEFERREDLIGHTBATCH", batch, sizeof(batch));
            SetRecord(tile, "DEFERREDLIGHTBATCH", batch, sizeof(batch));
            if (tech.evaluateVisibleLightBatchTilesTech && tech.evaluateLightBatchPBLTech)
                pass.CullAndLight(tech.evaluateVisibleLightBatchTilesTech, lighting, tech.evaluateLightBatchPBLTech,
                                  nullptr, "EvaluateTilesForLightBatch", "EvaluateLightBatch", nullptr, lighting);
            GiveBack(shadow);
            GiveBack(shadowDepth);
        }

        // Step 13: single shadow lights, one dispatch each, shadow buffers per four.
        for (uint32_t i = 0; i < m_singleShadowLights.GetCount(); i += kShadowLightBatch) {
            D3D11::Texture* shadowDepth = nullptr;
            D3D11::Texture* shadow =
                GenerateShadowBuffersLayer(&shadowDepth, context, renderManager, layer, m_singleShadowLights, i);
            SetTexture(lighting, "TILESHADOWBUFFER", shadow);
            SetTexture(lighting, "TILESHADOWDEPTHBUFFER", shadowDepth);
            const uint32_t n = std::min(m_singleShadowLights.GetCount() - i, kShadowLightBatch);
            for (uint32_t j = i; j < i + n; ++j) {
                DeferredLightEntry& entry = *m_singleShadowLights.At(j);
                DeferredLight record;
                PackLight(record, entry, context);
                SetRecord(lighting, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
                SetRecord(tile, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
                Core::BaseTexture* projection = ProjectionTexture(entry, context);
                SetBaseTexture(lighting, "IESLOOKUPTEXTURE", entry.m_light.m_iesTexture);
                SetBaseTexture(lighting, "PROJECTLIGHTTEXTURE", projection);
                SetUInt(lighting, "PROJECTEDTEXTUREENABLED", projection ? 1u : 0u);
                lighting->SetBySemantic("TEXTUREPROJECTIONTRANSFORM", entry.m_light.m_projectorMatrix);
                SetFloat(lighting, "TEXTUREPROJECTIONAMOUNT", entry.m_light.m_projectionMapAmount);
                SetTexture(lighting, "LTCTRANSFORMTABLE", m_ltcTransformTable);
                SetTexture(lighting, "LTCMAGNITUDETABLE", m_ltcMagnitudeTable);
                D3D11::ShaderTechnique* t = tech.evaluateVisibleLightTilesTech;
                D3D11::ShaderTechnique* l = nullptr;
                switch (entry.m_light.m_type) {
                case kTypeOmni:
                    l = tech.evaluatePointLightPBLTech;
                    break;
                case kTypeSpot:
                    t = tech.evaluateVisibleShadowSpotLightTilesTech;
                    l = tech.evaluateSpotLightPBLTech;
                    break;
                case kTypeArea:
                    l = tech.evaluateAreaLightLTCTech;
                    break;
                default:
                    break;
                }
                context.m_world = entry.m_light.m_lightMatrix;
                context.UpdateWorldMatrices();
                pass.CullAndLight(t, lighting, l, nullptr, "EvaluateTilesForLight", "EvaluateLight",
                                  entry.m_light.m_node);
            }
            GiveBack(shadow);
            GiveBack(shadowDepth);
        }

        // Step 14: denoise the ray results, or drop the history no ray fed this frame.
        if (rayResults) {
            if (RaytracerDenoiser* denoiser = layer.GetLightingDenoiser(true)) {
                denoiser->m_pixelsPerRay = pixelsPerRay;
                denoiser->m_ambientOcclusionBlendMode = m_skyAmbientOcclusionBlendMode;
                for (uint32_t kind = 0; kind < 2; ++kind)
                    denoiser->Denoise(context, rayResults, layer, kind * aovOffset, kind);
            }
            if (cache)
                cache->UnlockStructuredBuffer(rayResults);
            rayResults = nullptr;
        } else {
            layer.ReleaseLightingDenoiserHistory();
        }
    }

    // Step 15: the volumetric record sees the lights that scatter.
    if (TiledVolumetricLighting* volumetric = layer.m_volumetricLighting) {
        TimerBegin("AccumulateVolumetricLighting", nullptr);
        volumetric->BeginAccumulation(context, &layer);
        const DeferredLightList* const unshadowedLists[] = {&m_unshadowedLights, &m_unshadowedAreaLights};
        for (const DeferredLightList* list : unshadowedLists)
            for (uint32_t i = 0; i < list->GetCount(); ++i)
                if (list->At(i)->m_light.m_scatteringIntensity > 0.0f)
                    volumetric->AccumulateLight(context, *list->At(i));
        const DeferredLightList* const shadowLists[] = {&m_shadowMappedLights, &m_raytracedLights};
        for (const DeferredLightList* list : shadowLists) {
            for (uint32_t i = 0; i < list->GetCount(); ++i) {
                const DeferredLightEntry& entry = *list->At(i);
                if (!(entry.m_light.m_scatteringIntensity > 0.0f))
                    continue;
                auto* depth = static_cast<D3D11::DepthStencil*>(entry.GetResource(DeferredLightEntry::kShadowDepthMapSlot));
                auto* variance =
                    entry.m_resourceKinds[DeferredLightEntry::kVarianceShadowMapSlot] == DeferredLightEntry::kRenderTargetResource
                        ? static_cast<D3D11::RenderTarget*>(entry.GetResource(DeferredLightEntry::kVarianceShadowMapSlot))
                        : nullptr;
                const bool hasVariance = entry.GetResource(DeferredLightEntry::kVarianceShadowMapSlot) != nullptr;
                switch (entry.m_light.m_type) {
                case kTypeSpot:
                    if (depth || hasVariance)
                        volumetric->AccumulateSpotLightShadowed(context, entry, depth ? depth->GetTexture() : nullptr,
                                                                variance);
                    else
                        volumetric->AccumulateLight(context, entry);
                    break;
                case kTypeArea:
                    volumetric->AccumulateLight(context, entry);
                    break;
                case kTypeOmni:
                    volumetric->AccumulatePointLightShadowed(
                        context, entry,
                        static_cast<D3D11::TextureArray*>(entry.GetResource(DeferredLightEntry::kPointShadowDepthArraySlot)),
                        static_cast<D3D11::TextureArray*>(
                            entry.GetResource(DeferredLightEntry::kVariancePointShadowMapSlot)));
                    break;
                case kTypeMeshArea:
                    // Mesh-area lights only make sure the record has its effect; they add
                    // nothing here.
                    volumetric->EnsureShader();
                    break;
                default:
                    break;
                }
            }
        }
        volumetric->EndAccumulation(context, &layer);
        TimerEnd();
    }
    if (rayResults && cache)
        cache->UnlockStructuredBuffer(rayResults);

    // Step 16.
    context.RestoreCamera(camera);

    // Step 17: the frame's lighting jobs that light this layer.
    for (uint32_t i = 0; i < renderManager.m_lightingJobs.GetCount(); ++i) {
        LightingRenderJob* job = *renderManager.m_lightingJobs.At(i);
        if (job && job->AppliesToLayer(&layer))
            job->ApplyLayerLighting(context, renderManager, layer);
    }
}

} // namespace Orvane::Fwd
