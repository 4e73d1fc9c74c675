// Ray-hit lighting: the frame's lights applied to a buffer of surface samples that are not
// screen pixels (hit points of traced rays, points of a baked point cloud), one lighting
// element per sample. There are no tiles: every dispatch covers all samples, its group count
// generated on the GPU from the caller's count buffer (256 samples a group, folded past the
// per-dimension group limit), so the count never comes back to the CPU.
#include "fwd/DeferredRenderer.h"

#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/LightList.h"
#include "fwd/LightNode.h"
#include "fwd/LightingRenderJob.h"
#include "fwd/PoissonSamplesBuffer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace RayHitLighting {

constexpr const char* kModule = "DeferredRenderer";
constexpr int32_t kTypeDirectional = 0;
constexpr int32_t kTypeOmni = 1;
constexpr int32_t kTypeSpot = 2;
constexpr int32_t kTypeArea = 3;
constexpr int32_t kTypeOmniAmbient = 4;
constexpr int32_t kTypeMultiPoint = 7;
constexpr int32_t kTypeMeshArea = 8;

D3D11::ShaderParam* Param(BaseShader* shader, const char* semantic)
{
    return shader ? shader->GetParameterBySemantic(semantic) : nullptr;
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

void SetBuffer(BaseShader* shader, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (shader)
        shader->SetBySemantic(semantic, buffer);
}

void SetTexture(BaseShader* shader, const char* semantic, Core::BaseTexture* texture)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetTexture(static_cast<D3D11::Texture*>(texture));
}

void SetRecord(BaseShader* shader, const char* semantic, const void* data, uint32_t bytes)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetRawValue(data, bytes);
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

bool Included(const RenderLayer& layer, const DeferredLightEntry& entry, const RenderContext& context)
{
    LightListEntry listEntry;
    listEntry.m_record = entry.m_light;
    listEntry.m_lightLayer = entry.m_lightLayer;
    return layer.IsLightIncluded(listEntry, context);
}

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

} // namespace RayHitLighting

void DeferredRenderer::GetRayHitAmbientColour(const RenderContext& context, float colour[4]) const
{
    for (int c = 0; c < 4; ++c)
        colour[c] = 0.0f;
    const RenderManager* manager = context.m_renderManager;
    for (uint32_t i = 0; i < context.m_lights.GetCount(); ++i) {
        const Scenegraph::LightRecord& light = context.m_lights.At(i)->m_record;
        uint32_t mask[4] = {~0u, ~0u, ~0u, ~0u};
        if (light.m_node && manager)
            manager->GetLightObjectMask(light.m_node, mask);
        if ((mask[0] & mask[1] & mask[2] & mask[3]) != ~0u)
            continue;
        const float* add = light.m_type == RayHitLighting::kTypeOmniAmbient ? light.m_colour : light.m_ambientColour;
        for (int c = 0; c < 4; ++c)
            colour[c] += add[c];
    }
}

