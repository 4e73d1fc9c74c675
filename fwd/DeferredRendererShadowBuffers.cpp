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
#include "fwd/ShadowRayBuffers.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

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
                // Filtering replaces the buffer: the later lights write into the new one.
                SetUAV(area, "RWTILESHADOWBUFFER", shadow ? shadow->GetUAV() : nullptr);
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

// Ray-traced light sources. The ray generators start one ray per lit pixel (or ray-hit
// sample) and pass towards the light, carrying what the light brings there; the tracer
// marks the blocked ones; the evaluation adds the others into the lighting buffer, the
// diffuse rays from element 0 on and the glossy ones from the AOV offset on.
namespace RayTraced {

using namespace ShadowBuffers;

constexpr uint32_t kRaysPerGroup = 64;

struct RayTechniques {
    const char* diffuse = nullptr;
    const char* specular = nullptr;
};

// The generators of a light type; none for types above the area light.
RayTechniques TechniquesFor(int32_t type)
{
    switch (type) {
    case kTypeDirectional:
        return {"GenerateSunRays", "GenerateSunRaysSpecular"};
    case kTypeOmni:
    case kTypeSpot:
        return {"GenerateOmniLightRaysDiffuse", "GenerateOmniLightRaysSpecular"};
    case kTypeArea:
        return {"GenerateAreaLightRaysDiffuse", "GenerateAreaLightRays"};
    default:
        return {};
    }
}

void SetMask(BaseShader* effect, const char* semantic, const uint32_t mask[4])
{
    D3D11::ShaderParam* p = Param(effect, semantic);
    if (p && p->GetVariable())
        p->GetVariable()->AsVector()->SetIntVector(reinterpret_cast<const int32_t*>(mask));
}

// The light's variables on the ray generators, shared by both variants.
void SetLightRayParameters(BaseShader* ray, DeferredLightEntry& entry, const DeferredLight& record,
                           RenderContext& context, DualLevelBrickmap& tracer)
{
    SetFloat(ray, "SHADOWNORMALBIAS", entry.m_light.m_zBias * 0.01f + 0.001f);
    SetTexture(ray, "BLUENOISETEXTURE", tracer.GetBlueNoiseTexture());
    SetFloat(ray, "SHADOWSPREAD", std::max(entry.m_light.m_shadowSoftness, 0.0f));
    SetTexture(ray, "IESLOOKUPTEXTURE", static_cast<D3D11::Texture*>(entry.m_light.m_iesTexture));
    auto* node = dynamic_cast<LightNode*>(entry.m_light.m_node);
    Core::BaseTexture* projection = node ? node->GetProjectionTexture(context) : nullptr;
    SetTexture(ray, "PROJECTLIGHTTEXTURE", static_cast<D3D11::Texture*>(projection));
    SetUInt(ray, "PROJECTEDTEXTUREENABLED", projection ? 1u : 0u);
    SetMatrix(ray, "TEXTUREPROJECTIONTRANSFORM", entry.m_light.m_projectorMatrix);
    SetFloat(ray, "TEXTUREPROJECTIONAMOUNT", entry.m_light.m_projectionMapAmount);
    SetRecord(ray, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
    // The context carries no caustics switch yet: caustics count as off.
    SetUInt(ray, "KILLCAUSTICS", 1u);
}

} // namespace RayTraced

// The ray-traced shadow of an area light into byte k of the tile shadow buffer. Light
// collection sends such lights to the traced list whenever the scene has its tracer, so
// this runs only for lists collected before the tracer was set. P sample passes each add
// their share of 255 where the ray reaches the light; the tiles where rays both reached
// and missed it (and their neighbours) are then filtered in three widening steps.
D3D11::Texture* DeferredRenderer::RaytraceAreaLightShadows(D3D11::Texture* shadow, RenderContext& context,
                                                           RenderManager& renderManager, RenderLayer& layer,
                                                           DeferredLightEntry& entry, const DeferredLight& record,
                                                           uint32_t channel, uint32_t tileCount)
{
    using namespace RayTraced;
    (void)renderManager;
    BaseShader* shadowing = m_deferredShadowingShader.Use();
    BaseShader* ray = m_shadowRayGeneratorsShader.Use();
    BaseShader* tile = m_tileCullingShader.Use();
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    Gpu::Context* gpu = device ? device->GetDeviceContext() : nullptr;
    if (!shadow || !shadowing || !ray || !cache || !gpu || !m_rayTracer || !m_generateDrawCall || !m_dispatchArgs ||
        !m_tileJobDispatchArgs || !layer.m_colourBuffer)
        return shadow;
    const uint32_t w = layer.m_colourBuffer->GetWidth();
    const uint32_t h = layer.m_colourBuffer->GetHeight();

    // Step 1.
    SetRecord(shadowing, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
    SetRecord(tile, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
    context.m_world = entry.m_light.m_lightMatrix;
    context.UpdateWorldMatrices();
    entry.m_light.m_reserved2 = static_cast<int32_t>(8u * channel);
    SetLightRayParameters(ray, entry, record, context, *m_rayTracer);
    SetUInt(ray, "GLOSSYAOVOFFSET", 0u);
    SetUInt(ray, "SHADOWRAYSONLY", 1u);
    SetUInt(ray, "APPLYMATERIAL", 0u);
    SetUInt(ray, "NUMPIXELSPERRAY", 1u);
    SetUInt(ray, "SAMPLECOUNT", 1u);
    SetUInt(ray, "TILEOFFSET", 0u);

    // Step 2: the tiles the light reaches, through the layer's camera.
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    const MultiViewSet multiView = context.m_activeMultiViewSet;
    D3D11::StructuredBuffer* jobs = cache->LockStructuredBuffer(std::max(tileCount, 1u), sizeof(TileJob), false, true);
    D3D11::RawBuffer* jobCount = cache->LockRawBuffer(16);
    // Step 3.
    D3D11::StructuredBuffer* flags = cache->LockStructuredBuffer(std::max(tileCount, 1u) * 4, 4, false, false);
    const uint32_t lightingCount = layer.m_msaaLightingBuffer ? layer.m_msaaLightingBuffer->GetElementCount() : w * h;
    const uint64_t maxBytes = GetMaxRayBufferBytes();
    const uint32_t capacity = static_cast<uint32_t>(
        maxBytes ? std::min<uint64_t>(lightingCount, maxBytes / kShadowRayStride) : lightingCount);
    D3D11::ShaderTechnique* generate = Find(ray, "GenerateAreaLightRays");
    ShadowRayBuffers buffers;
    if (!jobs || !jobCount || !flags || !generate || !buffers.Lock(capacity)) {
        if (jobs && jobCount && flags && generate)
            ORV_LOG_AT(2, kModule, __LINE__, "unable to lock the shadow-ray buffers: the light is not traced this frame");
    } else {
        jobs->ResetCounter();
        layer.BindBuffers(context, *shadowing);
        if (tile)
            layer.BindBuffers(context, *tile);
        SetUAV(tile, "RWLIGHTTILEJOBBUFFER", jobs->GetUAV());
        D3D11::ShaderTechnique* culling = Find(tile, "EvaluateVisibleTilesForLight");
        if (culling && layer.GetTileDispatchArgs() && tile->SelectTechnique(culling))
            tile->DispatchComputeIndirect(context, *layer.GetTileDispatchArgs());
        SetUAV(tile, "RWLIGHTTILEJOBBUFFER", nullptr);
        jobs->CopyCounterToRawBuffer(jobCount);
        flags->ClearUAV(0);
        SetBuffer(shadowing, "PENUMBRAEFLAGTILEBUFFER", flags);
        SetUAV(shadowing, "RWPENUMBRAEFLAGTILEBUFFER", flags->GetUAV());

        // Step 4.
        const uint32_t multiplier =
            std::max(context.SubSampling() ? context.SamplesPerStep() * context.TimeSteps() : 1u, 1u);
        const uint32_t passes =
            std::min(static_cast<uint32_t>(std::max(entry.m_light.m_raytracedShadowSamples, 1)) * multiplier, 254u);
        SetFloat(shadowing, "SHADOWINTSCALE", 255.0f / float(passes));
        SetUInt(shadowing, "SHADOWINTSHIFT", 8u * channel);
        SetUInt(shadowing, "SHADOWINTINDEX", channel);
        SetUAV(shadowing, "RWTILESHADOWBUFFER", shadow->GetUAV());

        // Step 5: the sample passes.
        uint32_t contributions[256];
        const uint32_t count = GetSamplePassContributions(passes, contributions, 256);
        D3D11::ShaderTechnique* countHits = Find(shadowing, "CountShadowRayHits");
        D3D11::ShaderTechnique* evaluate = Find(shadowing, "EvaluateShadowRayResults");
        layer.BindBuffers(context, *ray);
        SetBuffer(ray, "LIGHTTILEJOBBUFFER", jobs);
        SetRaw(ray, "TILECOUNTBUFFER", jobCount);
        for (uint32_t pass = 0; pass < count; ++pass) {
            const uint32_t frame = s_shadowRayPassCounter++;
            SetUInt(ray, "FRAMEINDEX", frame);
            SetFloat2(ray, "FRAMESEQUENCESAMPLE",
                      std::array<float, 2>{RadicalInverse(frame % 64, 2), RadicalInverse(frame % 64, 3)}.data());
            m_generateDrawCall->GenerateDispatchRaw(m_tileJobDispatchArgs, jobCount, 1, tileCount);
            buffers.rays->ResetCounter();
            SetBuffer(shadowing, "RAYBUFFER", nullptr);
            SetUAV(ray, "RWRAYBUFFER", buffers.rays->GetUAV());
            if (ray->SelectTechnique(generate))
                ray->DispatchComputeIndirect(context, *m_tileJobDispatchArgs);
            SetUAV(ray, "RWRAYBUFFER", nullptr);
            buffers.rays->CopyCounterTo(buffers.count);
            m_rayTracer->DispatchRays(context, buffers.rays, buffers.count, buffers.results, 0u);
            SetBuffer(shadowing, "RAYBUFFER", buffers.rays);
            SetBuffer(shadowing, "RAYRESULTBUFFER", buffers.results);
            SetBuffer(shadowing, "RAYCOUNTBUFFER", buffers.count);
            SetUInt(shadowing, "SHADOWINTCONTRIBUTION", contributions[pass] << (8u * (channel % 4)));
            SetBuffer(shadowing, "LIGHTTILEJOBBUFFER", jobs);
            m_generateDrawCall->GenerateDispatch(m_dispatchArgs, buffers.count, 0, kRaysPerGroup,
                                                 kMaxSampleDispatchElements);
            for (D3D11::ShaderTechnique* t : {countHits, evaluate})
                if (t && shadowing->SelectTechnique(t))
                    shadowing->DispatchComputeIndirect(context, *m_dispatchArgs);
        }
        SetUAV(shadowing, "RWTILESHADOWBUFFER", nullptr);
        SetBuffer(ray, "LIGHTTILEJOBBUFFER", nullptr);
        SetRaw(ray, "TILECOUNTBUFFER", nullptr);

        // Step 6: penumbra filtering.
        const uint32_t bitWords = std::max((w * h + 31) / 32, 1u);
        D3D11::StructuredBuffer* tileJobs =
            cache->LockStructuredBuffer(std::max(tileCount, 1u), 16, false, true);
        D3D11::StructuredBuffer* bits = cache->LockStructuredBuffer(bitWords, 4, false, false);
        D3D11::StructuredBuffer* tileFlags = cache->LockStructuredBuffer(bitWords, 4, false, false);
        D3D11::Texture* variance =
            cache->LockTexture(w, h, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true, Gpu::FORMAT_R32_FLOAT);
        if (tileJobs && bits && tileFlags && variance) {
            tileJobs->ResetCounter();
            bits->ClearUAV(0);
            tileFlags->ClearUAV(0);
            variance->ClearUAV(0);
            SetUAV(shadowing, "RWPENUMBRATILEJOBBUFFER", tileJobs->GetUAV());
            SetUAV(shadowing, "RWPENUMBRAEBITSBUFFER", bits->GetUAV());
            SetUAV(shadowing, "RWPENUMBRAETILEFLAGSBUFFER", tileFlags->GetUAV());
            SetBuffer(shadowing, "PENUMBRAETILEFLAGSBUFFER", tileFlags);
            // 6.1: mark the tiles, then list them.
            jobs->CopyCounterTo(buffers.count);
            m_generateDrawCall->GenerateDispatch(m_dispatchArgs, buffers.count, 0, 64, kMaxSampleDispatchElements);
            for (const char* name : {"MarkPenumbraTiles", "GeneratePenumbraeMarkedTilesList"})
                if (D3D11::ShaderTechnique* t = Find(shadowing, name); t && shadowing->SelectTechnique(t))
                    shadowing->DispatchComputeIndirect(context, *m_dispatchArgs);
            SetUAV(shadowing, "RWPENUMBRATILEJOBBUFFER", nullptr);
            SetUAV(shadowing, "RWPENUMBRAEBITSBUFFER", nullptr);
            SetUAV(shadowing, "RWPENUMBRAETILEFLAGSBUFFER", nullptr);
            // 6.2: one group per penumbra tile.
            tileJobs->CopyCounterTo(buffers.count);
            m_generateDrawCall->GenerateDispatch(m_dispatchArgs, buffers.count, 0, 1, kMaxSampleDispatchElements);
            SetBuffer(shadowing, "PENUMBRATILEJOBBUFFER", tileJobs);
            SetBuffer(shadowing, "PENUMBRAEBITSBUFFER", bits);
            layer.BindBuffers(context, *shadowing);
            // 6.3: the variance.
            SetUAV(shadowing, "RWTILESHADOWVARIANCEBUFFER", variance->GetUAV());
            SetTexture(shadowing, "TILESHADOWBUFFER", shadow);
            if (D3D11::ShaderTechnique* t = Find(shadowing, "EstimatePenumbraVariance"); t && shadowing->SelectTechnique(t))
                shadowing->DispatchComputeIndirect(context, *m_dispatchArgs);
            SetUAV(shadowing, "RWTILESHADOWVARIANCEBUFFER", nullptr);
            SetTexture(shadowing, "TILESHADOWVARIANCEBUFFER", variance);
            // 6.4: three filter steps; the later lights of the call write into the result.
            D3D11::ShaderTechnique* filter = Find(shadowing, "FilterPenumbrae");
            for (uint32_t step : {1u, 2u, 4u}) {
                D3D11::Texture* next = cache->LockTexture(w, h, Gpu::FORMAT_R8G8B8A8_TYPELESS,
                                                          Gpu::FORMAT_R8G8B8A8_UNORM, 1, true, Gpu::FORMAT_R32_UINT);
                if (!next)
                    break;
                gpu->CopyResource(next->GetTexture2D(), shadow->GetTexture2D());
                SetUAV(shadowing, "RWTILESHADOWBUFFER", next->GetUAV());
                SetUInt(shadowing, "STEPSIZE", step);
                if (filter && shadowing->SelectTechnique(filter))
                    shadowing->DispatchComputeIndirect(context, *m_dispatchArgs);
                SetUAV(shadowing, "RWTILESHADOWBUFFER", nullptr);
                cache->UnlockTexture(shadow);
                shadow = next;
                SetTexture(shadowing, "TILESHADOWBUFFER", shadow);
            }
            SetTexture(shadowing, "TILESHADOWBUFFER", nullptr);
            SetTexture(shadowing, "TILESHADOWVARIANCEBUFFER", nullptr);
            SetBuffer(shadowing, "PENUMBRATILEJOBBUFFER", nullptr);
            SetBuffer(shadowing, "PENUMBRAEBITSBUFFER", nullptr);
            SetBuffer(shadowing, "PENUMBRAETILEFLAGSBUFFER", nullptr);
        }
        // 6.5.
        if (variance)
            cache->UnlockTexture(variance);
        for (D3D11::StructuredBuffer* b : {tileJobs, bits, tileFlags})
            if (b)
                cache->UnlockStructuredBuffer(b);
        SetBuffer(shadowing, "RAYBUFFER", nullptr);
        SetBuffer(shadowing, "RAYRESULTBUFFER", nullptr);
        SetBuffer(shadowing, "RAYCOUNTBUFFER", nullptr);
        SetBuffer(shadowing, "LIGHTTILEJOBBUFFER", nullptr);
        SetBuffer(shadowing, "PENUMBRAEFLAGTILEBUFFER", nullptr);
        SetUAV(shadowing, "RWPENUMBRAEFLAGTILEBUFFER", nullptr);
        // The next lights of the call write into the (filtered) buffer.
        SetUAV(shadowing, "RWTILESHADOWBUFFER", shadow->GetUAV());
    }
    SetUInt(ray, "SHADOWRAYSONLY", 0u);
    // Step 7.
    if (flags)
        cache->UnlockStructuredBuffer(flags);
    if (jobCount)
        cache->UnlockRawBuffer(jobCount);
    if (jobs)
        cache->UnlockStructuredBuffer(jobs);
    context.RestoreCamera(camera);
    context.m_activeMultiViewSet = multiView;
    context.UpdateViewProjectionMatrices();
    return shadow;
}

void DeferredRenderer::RaytraceLightsource(D3D11::StructuredBuffer* lighting, RenderContext& context,
                                           RenderManager& renderManager, RenderLayer& layer, DeferredLightEntry& entry,
                                           uint32_t aovSize, bool translucent)
{
    using namespace RayTraced;
    BaseShader* shadowing = m_deferredShadowingShader.Use();
    BaseShader* ray = m_shadowRayGeneratorsShader.Use();
    BaseShader* tile = m_tileCullingShader.Use();
    D3D11::RenderTargetCache* cache = Cache();
    if (!shadowing || !ray || !layer.m_normalBuffer || !layer.m_colourBuffer || !m_rayTracer || !cache ||
        !m_generateDrawCall || !m_dispatchArgs || !m_tileJobDispatchArgs)
        return;
    const uint32_t w = layer.m_colourBuffer->GetWidth();
    const uint32_t h = layer.m_colourBuffer->GetHeight();
    const uint32_t tileCount = ((w + 7) / 8) * ((h + 7) / 8);
    D3D11::ShaderTechnique* evalLightTech =
        Find(shadowing, translucent ? "EvaluateTranslucentShadowRayResults" : "EvaluateAreaLightRayResults");
    ORV_ASSERT(kModule, evalLightTech != 0);
    D3D11::ShaderTechnique* evaluateVisibleLightsTech = Find(tile, "EvaluateVisibleTilesForLight");
    ORV_ASSERT(kModule, evaluateVisibleLightsTech != 0);
    if (!Included(layer, entry, context) || tileCount == 0)
        return;

    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    const MultiViewSet multiView = context.m_activeMultiViewSet;
    // Binding the layer's buffers makes the context render through the layer's camera.
    layer.BindBuffers(context, *shadowing);
    DeferredLight record;
    PackLight(record, entry, context);
    SetFloat(shadowing, "SHADOWZBIAS", LightZBias(entry));
    SetTexture(shadowing, "IESLOOKUPTEXTURE", static_cast<D3D11::Texture*>(entry.m_light.m_iesTexture));
    const RayTechniques names = TechniquesFor(entry.m_light.m_type);
    D3D11::ShaderTechnique* diffuseTech = names.diffuse ? Find(ray, names.diffuse) : nullptr;
    D3D11::ShaderTechnique* specularTech = names.specular ? Find(ray, names.specular) : nullptr;
    auto restoreCamera = [&] {
        context.RestoreCamera(camera);
        context.m_activeMultiViewSet = multiView;
        context.UpdateViewProjectionMatrices();
    };
    if (!diffuseTech && !specularTech) {
        restoreCamera();
        return;
    }

    TimerBegin("RaytraceLightsource", entry.m_light.m_node);
    SetRecord(shadowing, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
    SetRecord(tile, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
    context.m_world = entry.m_light.m_lightMatrix;
    context.UpdateWorldMatrices();
    if (tile)
        layer.BindBuffers(context, *tile);
    SetLightRayParameters(ray, entry, record, context, *m_rayTracer);
    SetUInt(ray, "AOVSIZE", aovSize);
    SetUInt(ray, "GLOSSYAOVOFFSET", aovSize);
    SetUInt(ray, "TRANSLUCENTSHADOWS", translucent ? 1u : 0u);

    // The layer keeps its lighting denoiser from the first traced light on.
    RaytracerDenoiser* denoiser = layer.GetLightingDenoiser(true);
    const uint32_t multiplier =
        std::max(context.SubSampling() ? context.SamplesPerStep() * context.TimeSteps() : 1u, 1u);
    uint32_t pixelsPerRay = DualLevelBrickmap::GetPixelsPerRay();
    if (multiplier > 1 ||
        (denoiser && std::max(denoiser->m_accumulationCounters[0], denoiser->m_accumulationCounters[1]) > 1))
        pixelsPerRay = 1;
    const uint32_t colourSamples = std::max(layer.m_colourBuffer->GetDesc().SampleDesc.Count, 1u);
    SetUInt(ray, "NUMPIXELSPERRAY", pixelsPerRay);
    SetUInt(ray, "NUMMSAASAMPLES", colourSamples);

    // The tiles the light reaches, and their count for the batches.
    D3D11::StructuredBuffer* jobs = cache->LockStructuredBuffer(tileCount, sizeof(TileJob), false, true);
    D3D11::RawBuffer* jobCount = cache->LockRawBuffer(16);
    const RayBatchPlan plan = PlanRayBatches(tileCount, colourSamples, renderManager.GetMultisampleCount() > 1,
                                             DualLevelBrickmap::GetRayBudget(), GetMaxRayBufferBytes());
    ShadowRayBuffers buffers;
    const bool locked = jobs && jobCount && plan.m_tilesPerBatch > 0 && buffers.Lock(plan.m_capacity);
    if (!locked) {
        // A ray buffer the device cannot hold: this light is not traced this frame.
        ORV_LOG_AT(2, kModule, __LINE__, "unable to lock the shadow-ray buffers: the light is not traced this frame");
    } else {
        jobs->ResetCounter();
        SetUAV(tile, "RWLIGHTTILEJOBBUFFER", jobs->GetUAV());
        if (tile && evaluateVisibleLightsTech && layer.GetTileDispatchArgs() &&
            tile->SelectTechnique(evaluateVisibleLightsTech))
            tile->DispatchComputeIndirect(context, *layer.GetTileDispatchArgs());
        SetUAV(tile, "RWLIGHTTILEJOBBUFFER", nullptr);
        jobs->CopyCounterToRawBuffer(jobCount);

        SetUInt(ray, "APPLYMATERIAL", 0u);
        const uint32_t samples =
            (pixelsPerRay > 1 ? 1u : static_cast<uint32_t>(std::max(entry.m_light.m_raytracedShadowSamples, 1))) *
            multiplier;
        layer.BindBuffers(context, *ray);
        if (lighting) {
            for (EffectSlot* slot : {&m_deferredLightingShader, &m_tileCullingShader, &m_areaLightShader,
                                     &m_rimLightingShader, &m_skyLightShader, &m_shadowRayGeneratorsShader,
                                     &m_deferredShadowingShader})
                SetUAV(slot->m_active, "RWLIGHTINGMSAABUFFER", lighting->GetUAV());
        }
        SetBuffer(shadowing, "RAYBUFFER", buffers.rays);
        SetBuffer(shadowing, "RAYRESULTBUFFER", buffers.results);
        SetBuffer(shadowing, "RAYCOUNTBUFFER", buffers.count);
        SetUInt(shadowing, "SAMPLECOUNT", samples);
        SetBuffer(ray, "LIGHTTILEJOBBUFFER", jobs);
        SetUInt(ray, "SAMPLECOUNT", samples);
        SetRaw(ray, "TILECOUNTBUFFER", jobCount);
        uint32_t frame = samples * s_raytracedLightCounter;
        ++s_raytracedLightCounter;

        auto traceAndEvaluate = [&](D3D11::ShaderTechnique* generator, uint32_t mode) {
            buffers.rays->ResetCounter();
            SetUAV(ray, "RWRAYBUFFER", buffers.rays->GetUAV());
            SetTexture(ray, "VARIANCETILETEXTURE", nullptr);
            if (ray->SelectTechnique(generator))
                ray->DispatchComputeIndirect(context, *m_tileJobDispatchArgs);
            SetUAV(ray, "RWRAYBUFFER", nullptr);
            buffers.rays->CopyCounterTo(buffers.count);
            m_rayTracer->DispatchRays(context, buffers.rays, buffers.count, buffers.results, mode);
            m_generateDrawCall->GenerateDispatch(m_dispatchArgs, buffers.count, 0, kRaysPerGroup,
                                                 kMaxRayDispatchElements);
            if (evalLightTech && shadowing->SelectTechnique(evalLightTech))
                shadowing->DispatchComputeIndirect(context, *m_dispatchArgs);
        };
        for (uint32_t first = 0; first < tileCount; first += plan.m_tilesPerBatch) {
            SetUInt(ray, "TILEOFFSET", first);
            m_generateDrawCall->GenerateDispatchRaw(m_tileJobDispatchArgs, jobCount, 1,
                                                    std::min(plan.m_tilesPerBatch, tileCount - first));
            for (uint32_t pass = 0; pass < samples; ++pass, ++frame) {
                SetUInt(ray, "FRAMEINDEX", frame);
                SetFloat2(ray, "FRAMESEQUENCESAMPLE",
                          std::array<float, 2>{RadicalInverse(frame % 64, 2), RadicalInverse(frame % 64, 3)}.data());
                if (diffuseTech)
                    traceAndEvaluate(diffuseTech, translucent ? 2u : 0u);
                if (specularTech && layer.m_specularScale > 0.0f)
                    traceAndEvaluate(specularTech, 0u);
            }
        }
        SetBuffer(shadowing, "RAYBUFFER", nullptr);
        SetBuffer(shadowing, "RAYRESULTBUFFER", nullptr);
        SetBuffer(shadowing, "RAYCOUNTBUFFER", nullptr);
        SetBuffer(ray, "LIGHTTILEJOBBUFFER", nullptr);
        SetRaw(ray, "TILECOUNTBUFFER", nullptr);
        if (lighting) {
            // The lighting pass binds its own buffer again after its traced lights.
            for (EffectSlot* slot : {&m_deferredLightingShader, &m_tileCullingShader, &m_areaLightShader,
                                     &m_rimLightingShader, &m_skyLightShader, &m_shadowRayGeneratorsShader,
                                     &m_deferredShadowingShader})
                SetUAV(slot->m_active, "RWLIGHTINGMSAABUFFER",
                       layer.m_msaaLightingBuffer ? layer.m_msaaLightingBuffer->GetUAV() : nullptr);
        }
    }
    if (jobCount)
        cache->UnlockRawBuffer(jobCount);
    if (jobs)
        cache->UnlockStructuredBuffer(jobs);
    restoreCamera();
    TimerEnd();
}

void DeferredRenderer::RaytraceLightsourceCSBuffer(D3D11::StructuredBuffer* lighting, RenderContext& context,
                                                   RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                                   D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                                                   uint32_t sampleKind, DeferredLightEntry& entry, bool translucent)
{
    using namespace RayTraced;
    BaseShader* shadowing = m_deferredShadowingShader.Use();
    BaseShader* ray = m_shadowRayGeneratorsShader.Use();
    BaseShader* tile = m_tileCullingShader.Use();
    if (!shadowing || !ray || !m_rayTracer || !lighting || !samples || !sampleCount || !m_generateDrawCall ||
        !m_dispatchArgs)
        return;
    D3D11::ShaderTechnique* evalLightTech =
        Find(shadowing, translucent ? "EvaluateTranslucentShadowRayResults" : "EvaluateAreaLightRayResults");
    ORV_ASSERT(kModule, evalLightTech != 0);
    D3D11::ShaderTechnique* evaluateVisibleLightsTech = Find(tile, "EvaluateVisibleTilesForLight");
    ORV_ASSERT(kModule, evaluateVisibleLightsTech != 0);
    if (!Included(layer, entry, context))
        return;
    DeferredLight record;
    PackLight(record, entry, context);
    SetFloat(shadowing, "SHADOWZBIAS", LightZBias(entry));
    SetTexture(shadowing, "IESLOOKUPTEXTURE", static_cast<D3D11::Texture*>(entry.m_light.m_iesTexture));
    uint32_t mask[4] = {~0u, ~0u, ~0u, ~0u};
    renderManager.GetLightObjectMask(entry.m_light.m_node, mask);
    SetMask(ray, "AFFECTINGOBJECTMASK", mask);
    SetMask(shadowing, "AFFECTINGOBJECTMASK", mask);
    SetUInt(ray, "AOVSIZE", 0u);
    SetUInt(ray, "GLOSSYAOVOFFSET", 0u);
    SetUInt(ray, "APPLYMATERIAL", 1u);
    const RayTechniques names = TechniquesFor(entry.m_light.m_type);
    const std::string diffuseName = names.diffuse ? std::string(names.diffuse) + "CSBuffers" : std::string();
    const std::string specularName = names.specular ? std::string(names.specular) + "CSBuffers" : std::string();
    D3D11::ShaderTechnique* diffuseTech = names.diffuse ? Find(ray, diffuseName.c_str()) : nullptr;
    D3D11::ShaderTechnique* specularTech = names.specular ? Find(ray, specularName.c_str()) : nullptr;
    if (!diffuseTech && !specularTech)
        return;

    TimerBegin("RaytraceLightsourceCSBuffer", entry.m_light.m_node);
    SetRecord(shadowing, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
    SetRecord(tile, "CURRENTDEFERREDLIGHT", &record, sizeof(record));
    context.m_world = entry.m_light.m_lightMatrix;
    context.UpdateWorldMatrices();
    SetLightRayParameters(ray, entry, record, context, *m_rayTracer);
    const uint32_t capacity = GetCSBufferRayCapacity(lighting->GetElementCount(), diffuseTech && specularTech,
                                                     GetMaxRayBufferBytes());
    ShadowRayBuffers buffers;
    if (!buffers.Lock(capacity)) {
        ORV_LOG_AT(2, kModule, __LINE__, "unable to lock the shadow-ray buffers: the light is not traced this frame");
    } else {
        for (BaseShader* effect : {shadowing, ray}) {
            SetBuffer(effect, "DEFERREDGBUFFER", sampleKind == 0 ? samples : nullptr);
            SetBuffer(effect, "DEFERREDPBGIGBUFFER", sampleKind == 1 ? samples : nullptr);
            SetBuffer(effect, "DEFERREDGCOUNTBUFFER", sampleCount);
            SetUInt(effect, "USEPBGIBUFFER", sampleKind == 1 ? 1u : 0u);
            SetUAV(effect, "RWLIGHTINGMSAABUFFER", lighting->GetUAV());
            SetUInt(effect, "SAMPLECOUNT", 1u);
        }
        layer.BindBuffers(context, *ray);
        // Binding the layer's buffers points the lighting buffer at the layer's: the samples'
        // own goes back.
        SetUAV(ray, "RWLIGHTINGMSAABUFFER", lighting->GetUAV());
        SetUInt(ray, "TRANSLUCENTSHADOWS", translucent ? 1u : 0u);
        const uint32_t frame = context.m_frameCounter;
        SetUInt(ray, "FRAMEINDEX", frame);
        SetFloat2(ray, "FRAMESEQUENCESAMPLE",
                  std::array<float, 2>{RadicalInverse(frame % 64, 2), RadicalInverse(frame % 64, 3)}.data());
        SetBuffer(shadowing, "RAYBUFFER", buffers.rays);
        SetBuffer(shadowing, "RAYRESULTBUFFER", buffers.results);
        SetBuffer(shadowing, "RAYCOUNTBUFFER", buffers.count);
        auto traceAndEvaluate = [&](D3D11::ShaderTechnique* generator, uint32_t mode) {
            m_generateDrawCall->GenerateDispatch(m_dispatchArgs, sampleCount, 0, kRayHitSamplesPerGroup,
                                                 kMaxSampleDispatchElements);
            buffers.rays->ResetCounter();
            SetUAV(ray, "RWRAYBUFFER", buffers.rays->GetUAV());
            if (ray->SelectTechnique(generator))
                ray->DispatchComputeIndirect(context, *m_dispatchArgs);
            SetUAV(ray, "RWRAYBUFFER", nullptr);
            buffers.rays->CopyCounterTo(buffers.count);
            m_rayTracer->DispatchRays(context, buffers.rays, buffers.count, buffers.results, mode);
            m_generateDrawCall->GenerateDispatch(m_dispatchArgs, buffers.count, 0, kRaysPerGroup,
                                                 kMaxSampleDispatchElements);
            if (evalLightTech && shadowing->SelectTechnique(evalLightTech))
                shadowing->DispatchComputeIndirect(context, *m_dispatchArgs);
        };
        if (diffuseTech)
            traceAndEvaluate(diffuseTech, translucent ? 2u : 0u);
        if (specularTech)
            traceAndEvaluate(specularTech, 0u);
        for (BaseShader* effect : {shadowing, ray}) {
            SetBuffer(effect, "DEFERREDGBUFFER", nullptr);
            SetBuffer(effect, "DEFERREDPBGIGBUFFER", nullptr);
            SetBuffer(effect, "DEFERREDGCOUNTBUFFER", nullptr);
            SetUAV(effect, "RWLIGHTINGMSAABUFFER", nullptr);
        }
        SetBuffer(shadowing, "RAYBUFFER", nullptr);
        SetBuffer(shadowing, "RAYRESULTBUFFER", nullptr);
        SetBuffer(shadowing, "RAYCOUNTBUFFER", nullptr);
    }
    // The caller finds the arguments over the samples again.
    m_generateDrawCall->GenerateDispatch(m_dispatchArgs, sampleCount, 0, kRayHitSamplesPerGroup,
                                         kMaxSampleDispatchElements);
    TimerEnd();
}

} // namespace Orvane::Fwd
