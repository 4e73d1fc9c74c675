// Shadow buffers and ray-traced light sources. Before a layer is lit, the shadows of its
// shadow-mapped lights are turned into screen space: four lights share one RGBA8 tile
// shadow buffer (one byte a light), evaluated over the tiles each light reaches and then
// blurred edge-aware. Lights whose shadows come from the ray tracer cast shadow rays from
// the visible pixels instead, in batches bounded by the ray budget and by the largest
// storage buffer of the device, and light the layer from the ray results.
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
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/LightList.h"
#include "fwd/LightNode.h"
#include "fwd/PoissonSamplesBuffer.h"
#include "fwd/RadicalInverse.h"
#include "fwd/RaytracerDenoiser.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

uint64_t DeferredRenderer::s_maxRayBufferBytesOverride = 0;
uint32_t DeferredRenderer::s_raytracedLightCounter = 0;
uint32_t DeferredRenderer::s_shadowRayPassCounter = 0;

namespace ShadowBuffers {

constexpr const char* kModule = "DeferredRenderer";
constexpr int32_t kTypeDirectional = 0;
constexpr int32_t kTypeOmni = 1;
constexpr int32_t kTypeSpot = 2;
constexpr int32_t kTypeArea = 3;
constexpr int32_t kSharpShadowMapType = 3;
constexpr int32_t kRaytracedShadowMapType = 6;
constexpr float kEvsmExponents[2] = {10.0f, 4.0f};
constexpr uint32_t kLargestFloatBits = 0x7F7FFFFFu;
constexpr uint32_t kMaxRayDispatchElements = 268435456u;
constexpr uint32_t kMaxSampleDispatchElements = 4194304u;
// The storage-buffer span assumed when the device reports none.
constexpr uint64_t kDefaultMaxStorageBufferBytes = 128ull << 20;

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::ShaderTechnique* Find(BaseShader* shader, const char* name)
{
    return shader ? shader->GetTechniqueByName(name) : nullptr;
}

D3D11::ShaderParam* Param(BaseShader* shader, const char* semantic)
{
    return shader ? shader->GetParameterBySemantic(semantic) : nullptr;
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

void SetFloat(BaseShader* shader, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetFloat(value);
}

void SetFloat2(BaseShader* shader, const char* semantic, const float* values)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetFloatArray(values, 2);
}

void SetMatrix(BaseShader* shader, const char* semantic, const Core::Matrix4& m)
{
    if (shader)
        shader->SetBySemantic(semantic, m);
}

void SetTexture(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetTexture(texture);
}

void SetTextureArray(BaseShader* shader, const char* semantic, D3D11::TextureArray* array)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetTextureArray(array);
}