void DeferredRenderer::LightRayResults(D3D11::StructuredBuffer* output, RenderContext& context,
                                       RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                       D3D11::StructuredBuffer* sampleCount, RenderLayer& layer, uint32_t sampleKind)
{
    using namespace RayHitLighting;
    // Step 1.
    for (uint32_t i = 0; i < kSharedEffectCount; ++i)
        if (i != kCompositing)
            Slot(i).Use();
    BaseShader* effect = m_csBuffersShader.m_active;
    if (!effect)
        return;

    // Step 2.
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    const Core::Vector3 eyePosition = context.m_eyePosition;
    MultiViewSet multiView;
    MultiViewSet::Save(multiView, context.m_activeMultiViewSet);
    TimerBegin("GenerateLightingBuffer", nullptr);

    // Step 3.
    auto find = [&](const char* name) { return effect->GetTechniqueByName(name); };
    D3D11::ShaderTechnique* evaluateSpotLightTech = find("EvaluateSpotLightPBLTiles");
    D3D11::ShaderTechnique* evaluatePointLightTech = find("EvaluatePointLightPBLTiles");
    D3D11::ShaderTechnique* evaluateMultiPointLightTech = find("EvaluateMultiPointLightTiles");
    D3D11::ShaderTechnique* evaluateMeshAreaLightTech = find("EvaluateMeshAreaLightTiles");
    D3D11::ShaderTechnique* evaluateAreaLightLTCTech = find("EvaluateAreaLightLTCTiles");
    D3D11::ShaderTechnique* evaluateLightBatchTech = find("EvaluateLightBatchPBL");
    D3D11::ShaderTechnique* generateLightingTech = find("GenerateLighting");
    D3D11::ShaderTechnique* generateAreaLightingTech = find("GenerateLightingAreaLights");
    D3D11::ShaderTechnique* directionalTech = find("EvaluateUnshadowedDirectionalLights");
    D3D11::ShaderTechnique* ambientTech = find("EvaluateUnshadowedAmbientLights");
    D3D11::ShaderTechnique* rimTech = find("GenerateRimLighting");
    D3D11::ShaderTechnique* finaliseTech = find("FinaliseLightingBuffer");

    // A sample dispatch of technique t over every sample.
    auto dispatch = [&](D3D11::ShaderTechnique* t) {
        if (t && m_rayHitDispatchArgs && effect->SelectTechnique(t))
            effect->DispatchComputeIndirect(context, *m_rayHitDispatchArgs);
    };

    // Step 4.
    if (D3D11::ShaderParam* p = effect->GetParameterByName("DirectionalLightBuffer"))
        p->SetConstantBuffer(m_directionalLightBuffer);
    if (D3D11::ShaderParam* p = effect->GetParameterByName("PoissonSamplesBuffer"))
        p->SetConstantBuffer(m_poissonSamplesBuffer);
    SetBuffer(effect, "MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    SetUInt(effect, "FRAMEAAINDEX", context.AccumulatedSamples());
    SetUInt(effect, "LINEARSPACELIGHTING", static_cast<uint32_t>(renderManager.m_linearSpaceLighting));
    layer.BindBuffers(context, *effect);
    context.m_eyePosition = Core::Vector3(layer.m_cameraPosition[0], layer.m_cameraPosition[1], layer.m_cameraPosition[2]);
    // Mode 1 binds the points alone: a G-buffer view of them would read 16-byte records as
    // 96-byte ones.
    SetBuffer(effect, "DEFERREDGBUFFER", sampleKind == 0 ? samples : nullptr);
    SetBuffer(effect, "DEFERREDPBGIGBUFFER", sampleKind == 1 ? samples : nullptr);
    SetBuffer(effect, "DEFERREDGCOUNTBUFFER", sampleCount);
    SetUInt(effect, "USEPBGIBUFFER", sampleKind == 1 ? 1u : 0u);
    if (output)
        effect->SetBySemantic("RWLIGHTINGMSAABUFFER", output->GetUAV());
    SetUInt(effect, "DISPATCHFOLDWIDTH", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());

    // Step 5.
    if (m_generateDrawCall && m_rayHitDispatchArgs && sampleCount)
        m_generateDrawCall->GenerateDispatch(m_rayHitDispatchArgs, sampleCount, 0, kRayHitSamplesPerGroup,
                                             kMaxRayHitDispatchElements);

    // Step 6.
    float ambient[4];
    GetRayHitAmbientColour(context, ambient);
    if (ambientTech) {
        if (D3D11::ShaderParam* p = Param(effect, "AMBIENTCOLOUR"))
            p->SetFloat4(ambient[0], ambient[1], ambient[2], ambient[3]);
        dispatch(ambientTech);
    }
    m_rayHitAmbientOcclusionChannel = 0;

    // Steps 7 and 8: unshadowed lights in batches of 32 with a mask of the included ones.
    D3D11::ShaderParam* lightBufferParam = effect->GetParameterByName("DeferredLightBuffer");
    auto unshadowed = [&](DeferredLightList& list, D3D11::StructuredBuffer* buffer, bool areaLights) {
        for (uint32_t i = 0; i < list.GetCount(); i += kRayHitLightBatch) {
            uint32_t mask = 0;
            auto* records = buffer ? static_cast<DeferredLight*>(buffer->Lock(true)) : nullptr;
            const uint32_t count = std::min(list.GetCount() - i, kRayHitLightBatch);
            if (records)
                std::memset(records, 0, sizeof(DeferredLight) * kRayHitLightBatch);
            for (uint32_t j = i; j < i + count; ++j) {
                DeferredLightEntry& entry = *list.At(j);
                RefreshBakedMask(entry);
                if (!Included(layer, entry, context))
                    continue;
                if (records)
                    PackLight(records[j - i], entry, context);
                mask |= 1u << (j - i);
            }
            if (records)
                buffer->Unlock();
            if (lightBufferParam)
                lightBufferParam->SetStructuredBuffer(buffer);
            SetUInt(effect, "NUMDEFERREDLIGHTS", count);
            if (mask == 0)
                continue;
            SetUInt(effect, "AFFECTINGTILEDLIGHTMASK", mask);
            if (areaLights) {
                SetTexture(effect, "LTCTRANSFORMTABLE", m_ltcTransformTable);
                SetTexture(effect, "LTCMAGNITUDETABLE", m_ltcMagnitudeTable);
                dispatch(generateAreaLightingTech);
            } else {
                dispatch(generateLightingTech);
            }
        }
    };
    TimerBegin("GenerateNonShadowedLighting", nullptr);
    unshadowed(m_unshadowedLights, m_deferredLightBuffer, false);
    TimerEnd();
    TimerBegin("GenerateNonShadowedAreaLighting", nullptr);
    unshadowed(m_unshadowedAreaLights, m_areaLightBuffer, true);
    TimerEnd();

    // Step 9: ray-traced lights.
    if (m_raytracedLights.GetCount())
        SetUInt(effect, "COMPOSITEAMBIENTOCCLUSIONCHANNEL", 0);
    for (uint32_t i = 0; i < m_raytracedLights.GetCount(); ++i) {
        DeferredLightEntry& light = *m_raytracedLights.At(i);
        const Scenegraph::LightNode* node = light.m_light.m_node;
        if (!node || !node->IsKindOf(LightNode::m_nodeTypeId)) {
            ORV_LOG_AT(2, kModule, __LINE__, "light.m_node && light.m_node->IsAKindOf(LightNode::m_nodeTypeId)");
            continue;
        }
        if (light.m_light.m_type >= kTypeDirectional && light.m_light.m_type <= kTypeArea)
            RaytraceLightsourceCSBuffer(output, context, renderManager, samples, sampleCount, layer, sampleKind, light,
                                        light.m_light.m_translucency != 0);
    }

    // Step 10: sky lights.
    if (m_skyLightShader.m_active)
        for (uint32_t i = 0; i < m_skyLights.GetCount(); ++i)
            RenderSkyLightCSBuffer(output, context, renderManager, samples, sampleCount, layer, sampleKind,
                                   *m_skyLights.At(i));

    // Step 11.
    if (m_numDirectionalLights)
        dispatch(directionalTech);
    dispatch(rimTech);

    // Step 12: shadow-mapped lights.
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
        if (type != kTypeMultiPoint && type != kTypeMeshArea) {
            if (ProjectionTexture(entry, context) == nullptr && !entry.m_light.m_iesTexture &&
                (type == kTypeOmni || type == kTypeSpot))
                m_batchedShadowLights.PushBack(entry);
            else
                m_singleShadowLights.PushBack(entry);
            continue;
        }
        auto* gpuLights = static_cast<D3D11::StructuredBuffer*>(entry.GetResource(DeferredLightEntry::kGpuLightBufferSlot));
        if (!gpuLights)
            continue;
        DeferredLight record;
        PackLight(record, entry, context);
        SetRecord(effect, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
        SetTexture(effect, "IESLOOKUPTEXTURE", entry.m_light.m_iesTexture);
        SetTexture(effect, "PROJECTLIGHTTEXTURE", ProjectionTexture(entry, context));
        SetBuffer(effect, "GPULIGHTBUFFER", gpuLights);
        SetBuffer(effect, "GPULIGHTCOUNTBUFFER",
                  static_cast<D3D11::StructuredBuffer*>(entry.GetResource(DeferredLightEntry::kGpuLightCountSlot)));
        SetFloat(effect, "TEXTUREPROJECTIONAMOUNT", entry.m_light.m_projectionMapAmount);
        D3D11::ShaderTechnique* t = type == kTypeMultiPoint ? evaluateMultiPointLightTech : evaluateMeshAreaLightTech;
        if (t) {
            context.m_world = entry.m_light.m_lightMatrix;
            context.UpdateWorldMatrices();
            dispatch(t);
        }
    }

    // Steps 13 and 14: shadow-mapped lights four at a time over one ray-hit shadow buffer.
    auto bindShadows = [&](D3D11::StructuredBuffer* shadow) {
        SetBuffer(effect, "TILESHADOWBUFFER", shadow);
        SetFloat(effect, "SHADOWINTSCALE", 1.0f / 255.0f);
        SetUInt(effect, "SHADOWINTMASK", 255);
    };
    auto giveBack = [&](D3D11::StructuredBuffer* shadow) {
        SetBuffer(effect, "TILESHADOWBUFFER", nullptr);
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        if (shadow && device && device->GetRenderTargetCache())
            device->GetRenderTargetCache()->UnlockStructuredBuffer(shadow);
    };
    for (uint32_t i = 0; i < m_batchedShadowLights.GetCount(); i += kShadowLightBatch) {
        D3D11::StructuredBuffer* shadow = GenerateShadowBuffersBuffer(context, output, layer, m_batchedShadowLights, i);
        bindShadows(shadow);
        const uint32_t n = std::min(m_batchedShadowLights.GetCount() - i, kShadowLightBatch);
        // Records past n are zeroed: the kernel reads the whole array, and what an earlier
        // batch left there must not light these samples.
        DeferredLight batch[kShadowLightBatch];
        std::memset(batch, 0, sizeof(batch));
        for (uint32_t j = 0; j < n; ++j)
            PackLight(batch[j], *m_batchedShadowLights.At(i + j), context);
        SetUInt(effect, "NUMLIGHTSINBATCH", n);
        SetRecord(effect, "DEFERREDLIGHTBATCH", batch, sizeof(batch));
        if (evaluateLightBatchTech) {
            TimerBegin("EvaluateLightBatch", nullptr);
            dispatch(evaluateLightBatchTech);
            TimerEnd();
        }
        giveBack(shadow);
    }
    for (uint32_t i = 0; i < m_singleShadowLights.GetCount(); i += kShadowLightBatch) {
        D3D11::StructuredBuffer* shadow = GenerateShadowBuffersBuffer(context, output, layer, m_singleShadowLights, i);
        bindShadows(shadow);
        const uint32_t n = std::min(m_singleShadowLights.GetCount() - i, kShadowLightBatch);
        for (uint32_t j = i; j < i + n; ++j) {
            DeferredLightEntry& entry = *m_singleShadowLights.At(j);
            DeferredLight record;
            PackLight(record, entry, context);
            SetRecord(effect, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
            Core::BaseTexture* projection = ProjectionTexture(entry, context);
            SetTexture(effect, "IESLOOKUPTEXTURE", entry.m_light.m_iesTexture);
            SetTexture(effect, "PROJECTLIGHTTEXTURE", projection);
            SetUInt(effect, "PROJECTEDTEXTUREENABLED", projection ? 1u : 0u);
            effect->SetBySemantic("TEXTUREPROJECTIONTRANSFORM", entry.m_light.m_projectorMatrix);
            SetFloat(effect, "TEXTUREPROJECTIONAMOUNT", entry.m_light.m_projectionMapAmount);
            SetTexture(effect, "LTCTRANSFORMTABLE", m_ltcTransformTable);
            SetTexture(effect, "LTCMAGNITUDETABLE", m_ltcMagnitudeTable);
            D3D11::ShaderTechnique* t = nullptr;
            switch (entry.m_light.m_type) {
            case kTypeOmni:
                t = evaluatePointLightTech;
                break;
            case kTypeSpot:
                t = evaluateSpotLightTech;
                if (D3D11::ShaderParam* p = effect->GetParameterByName("PoissonSamplesBuffer"))
                    p->SetConstantBuffer(m_poissonSamplesBuffer);
                break;
            case kTypeArea:
                t = evaluateAreaLightLTCTech;
                if (D3D11::ShaderParam* p = effect->GetParameterByName("PoissonSamplesBuffer"))
                    p->SetConstantBuffer(m_areaLightSamplesBuffer);
                break;
            default:
                break;
            }
            context.m_world = entry.m_light.m_lightMatrix;
            context.UpdateWorldMatrices();
            if (t) {
                TimerBegin("EvaluateLight", entry.m_light.m_node);
                dispatch(t);
                TimerEnd();
            }
        }
        giveBack(shadow);
    }

    // Step 15.
    if (D3D11::ShaderParam* p = Param(effect, "TOTALAMBIENTCOLOUR"))
        p->SetFloat4(ambient[0] + layer.m_ambientColour[0], ambient[1] + layer.m_ambientColour[1],
                     ambient[2] + layer.m_ambientColour[2], ambient[3] + layer.m_ambientColour[3]);
    SetUInt(effect, "COMPOSITEAMBIENTOCCLUSIONCHANNEL", m_rayHitAmbientOcclusionChannel);
    dispatch(finaliseTech);
    effect->SetBySemantic("RWLIGHTINGMSAABUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));

    // Step 16.
    TimerEnd();
    context.RestoreCamera(camera);
    context.m_eyePosition = eyePosition;
    MultiViewSet::Restore(context.m_activeMultiViewSet, multiView);
    for (uint32_t i = 0; i < renderManager.m_lightingJobs.GetCount(); ++i)
        if (LightingRenderJob* job = *renderManager.m_lightingJobs.At(i))
            job->ApplyRayResultLighting(output, context, renderManager, samples, sampleCount, layer, sampleKind);
}

} // namespace Orvane::Fwd