void SetRaw(BaseShader* shader, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetRawBuffer(buffer);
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

// A texture of an entry slot, whether the slot holds a texture or a render target.
D3D11::Texture* SlotTexture(const DeferredLightEntry& entry, uint32_t slot)
{
    void* resource = entry.GetResource(slot);
    if (!resource)
        return nullptr;
    switch (entry.m_resourceKinds[slot]) {
    case DeferredLightEntry::kTextureResource:
        return static_cast<D3D11::Texture*>(resource);
    case DeferredLightEntry::kRenderTargetResource:
        return static_cast<D3D11::RenderTarget*>(resource)->GetTexture();
    case DeferredLightEntry::kDepthStencilResource:
        return static_cast<D3D11::DepthStencil*>(resource)->GetTexture();
    default:
        return nullptr;
    }
}

D3D11::TextureArray* SlotArray(const DeferredLightEntry& entry, uint32_t slot)
{
    return entry.m_resourceKinds[slot] == DeferredLightEntry::kTextureArrayResource
               ? static_cast<D3D11::TextureArray*>(entry.GetResource(slot))
               : nullptr;
}

D3D11::StructuredBuffer* SlotBuffer(const DeferredLightEntry& entry, uint32_t slot)
{
    return entry.m_resourceKinds[slot] == DeferredLightEntry::kStructuredBufferResource
               ? static_cast<D3D11::StructuredBuffer*>(entry.GetResource(slot))
               : nullptr;
}

// The light node's "Post Filter" setting; the record's copy for a record without a node.
bool PostFilter(const DeferredLightEntry& entry)
{
    if (const Scenegraph::LightNode* node = entry.m_light.m_node)
        return node->m_postFilter;
    return entry.m_light.m_postFilter != 0;
}

float LightZBias(const DeferredLightEntry& entry)
{
    if (auto* node = dynamic_cast<Fwd::LightNode*>(entry.m_light.m_node))
        return node->m_lightZBias.GetValue() * 0.01f;
    return entry.m_light.m_zBias * 0.01f;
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

// The six face matrices of a point light's shadow array, as the shadow-map stage draws
// them (without its sub-texel jitter).
void PointFaceMatrices(const Scenegraph::LightRecord& light, Core::Matrix4 out[6])
{
    constexpr float kNear = 0.002f;
    const float f = 2.0f * light.m_attenuation + 10.0f;
    Core::Matrix4 projection;
    projection.m[2][2] = f / (f - kNear);
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -kNear * f / (f - kNear);
    projection.m[3][3] = 0.0f;
    for (uint32_t face = 0; face < 6; ++face) {
        Core::Matrix4 r = DeferredRenderer::GetCubeFaceRotation(face);
        r.m[3][0] = light.m_position.x;
        r.m[3][1] = light.m_position.y;
        r.m[3][2] = light.m_position.z;
        out[face] = Core::Matrix4::Inverse(r) * projection;
    }
}

// Binds the shadow maps of a spot or point entry on the evaluation effect (and the spot's
// min/max chain on `minMaxEffect`) and picks its evaluation and culling techniques.
struct EvaluationChoice {
    const char* evaluation = nullptr;
    const char* culling = nullptr;
};

EvaluationChoice BindShadowMaps(const DeferredLightEntry& entry, BaseShader* effect, BaseShader* minMaxEffect)
{
    EvaluationChoice choice;
    const Scenegraph::LightRecord& light = entry.m_light;
    if (light.m_type == kTypeOmni) {
        D3D11::TextureArray* variance = SlotArray(entry, DeferredLightEntry::kVariancePointShadowMapSlot);
        SetTextureArray(effect, "POINTSHADOWMAPBUFFER", SlotArray(entry, DeferredLightEntry::kPointShadowDepthArraySlot));
        SetTextureArray(effect, "VARIANCEPOINTSHADOWMAPBUFFER", variance);
        SetBuffer(effect, "RAYSHADOWTRIANGLEBUFFER", SlotBuffer(entry, DeferredLightEntry::kSharpShadowTriangleSlot));
        SetTextureArray(effect, "RAYPOINTSHADOWBUFFER", SlotArray(entry, DeferredLightEntry::kSharpShadowTexelArraySlot));
        Core::Matrix4 faces[6];
        PointFaceMatrices(light, faces);
        if (D3D11::ShaderParam* p = effect ? effect->GetParameterByName("PointShadowFaceMatrices") : nullptr)
            p->SetMatrixArray(faces, 6);
        choice.evaluation = light.m_shadowMapType == kSharpShadowMapType ? "EvaluatePointLightRaytracedShadowTiles"
                            : variance                                    ? "EvaluatePointLightVarianceShadowTiles"
                                                                          : "EvaluatePointLightShadowTiles";
        choice.culling = "EvaluateVisibleTilesForLight";
    } else if (light.m_type == kTypeSpot) {
        D3D11::Texture* variance = SlotTexture(entry, DeferredLightEntry::kVarianceShadowMapSlot);
        D3D11::Texture* depth = SlotTexture(entry, DeferredLightEntry::kShadowDepthMapSlot);
        // A multisampled map has no plain view; its evaluation reads the variance map.
        if (depth && depth->GetDesc().SampleDesc.Count > 1)
            depth = nullptr;
        SetTexture(effect, "SHADOWMAPBUFFER", depth);
        SetTexture(effect, "SHADOWNORMALMAPBUFFER", SlotTexture(entry, DeferredLightEntry::kShadowNormalMapSlot));
        SetTexture(minMaxEffect, "SHADOWMINMAXDEPTHBUFFER", SlotTexture(entry, DeferredLightEntry::kMinMaxDepthMapSlot));
        SetTexture(effect, "VARIANCESHADOWMAPBUFFER", variance);
        SetBuffer(effect, "RAYSHADOWTRIANGLEBUFFER", SlotBuffer(entry, DeferredLightEntry::kSharpShadowTriangleSlot));
        SetTexture(effect, "RAYSHADOWBUFFER", SlotTexture(entry, DeferredLightEntry::kSharpShadowTexelSlot));
        SetMatrix(effect, "SHADOWTRANSFORM", light.m_auxMatrix);
        choice.evaluation = light.m_shadowMapType == kSharpShadowMapType ? "EvaluateSpotLightRaytracedShadowTiles"
                            : variance                                    ? "EvaluateSpotLightVarianceShadowTiles"
                                                                          : "EvaluateSpotLightShadowTiles";
        choice.culling = "EvaluateVisibleTilesForShadowSpotLight";
    }
    return choice;
}

// The camera of the context while a light's rays are traced, put back by the destructor.
class SavedCamera {
public:
    explicit SavedCamera(RenderContext& context) : m_context(context) { context.SaveCamera(m_camera); }
    ~SavedCamera()
    {
        m_context.RestoreCamera(m_camera);
        m_context.UpdateViewProjectionMatrices();
        m_context.UpdateWorldMatrices();
    }
    SavedCamera(const SavedCamera&) = delete;
    SavedCamera& operator=(const SavedCamera&) = delete;

private:
    RenderContext& m_context;
    Scenegraph::CameraState m_camera;
};

} // namespace ShadowBuffers

// ---- Pure helpers --------------------------------------------------------------------------

uint64_t DeferredRenderer::GetMaxRayBufferBytes()
{
    if (s_maxRayBufferBytesOverride)
        return s_maxRayBufferBytesOverride == ~0ull ? 0 : s_maxRayBufferBytesOverride;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    const Gpu::Device* gpu = device ? device->GetDevice() : nullptr;
    const int64_t limit = gpu ? gpu->GetLimits().maxStorageBlockSize : 0;
    return limit > 0 ? static_cast<uint64_t>(limit) : ShadowBuffers::kDefaultMaxStorageBufferBytes;
}

DeferredRenderer::RayBatchPlan DeferredRenderer::PlanRayBatches(uint32_t tileCount, uint32_t msaaSamples,
                                                                bool msaaSwitch, uint32_t budgetRays,
                                                                uint64_t maxBufferBytes)
{
    RayBatchPlan plan;
    plan.m_raysPerTile = msaaSwitch ? 64u * std::max(msaaSamples, 1u) : 64u;
    uint64_t tiles = budgetRays / plan.m_raysPerTile;
    // The ray buffer must fit the device's largest storage buffer, or its lock fails.
    if (maxBufferBytes)
        tiles = std::min<uint64_t>(tiles, maxBufferBytes / kShadowRayStride / plan.m_raysPerTile);
    plan.m_tilesPerBatch = static_cast<uint32_t>(tiles);
    if (plan.m_tilesPerBatch == 0 || tileCount == 0)
        return plan;
    plan.m_batchCount = (tileCount + plan.m_tilesPerBatch - 1) / plan.m_tilesPerBatch;
    plan.m_capacity = plan.m_raysPerTile * std::min(plan.m_tilesPerBatch, tileCount);
    return plan;
}

uint32_t DeferredRenderer::GetCSBufferRayCapacity(uint32_t samples, bool bothTechniques, uint64_t maxBufferBytes)
{
    uint64_t capacity = uint64_t(samples) * (bothTechniques ? 2u : 1u);
    if (maxBufferBytes)
        capacity = std::min<uint64_t>(capacity, maxBufferBytes / kShadowRayStride);
    return static_cast<uint32_t>(std::min<uint64_t>(capacity, 0xFFFFFFFFu));
}

uint32_t DeferredRenderer::GetSamplePassContributions(uint32_t passes, uint32_t* out, uint32_t capacity)
{
    const int32_t p = static_cast<int32_t>(std::min(passes, 255u));
    uint32_t values[256] = {};
    int32_t e = 2 * (p - 1) - 255;
    uint32_t s = 0, done = 0, total = 0;
    for (uint32_t t = 1; t <= 256 && done < uint32_t(p); ++t) {
        ++s;
        if (e > 0 || t == 255) {
            values[done++] = s;
            total += s;
            e -= 510;
            s = 0;
        }
        e += 2 * (p - 1);
    }
    // Above 128 passes the walk ends with a pass at step 256 and adds up to 256, which
    // would carry into the next light's byte: the last pass of more than 1 gives one back.
    for (uint32_t i = done; total > 255 && i-- > 0;)
        if (values[i] > 1) {
            --values[i];
            --total;
        }
    for (uint32_t i = 0; i < done && i < capacity; ++i)
        out[i] = values[i];
    return done;
}

bool DeferredRenderer::IsLightRestricted(const Scenegraph::LightNode* light, const RenderManager& renderManager)
{
    uint32_t mask[4] = {~0u, ~0u, ~0u, ~0u};
    renderManager.GetLightObjectMask(light, mask);
    return (mask[0] & mask[1] & mask[2] & mask[3]) != ~0u;
}

// ---- Tile shadow buffers ---------------------------------------------------------------------

D3D11::Texture* DeferredRenderer::GenerateShadowBuffersLayer(D3D11::Texture** depthOut, RenderContext& context,
                                                             RenderManager& renderManager, RenderLayer& layer,
                                                             DeferredLightList& lights, uint32_t first)
{
    using namespace ShadowBuffers;
    if (depthOut)
        *depthOut = nullptr;
    BaseShader* shadowing = m_deferredShadowingShader.Use();
    D3D11::RenderTargetCache* cache = Cache();
    if (!shadowing || !layer.m_normalBuffer || !layer.m_colourBuffer || lights.GetCount() == 0 || !cache)
        return nullptr;
    BaseShader* tile = m_tileCullingShader.Use();
    BaseShader* area = m_areaLightShader.Use();
    const uint32_t w = layer.m_colourBuffer->GetWidth();
    const uint32_t h = layer.m_colourBuffer->GetHeight();
    const uint32_t tileCount = ((w + 7) / 8) * ((h + 7) / 8);

    D3D11::Texture* shadow = cache->LockTexture(w, h, Gpu::FORMAT_R8G8B8A8_TYPELESS, Gpu::FORMAT_R8G8B8A8_UNORM, 1, true,
                                                Gpu::FORMAT_R32_UINT);
    D3D11::Texture* depth =
        cache->LockTexture(w, h, Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R16_FLOAT, 1, true, Gpu::FORMAT_R16_FLOAT);
    if (!shadow || !depth) {
        if (shadow)
            cache->UnlockTexture(shadow);
        if (depth)
            cache->UnlockTexture(depth);
        return nullptr;
    }
    shadow->ClearUAV(0);
    depth->ClearUAV(kLargestFloatBits);
    for (BaseShader* effect : {shadowing, area}) {
        SetUAV(effect, "RWTILESHADOWBUFFER", shadow->GetUAV());
        SetUAV(effect, "RWTILESHADOWDEPTHBUFFER", depth->GetUAV());
        SetFloat2(effect, "EVSMEXPONENTS", kEvsmExponents);
    }

    D3D11::ShaderTechnique* evaluateSpotLightPBLTech = Find(shadowing, "EvaluateSpotLightShadowTiles");
    ORV_ASSERT(kModule, evaluateSpotLightPBLTech != 0);
    D3D11::ShaderTechnique* evaluateSpotLightVarianceShadowPBLTech =
        Find(shadowing, "EvaluateSpotLightVarianceShadowTiles");
    ORV_ASSERT(kModule, evaluateSpotLightVarianceShadowPBLTech != 0);
    D3D11::ShaderTechnique* evaluateSpotLightRaytracedShadowPBLTech =
        Find(shadowing, "EvaluateSpotLightRaytracedShadowTiles");
    ORV_ASSERT(kModule, evaluateSpotLightRaytracedShadowPBLTech != 0);
    D3D11::ShaderTechnique* evaluatePointLightPBLTech = Find(shadowing, "EvaluatePointLightShadowTiles");
    ORV_ASSERT(kModule, evaluatePointLightPBLTech != 0);
    D3D11::ShaderTechnique* evaluatePointLightVarianceShadowPBLTech =
        Find(shadowing, "EvaluatePointLightVarianceShadowTiles");
    ORV_ASSERT(kModule, evaluatePointLightVarianceShadowPBLTech != 0);
    D3D11::ShaderTechnique* evaluateAreaLightPBLTech = Find(area, "EvaluateAreaLightShadowTiles");
    ORV_ASSERT(kModule, evaluateAreaLightPBLTech != 0);
    D3D11::ShaderTechnique* evaluateAreaLightDeepVolumePBLTech = Find(area, "EvaluateAreaLightDeepVolumeShadowTiles");
    ORV_ASSERT(kModule, evaluateAreaLightDeepVolumePBLTech != 0);
    D3D11::ShaderTechnique* evaluateAreaLightShadowedTech = Find(area, "EvaluateAreaLightShadowTiles2");
    ORV_ASSERT(kModule, evaluateAreaLightShadowedTech != 0);
    D3D11::ShaderTechnique* evaluateShadowRayResultsTech = Find(shadowing, "EvaluateShadowRayResults");
    ORV_ASSERT(kModule, evaluateShadowRayResultsTech != 0);
    D3D11::ShaderTechnique* evaluateVisibleLightTilesTech = Find(tile, "EvaluateVisibleTilesForLight");
    ORV_ASSERT(kModule, evaluateVisibleLightTilesTech != 0);
    D3D11::ShaderTechnique* evaluateVisibleShadowSpotLightTilesTech =
        Find(tile, "EvaluateVisibleTilesForShadowSpotLight");
    ORV_ASSERT(kModule, evaluateVisibleShadowSpotLightTilesTech != 0);
    D3D11::ShaderTechnique* evaluateVisibleMinMaxShadowSpotLightTilesTech =
        Find(tile, "EvaluateVisibleTilesForMinMaxShadowSpotLight");
    ORV_ASSERT(kModule, evaluateVisibleMinMaxShadowSpotLightTilesTech != 0);
    D3D11::ShaderTechnique* evaluateVisibleTiledLightsTech = Find(tile, "EvaluateVisibleLightsPerTile");
    ORV_ASSERT(kModule, evaluateVisibleTiledLightsTech != 0);
    for (BaseShader* effect : {shadowing, area}) {
        D3D11::ShaderParam* poissonSamplesBufferParam = effect ? effect->GetParameterByName("PoissonSamplesBuffer") : nullptr;
        ORV_ASSERT(kModule, poissonSamplesBufferParam != 0);
        if (poissonSamplesBufferParam)
            poissonSamplesBufferParam->SetConstantBuffer(m_poissonSamplesBuffer);
    }
    // Kernels fed by generated dispatches take y * L + x as their group index.
    const uint32_t foldWidth = D3D11::GenerateDrawCall::GetMaxGroupsPerDimension();
    SetUInt(shadowing, "DISPATCHFOLDWIDTH", foldWidth);
    SetUInt(tile, "DISPATCHFOLDWIDTH", foldWidth);

    TimerBegin("GenerateShadowBuffersLayer", nullptr);
    uint32_t mask = 15;
    uint32_t channel = 0;
    for (uint32_t i = first; i < lights.GetCount() && i - first < kShadowLightBatch; ++i) {
        DeferredLightEntry& entry = *lights.At(i);
        const Scenegraph::LightNode* lightNode = entry.m_light.m_node;
        ORV_ASSERT(kModule, lightNode != 0);
        if (!lightNode)
            continue;
        if (!PostFilter(entry))
            mask &= ~(1u << channel);
        RefreshBakedMask(entry);
        if (!Included(layer, entry, context) || !entry.m_light.m_castsShadows)
            continue;
        if (tile)
            layer.BindBuffers(context, *tile);
        layer.BindBuffers(context, *shadowing);
        DeferredLight record;
        PackLight(record, entry, context);
        SetFloat(shadowing, "SHADOWZBIAS", LightZBias(entry));
        SetTexture(shadowing, "IESLOOKUPTEXTURE", static_cast<D3D11::Texture*>(entry.m_light.m_iesTexture));

        const int32_t type = entry.m_light.m_type;
        if (type == kTypeArea) {
            const auto* node = dynamic_cast<const Fwd::LightNode*>(lightNode);
            if (node && node->m_shadowMapType == kRaytracedShadowMapType && m_rayTracer) {
                shadow = RaytraceAreaLightShadows(shadow, context, renderManager, layer, entry, record, channel,
                                                  tileCount);
                ++channel;
            }
            continue;
        }
        if (type != kTypeOmni && type != kTypeSpot)
            continue;
        const EvaluationChoice choice = BindShadowMaps(entry, shadowing, tile);
        D3D11::ShaderTechnique* evaluation = Find(shadowing, choice.evaluation);
        D3D11::ShaderTechnique* culling = Find(tile, choice.culling);
        if (!evaluation)
            continue; // a light whose evaluation is missing takes no channel

        SetRecord(shadowing, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
        SetRecord(tile, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
        SetTexture(shadowing, "SHADOWVIEWDEPTHMAP", SlotTexture(entry, DeferredLightEntry::kShadowViewDepthMapSlot));
        SetTexture(shadowing, "TRANSPARENTSHADOWMAP", SlotTexture(entry, DeferredLightEntry::kOpacityShadowMapSlot));
        context.m_world = entry.m_light.m_lightMatrix;
        context.UpdateWorldMatrices();
        SetFloat(shadowing, "SHADOWINTSCALE", 255.0f);
        SetUInt(shadowing, "SHADOWINTSHIFT", 8u * channel);
        entry.m_light.m_reserved2 = static_cast<int32_t>(8u * channel);
        SetFloat(shadowing, "SHADOWNORMALBIAS", entry.m_light.m_zBias * 0.01f + 0.001f);

        EvaluateLightTiles(context, layer, entry, shadowing, evaluation, tile, culling, tileCount);
        ++channel;
    }
    TimerEnd();
    for (BaseShader* effect : {shadowing, area}) {
        SetUAV(effect, "RWTILESHADOWBUFFER", nullptr);
        SetUAV(effect, "RWTILESHADOWDEPTHBUFFER", nullptr);
    }
    BlurTileShadowBuffer(context, shadow, depth, mask);
    if (depthOut)
        *depthOut = depth;
    else
        cache->UnlockTexture(depth);
    return shadow;
}

void DeferredRenderer::EvaluateLightTiles(RenderContext& context, RenderLayer& layer, DeferredLightEntry& entry,
                                          BaseShader* effect, D3D11::ShaderTechnique* evaluation, BaseShader* tile,
                                          D3D11::ShaderTechnique* culling, uint32_t tileCount)
{
    using namespace ShadowBuffers;
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache)
        return;
    D3D11::StructuredBuffer* jobs = cache->LockStructuredBuffer(std::max(tileCount, 1u), sizeof(TileJob), false, true);
    D3D11::RawBuffer* jobCount = cache->LockRawBuffer(16);
    if (jobs && jobCount) {
        jobs->ResetCounter();
        SetUAV(tile, "RWLIGHTTILEJOBBUFFER", jobs->GetUAV());
        TimerBegin("EvaluateTilesForLight", entry.m_light.m_node);
        if (tile && culling && layer.GetTileDispatchArgs() && tile->SelectTechnique(culling))
            tile->DispatchComputeIndirect(context, *layer.GetTileDispatchArgs());
        TimerEnd();
        SetUAV(tile, "RWLIGHTTILEJOBBUFFER", nullptr);
        // One group per tile job; the count goes through the generator, which folds counts
        // past the per-dimension group limit, and the kernels read the real count from it.
        jobs->CopyCounterToRawBuffer(jobCount);
        if (m_generateDrawCall && m_dispatchArgs) {
            m_generateDrawCall->GenerateDispatchRaw(m_dispatchArgs, jobCount, 1, tileCount);
            SetBuffer(effect, "LIGHTTILEJOBBUFFER", jobs);
            SetRaw(effect, "LIGHTTILEJOBCOUNTBUFFER", jobCount);
            if (effect->SelectTechnique(evaluation))
                effect->DispatchComputeIndirect(context, *m_dispatchArgs);
            SetBuffer(effect, "LIGHTTILEJOBBUFFER", nullptr);
            SetRaw(effect, "LIGHTTILEJOBCOUNTBUFFER", nullptr);
        }
    }
    if (jobCount)
        cache->UnlockRawBuffer(jobCount);
    if (jobs)
        cache->UnlockStructuredBuffer(jobs);
}

void DeferredRenderer::BlurTileShadowBuffer(RenderContext& context, D3D11::Texture*& shadow, D3D11::Texture* depth,
                                            uint32_t mask)
{
    using namespace ShadowBuffers;
    BaseShader* shader = m_shadowsShader.Use();
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!shader || !shadow || !cache || !device || !m_quadGeometry)
        return;
    D3D11::ShaderTechnique* blurX = shader->GetTechniqueByName("BlurTileShadowBufferX");
    D3D11::ShaderTechnique* blurY = shader->GetTechniqueByName("BlurTileShadowBufferY");
    if (!blurX || !blurY)
        return;
    D3D11::ShaderParam* blendState = shader->GetParameterByName("CurrentBlendState");
    if (context.m_renderManager && blendState)
        blendState->SetBlendState(context.m_renderManager->GetWriteMaskBlendState(mask));
    SetTexture(shader, "TILESHADOWDEPTHBUFFER", depth);
    TimerBegin("BlurTileShadowBuffer", nullptr);
    const uint32_t w = shadow->GetDesc().Width, h = shadow->GetDesc().Height;
    Gpu::Context* gpu = device->GetDeviceContext();
    auto pass = [&](D3D11::Texture* source, D3D11::ShaderTechnique* technique) -> D3D11::Texture* {
        D3D11::Texture* target =
            cache->LockTexture(w, h, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, 1, false, 0);
        if (!target)
            return nullptr;
        SetTexture(shader, "TILESHADOWBUFFER", source);
        // Channels outside the mask are not written: they keep the source's values.
        if (mask != 15 && gpu)
            gpu->CopyResource(target->GetTexture2D(), source->GetTexture2D());
        const auto& levels = target->GetLevelRenderTargets();
        D3D11::RenderTarget* targets[1] = {levels.GetCount() ? *levels.At(0) : nullptr};
        if (targets[0] && device->PushRenderTargets(targets, 1, nullptr, false)) {
            device->SetViewport(0.0f, static_cast<float>(w), static_cast<float>(h));
            shader->SelectTechnique(technique);
            m_quadGeometry->Draw(context, *shader);
            device->PopRenderTargets();
        }
        return target;
    };
    D3D11::Texture* t1 = pass(shadow, blurX);
    D3D11::Texture* t2 = t1 ? pass(t1, blurY) : nullptr;
    SetTexture(shader, "TILESHADOWBUFFER", nullptr);
    if (t2) {
        cache->UnlockTexture(t1);
        cache->UnlockTexture(shadow);
        shadow = t2;
    } else if (t1) {
        cache->UnlockTexture(t1);
    }
    TimerEnd();
    if (context.m_renderManager && blendState)
        blendState->SetBlendState(context.m_renderManager->GetWriteMaskBlendState(7));
}

D3D11::StructuredBuffer* DeferredRenderer::GenerateShadowBuffersBuffer(RenderContext& context,
                                                                       D3D11::StructuredBuffer* lighting,
                                                                       RenderLayer& layer, DeferredLightList& lights,
                                                                       uint32_t first)
{
    using namespace ShadowBuffers;
    BaseShader* effect = m_csBuffersShader.Use();
    D3D11::RenderTargetCache* cache = Cache();
    if (!effect || lights.GetCount() == 0 || !lighting || !cache)
        return nullptr;
    D3D11::StructuredBuffer* buffer = cache->LockStructuredBuffer(std::max(lighting->GetElementCount(), 1u), 4, false, false);
    if (!buffer)
        return nullptr;
    buffer->ClearUAV(0);
    SetUAV(effect, "RWTILESHADOWBUFFER", buffer->GetUAV());
    SetFloat2(effect, "EVSMEXPONENTS", kEvsmExponents);
    TimerBegin("GenerateShadowBuffersBuffer", nullptr);
    uint32_t shift = 0;
    for (uint32_t i = first; i < lights.GetCount() && i - first < kShadowLightBatch; ++i) {
        DeferredLightEntry& entry = *lights.At(i);
        const Scenegraph::LightNode* lightNode = entry.m_light.m_node;
        ORV_ASSERT(kModule, lightNode != 0);
        if (!lightNode)
            continue;
        RefreshBakedMask(entry);
        if (!Included(layer, entry, context) || !entry.m_light.m_castsShadows)
            continue;
        const int32_t type = entry.m_light.m_type;
        if (type != kTypeOmni && type != kTypeSpot)
            continue;
        DeferredLight record;
        PackLight(record, entry, context);
        SetFloat(effect, "SHADOWZBIAS", LightZBias(entry));
        SetTexture(effect, "IESLOOKUPTEXTURE", static_cast<D3D11::Texture*>(entry.m_light.m_iesTexture));
        const EvaluationChoice choice = BindShadowMaps(entry, effect, effect);
        D3D11::ShaderTechnique* evaluation = Find(effect, choice.evaluation);
        if (!evaluation)
            continue;
        SetRecord(effect, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
        SetTexture(effect, "SHADOWVIEWDEPTHMAP", SlotTexture(entry, DeferredLightEntry::kShadowViewDepthMapSlot));
        SetTexture(effect, "TRANSPARENTSHADOWMAP", SlotTexture(entry, DeferredLightEntry::kOpacityShadowMapSlot));
        context.m_world = entry.m_light.m_lightMatrix;
        context.UpdateWorldMatrices();
        SetFloat(effect, "SHADOWINTSCALE", 255.0f);
        SetUInt(effect, "SHADOWINTSHIFT", shift);
        entry.m_light.m_reserved2 = static_cast<int32_t>(shift);
        SetFloat(effect, "SHADOWNORMALBIAS", entry.m_light.m_zBias * 0.01f + 0.001f);
        if (m_rayHitDispatchArgs && effect->SelectTechnique(evaluation))
            effect->DispatchComputeIndirect(context, *m_rayHitDispatchArgs);
        shift += 8;
    }
    TimerEnd();
    SetUAV(effect, "RWTILESHADOWBUFFER", nullptr);
    return buffer;
}

} // namespace Orvane::Fwd

namespace Orvane::Fwd {

// The ray-traced paths are not built yet: a traced light adds nothing to the layer and a
// ray-traced area light takes its channel, which stays 0, until they arrive.
D3D11::Texture* DeferredRenderer::RaytraceAreaLightShadows(D3D11::Texture* shadow, RenderContext&, RenderManager&,
                                                           RenderLayer&, DeferredLightEntry&, const DeferredLight&,
                                                           uint32_t, uint32_t)
{
    return shadow;
}

void DeferredRenderer::RaytraceLightsource(D3D11::StructuredBuffer*, RenderContext&, RenderManager&, RenderLayer&,
                                           DeferredLightEntry&, uint32_t, bool)
{
}

void DeferredRenderer::RaytraceLightsourceCSBuffer(D3D11::StructuredBuffer*, RenderContext&, RenderManager&,
                                                   D3D11::StructuredBuffer*, D3D11::StructuredBuffer*, RenderLayer&,
                                                   uint32_t, DeferredLightEntry&, bool)
{
}

} // namespace Orvane::Fwd
