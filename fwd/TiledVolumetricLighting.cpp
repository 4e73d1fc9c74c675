#include "fwd/TiledVolumetricLighting.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "Core/Renderer/NodeInput.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DeferredLightEntry.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/LightNode.h"
#include "fwd/NoiseTextures.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Orvane::Fwd {

namespace TiledVolumetricDetail {

SharedBuiltInEffect<BaseShader> g_volumetricEffect("TiledVolumetricLightingShader");
OffscreenLayers::SharedQuad g_volumetricQuad;

// Every live lighting object, so that a dying layer can be forgotten by all of them.
std::vector<TiledVolumetricLighting*>& VolumeLiveObjects()
{
    static std::vector<TiledVolumetricLighting*> objects;
    return objects;
}

bool VolumeInputHolds(const Core::NodeInput& input, const void* node)
{
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
        if (input.GetNode(i) == node)
            return true;
    return false;
}

bool VolumeListHolds(const Core::DynamicArray<const Scenegraph::LightNode*>& lights, const Scenegraph::LightNode* light)
{
    for (uint32_t i = 0; i < lights.GetCount(); ++i)
        if (*lights.At(i) == light)
            return true;
    return false;
}

D3D11::RenderTargetCache* VolumeCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void VolumeSetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetFloat(value);
}

void VolumeSetFloat2(BaseShader& effect, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetFloat4(x, y, 0.0f, 0.0f);
}

void VolumeSetFloat3(BaseShader& effect, const char* semantic, float x, float y, float z)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetFloat4(x, y, z, 0.0f);
}

void VolumeSetView(BaseShader& effect, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetShaderResourceView(view);
}

void VolumeSetBuffer(BaseShader& effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetStructuredBuffer(buffer);
}

void VolumeTimerBegin(const char* label)
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->Begin(label, nullptr);
}

void VolumeTimerEnd()
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->End();
}

uint32_t VolumeCeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// The six face matrices of a point light's shadow maps as the shadow-map stage draws them
// (without its sub-texel jitter): from the light's position along each cube face, near
// 0.002, far 2 x reach + 10.
void VolumePointFaceMatrices(const Scenegraph::LightRecord& light, Core::Matrix4 out[6])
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

} // namespace TiledVolumetricDetail

TiledVolumetricLighting::TiledVolumetricLighting(Core::BaseNode* owner)
    : m_owner(owner)
{
    TiledVolumetricDetail::VolumeLiveObjects().push_back(this);
    if (D3D11::RenderDevice::GetD3D11Instance())
        EnsureShader();
}

TiledVolumetricLighting::~TiledVolumetricLighting()
{
    using namespace TiledVolumetricDetail;
    // No layer may keep calling an object that is gone.
    for (RenderLayer* layer : m_attachedLayers)
        if (layer && layer->m_volumetricLighting == this)
            layer->m_volumetricLighting = nullptr;
    std::vector<TiledVolumetricLighting*>& live = VolumeLiveObjects();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());

    GiveBackBuffers();
    if (m_quad && m_quad->GetRefCount() == 1) {
        // The last user: the quad's buffers must not stay bound once they are freed.
        if (Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext()) {
            Gpu::Buffer* none[4] = {};
            const uint32_t zero[4] = {};
            gpu->IASetInputLayout(nullptr);
            gpu->IASetVertexBuffers(0, 4, none, zero, zero);
            gpu->IASetIndexBuffer(nullptr, 0, 0);
        }
    }
    g_volumetricQuad.Release(m_quad);
    g_volumetricEffect.Release(m_defaultShader);
    if (m_dispatchArgs)
        m_dispatchArgs->Release();
    if (m_generateDrawCall)
        m_generateDrawCall->Release();
    delete m_noiseTextures;
}

void TiledVolumetricLighting::AttachToLayer(RenderLayer* layer)
{
    if (!layer)
        return;
    layer->m_volumetricLighting = this;
    if (std::find(m_attachedLayers.begin(), m_attachedLayers.end(), layer) == m_attachedLayers.end())
        m_attachedLayers.push_back(layer);
}

void TiledVolumetricLighting::ForgetLayer(RenderLayer* layer)
{
    for (TiledVolumetricLighting* object : TiledVolumetricDetail::VolumeLiveObjects()) {
        std::vector<RenderLayer*>& layers = object->m_attachedLayers;
        layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
        if (object->m_layer == layer)
            object->m_layer = nullptr;
    }
}

void TiledVolumetricLighting::EnsureShader()
{
    using namespace TiledVolumetricDetail;
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_defaultShader)
        m_defaultShader = g_volumetricEffect.Acquire();
    if (!m_quad)
        m_quad = g_volumetricQuad.Acquire();
    if (!m_generateDrawCall)
        m_generateDrawCall = new D3D11::GenerateDrawCall();
    if (!m_dispatchArgs) {
        m_dispatchArgs = new D3D11::DrawIndirectArgumentBuffer();
        if (!m_dispatchArgs->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr)) {
            m_dispatchArgs->Release();
            m_dispatchArgs = nullptr;
        }
    }
    if (!m_noiseTextures)
        m_noiseTextures = new NoiseTextures();
}

bool TiledVolumetricLighting::AcceptsLight(const Scenegraph::LightNode* light) const
{
    using namespace TiledVolumetricDetail;
    if (m_affectingInput && m_excludedInput) {
        // The node's light lists: the same test as LightNode::AffectsNode.
        if (VolumeInputHolds(*m_excludedInput, light))
            return false;
        return m_affectingInput->GetConnectionCount() == 0 || VolumeInputHolds(*m_affectingInput, light);
    }
    if (VolumeListHolds(m_excludedLights, light))
        return false;
    return m_affectedLights.GetCount() == 0 || VolumeListHolds(m_affectedLights, light);
}

// ---------------------------------------------------------------------------------------
// sizes and choices
// ---------------------------------------------------------------------------------------

uint32_t TiledVolumetricLighting::ClampDepthSlices(uint32_t slices)
{
    return std::clamp(slices, 1u, kMaxDepthSlices);
}

void TiledVolumetricLighting::GetViewSize(uint32_t width, uint32_t height, uint32_t views, uint32_t& viewWidth,
                                          uint32_t& viewHeight)
{
    const uint32_t v = std::max(views, 1u);
    viewWidth = width / std::min(v, 4u);
    viewHeight = height / TiledVolumetricDetail::VolumeCeilDiv(v, 4u);
}

void TiledVolumetricLighting::GetSmokeVolumeSize(uint32_t width, uint32_t height, uint32_t views, uint32_t slices,
                                                 float sampleDensity, uint32_t out[3])
{
    uint32_t w = 0, h = 0;
    GetViewSize(width, height, views, w, h);
    // A quarter of the view in each direction, never empty (a 4-pixel-wide target split over
    // four views would otherwise give a volume of width 0).
    uint64_t x = std::max(w / 4u, 1u);
    uint64_t y = std::max(h / 4u, 1u);
    if (x > kMaxSmokeSize || y > kMaxSmokeSize) {
        if (x == y) {
            x = y = kMaxSmokeSize;
        } else if (x > y) {
            y = y * kMaxSmokeSize / x;
            x = kMaxSmokeSize;
        } else {
            x = x * kMaxSmokeSize / y;
            y = kMaxSmokeSize;
        }
    }
    out[0] = static_cast<uint32_t>(std::clamp<uint64_t>(x, 1, kMaxSmokeSize));
    out[1] = static_cast<uint32_t>(std::clamp<uint64_t>(y, 1, kMaxSmokeSize));
    const float depth = static_cast<float>(slices) * std::max(sampleDensity, 0.0f);
    const uint32_t z = depth >= 256.0f ? 256u : static_cast<uint32_t>(depth);
    out[2] = std::clamp(z, 64u, 256u);
}

uint32_t TiledVolumetricLighting::GetAccumulationRecordCount(uint32_t width, uint32_t height)
{
    return (std::max(width, 4u) + kCellSize) * (std::max(height, 4u) + kCellSize);
}

TiledVolumetricLighting::Techniques TiledVolumetricLighting::ChooseTechniques(Operation operation, int32_t lightType,
                                                                                bool projected, bool hasVariance)
{
    constexpr int32_t kDirectional = 0, kPoint = 1, kSpot = 2, kArea = 3;
    Techniques t;
    switch (operation) {
    case kPlain:
        if (lightType == kPoint) {
            t = {"CullPointLight", "AccumulatePointLight"};
        } else if (lightType == kSpot) {
            t = {"CullSpotLight", projected ? "AccumulateSpotLightProjectTexture" : "AccumulateSpotLight"};
        } else if (lightType == kArea) {
            t = {"CullAreaLight", projected ? "AccumulateAreaLightProjectedTexture" : "AccumulateAreaLight"};
        } else if (lightType == kDirectional) {
            t = {nullptr, "AccumulateDirectionalLight"};
        }
        break;
    case kSpotShadowed:
        if (hasVariance)
            t = {"CullSpotLight", projected ? "AccumulateSpotLightVarianceShadowProjectTexture"
                                            : "AccumulateSpotLightVarianceShadow"};
        else
            t = {"CullSpotLight", projected ? "AccumulateSpotLightShadowProjectTexture" : "AccumulateSpotLightShadow"};
        break;
    case kPointShadowed:
        t = {"CullPointLight", hasVariance ? "AccumulatePointLightVarianceShadow" : "AccumulatePointLightShadow"};
        break;
    }
    return t;
}

bool TiledVolumetricLighting::GetBackProjectProperties(float range, float out[4])
{
    const float n = kShadowNearPlane;
    const float d = range - n;
    if (!(std::fabs(d) > 1e-7f))
        return false;
    out[0] = range / d;
    out[1] = -n * range / d;
    out[2] = n;
    out[3] = range;
    return true;
}

float TiledVolumetricLighting::GetSmokeTime(const RenderContext& context) const
{
    const double t = m_smokeTimeMode == 1 ? static_cast<double>(m_smokeSpeed) * context.m_time : m_smokeTime;
    return static_cast<float>(t * 0.5);
}

// ---------------------------------------------------------------------------------------
// accumulation
// ---------------------------------------------------------------------------------------

void TiledVolumetricLighting::GiveBackBuffers()
{
    D3D11::RenderTargetCache* cache = TiledVolumetricDetail::VolumeCache();
    if (m_accumBuffer && cache)
        cache->UnlockStructuredBuffer(m_accumBuffer);
    m_accumBuffer = nullptr;
    if (m_smokinessTexture && cache)
        cache->UnlockVolumeTexture(m_smokinessTexture);
    m_smokinessTexture = nullptr;
    if (m_accumulationTexture && cache)
        cache->UnlockRenderTarget(m_accumulationTexture);
    m_accumulationTexture = nullptr;
}

void TiledVolumetricLighting::BeginAccumulation(RenderContext& context, RenderLayer* layer)
{
    using namespace TiledVolumetricDetail;
    m_layer = layer;
    m_acceptedLights = 0;
    if (!GetEffect())
        EnsureShader();
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = VolumeCache();
    if (!effect || !layer || !layer->m_normalBuffer || !cache)
        return;

    if (m_accumBuffer)
        cache->UnlockStructuredBuffer(m_accumBuffer);
    m_accumBuffer = nullptr;
    const uint32_t w = std::max(layer->m_normalBuffer->GetWidth(), 4u);
    const uint32_t h = std::max(layer->m_normalBuffer->GetHeight(), 4u);
    m_accumBuffer = cache->LockStructuredBuffer(GetAccumulationRecordCount(w, h), 16, false, false);
    if (!m_accumBuffer)
        return;
    m_accumBuffer->ClearUAV(0);
    m_targetWidth = w;
    m_targetHeight = h;
    m_targetSlices = m_numDepthSlices;

    if (m_noiseTextures)
        m_noiseTextures->Bind(*effect);
    m_smokeTime += static_cast<double>(m_smokeSpeed) * context.m_deltaTime;
    VolumeSetFloat(*effect, "SMOKEDENSITY", m_smokiness);
    VolumeSetFloat(*effect, "SMOKESCALE", m_smokeScale);
    VolumeSetFloat(*effect, "SMOKETIME", GetSmokeTime(context));
    VolumeSetFloat(*effect, "SHADOWNOISE", m_shadowNoise * 0.1f);
    VolumeSetFloat(*effect, "SAMPLEDENSITY", m_sampleDensity);

    layer->BindBuffers(context, *effect);
    const uint32_t cw = layer->m_colourBuffer ? std::max(layer->m_colourBuffer->GetWidth(), 1u) : w;
    const uint32_t ch = layer->m_colourBuffer ? std::max(layer->m_colourBuffer->GetHeight(), 1u) : h;
    VolumeSetFloat3(*effect, "SMOKEUVSCALE", 1.0f / static_cast<float>(cw), 1.0f / static_cast<float>(ch),
              1.0f / static_cast<float>(std::max(m_targetSlices, 1u)));
    GenerateSmokinessTexture(context, *effect);
}

void TiledVolumetricLighting::GenerateSmokinessTexture(RenderContext& context, BaseShader& effect)
{
    using namespace TiledVolumetricDetail;
    D3D11::RenderTargetCache* cache = VolumeCache();
    if (!cache)
        return;
    if (m_smokinessTexture)
        cache->UnlockVolumeTexture(m_smokinessTexture);
    m_smokinessTexture = nullptr;

    if (m_smokiness < 0.001f) {
        // No smoke: a constant field of 1.
        m_smokinessTexture = cache->LockVolumeTexture(4, 4, 4, Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R16_FLOAT, 1, true);
        if (!m_smokinessTexture)
            return;
        m_smokinessTexture->ClearFloat(1.0f);
        if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("SMOKINESSTEXTURE"))
            p->SetVolumeTexture(m_smokinessTexture);
        return;
    }
    D3D11::ShaderTechnique* technique = effect.GetTechniqueByName("GenerateSmokiness");
    if (!technique)
        return;
    uint32_t size[3] = {};
    GetSmokeVolumeSize(m_targetWidth, m_targetHeight,
                       static_cast<uint32_t>(std::max(context.m_activeMultiViewSet.m_count, 1)), m_targetSlices,
                       m_sampleDensity, size);
    VolumeSetFloat(effect, "MAXDEPTH", m_maxDepth);
    m_smokinessTexture =
        cache->LockVolumeTexture(size[0], size[1], size[2], Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R16_FLOAT, 1, true);
    if (!m_smokinessTexture)
        return;
    effect.SetBySemantic("TARGETWIDTH", size[0]);
    effect.SetBySemantic("NUMDEPTHSLICES", size[2]);
    VolumeSetFloat2(effect, "INVTARGETSIZE", 1.0f / static_cast<float>(size[0]), 1.0f / static_cast<float>(size[1]));
    effect.SetBySemantic("RWSMOKINESSTEXTURE", m_smokinessTexture->GetUAV());
    VolumeTimerBegin("GenerateSmokinessTexture");
    if (effect.SelectTechnique(technique))
        effect.DispatchCompute(context, VolumeCeilDiv(size[0], 4), VolumeCeilDiv(size[1], 4), VolumeCeilDiv(size[2], 4));
    VolumeTimerEnd();
    effect.SetBySemantic("RWSMOKINESSTEXTURE", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("SMOKINESSTEXTURE"))
        p->SetVolumeTexture(m_smokinessTexture);
}

BaseShader* TiledVolumetricLighting::BeginLight(const DeferredLightEntry& entry)
{
    // Outside Begin/End there is nowhere to accumulate into.
    if (!m_layer || !AcceptsLight(entry.m_light.m_node))
        return nullptr;
    ++m_acceptedLights;
    if (!GetEffect())
        EnsureShader();
    return m_accumBuffer ? GetEffect() : nullptr;
}

void TiledVolumetricLighting::AccumulateLight(RenderContext& context, const DeferredLightEntry& entry)
{
    if (!BeginLight(entry))
        return;
    const Techniques t = ChooseTechniques(kPlain, entry.m_light.m_type, entry.m_light.m_projectionTexture != nullptr,
                                          false);
    AccumulateCells(context, entry, t, false, nullptr, nullptr);
}

void TiledVolumetricLighting::AccumulateSpotLightShadowed(RenderContext& context, const DeferredLightEntry& entry,
                                                          D3D11::Texture* shadowDepth, D3D11::RenderTarget* varianceMap)
{
    BaseShader* effect = BeginLight(entry);
    if (!effect || (!shadowDepth && !varianceMap))
        return;
    using namespace TiledVolumetricDetail;
    VolumeSetView(*effect, "SHADOWMAPBUFFER", shadowDepth ? shadowDepth->GetShaderView() : nullptr);
    VolumeSetView(*effect, "VARIANCESHADOWMAPBUFFER",
            varianceMap && varianceMap->GetTexture() ? varianceMap->GetTexture()->GetShaderView() : nullptr);
    const Techniques t = ChooseTechniques(kSpotShadowed, entry.m_light.m_type,
                                          entry.m_light.m_projectionTexture != nullptr, varianceMap != nullptr);
    AccumulateCells(context, entry, t, true, "CullSpot", "AccumulateSpotLightShadow");
    VolumeSetView(*effect, "SHADOWMAPBUFFER", nullptr);
    VolumeSetView(*effect, "VARIANCESHADOWMAPBUFFER", nullptr);
}

void TiledVolumetricLighting::AccumulatePointLightShadowed(RenderContext& context, const DeferredLightEntry& entry,
                                                           D3D11::TextureArray* depthArray,
                                                           D3D11::TextureArray* varianceArray)
{
    BaseShader* effect = BeginLight(entry);
    if (!effect || (!depthArray && !varianceArray))
        return;
    using namespace TiledVolumetricDetail;
    VolumeSetView(*effect, "POINTSHADOWMAPBUFFER", depthArray ? depthArray->GetShaderView() : nullptr);
    VolumeSetView(*effect, "POINTVARIANCESHADOWMAPBUFFER", varianceArray ? varianceArray->GetShaderView() : nullptr);
    if (D3D11::ShaderParam* p = effect->GetParameterByName("PointShadowFaceMatrices")) {
        Core::Matrix4 faces[6];
        VolumePointFaceMatrices(entry.m_light, faces);
        p->SetMatrixArray(faces, 6);
    }
    const Techniques t = ChooseTechniques(kPointShadowed, entry.m_light.m_type, false, varianceArray != nullptr);
    AccumulateCells(context, entry, t, true, nullptr, nullptr);
    VolumeSetView(*effect, "POINTSHADOWMAPBUFFER", nullptr);
    VolumeSetView(*effect, "POINTVARIANCESHADOWMAPBUFFER", nullptr);
}

void TiledVolumetricLighting::AccumulateCells(RenderContext& context, const DeferredLightEntry& entry,
                                              const Techniques& techniques, bool shadowed, const char* cullTimer,
                                              const char* accumulateTimer)
{
    using namespace TiledVolumetricDetail;
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = VolumeCache();
    if (!effect || !cache || !techniques.m_accumulate)
        return;
    D3D11::ShaderTechnique* cull = techniques.m_cull ? effect->GetTechniqueByName(techniques.m_cull) : nullptr;
    D3D11::ShaderTechnique* accumulate = effect->GetTechniqueByName(techniques.m_accumulate);
    if (!accumulate || (shadowed && !cull))
        return;
    RenderManager* manager = context.m_renderManager;
    DeferredRenderer* renderer = manager ? manager->GetDeferredRenderer() : nullptr;
    if (!renderer)
        return;

    DeferredLight record{};
    renderer->PackLight(record, entry, context);
    if (shadowed) {
        float back[4] = {};
        if (!GetBackProjectProperties(entry.m_light.m_shadowFar, back)) {
            // A shadow range at the near plane has no depth projection: the light scatters
            // nothing rather than dividing by zero.
            if (m_degenerateRanges++ == 0)
                ORV_WARNING("Fwd\\TiledVolumetricLighting")
                    << "A light's shadow range equals the shadow near plane (" << kShadowNearPlane
                    << "); it adds no shadowed volumetric lighting";
            return;
        }
        record.m_shadowAmount = entry.m_light.m_castsShadows ? 1.0f : 0.0f;
        record.m_shadowBluriness = entry.m_light.m_shadowSoftness;
        if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("LIGHTBACKPROJECTPROPERTIES"))
            p->SetFloat4(back[0], back[1], back[2], back[3]);
        effect->SetBySemantic("LIGHTISORTHOPROJECTION",
                              static_cast<int32_t>(entry.m_light.m_shadowProjection.m[3][3] >= 0.001f));
    }

    VolumeSetFloat(*effect, "MAXDEPTH", m_maxDepth);
    if (auto* node = dynamic_cast<LightNode*>(entry.m_light.m_node)) {
        Core::BaseTexture* projection = node->GetProjectionTexture(context);
        if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("PROJECTLIGHTTEXTURE"))
            p->SetTexture(static_cast<D3D11::Texture*>(projection));
        effect->SetBySemantic("PROJECTEDTEXTUREENABLED", static_cast<int32_t>(projection != nullptr));
        effect->SetBySemantic("TEXTUREPROJECTIONTRANSFORM", entry.m_light.m_projectorMatrix);
        VolumeSetFloat(*effect, "TEXTUREPROJECTIONAMOUNT", entry.m_light.m_projectionMapAmount);
    }
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("CURRENTDEFERREDLIGHT"))
        p->SetRawValue(&record, sizeof(record));

    // Cells of 8 x 8 pixels by 8 slices over the whole target.
    uint32_t w = 0, h = 0;
    GetViewSize(m_targetWidth, m_targetHeight,
                static_cast<uint32_t>(std::max(context.m_activeMultiViewSet.m_count, 1)), w, h);
    w = std::max(w, 1u);
    h = std::max(h, 1u);
    const uint32_t cx = VolumeCeilDiv(m_targetWidth, kCellSize);
    const uint32_t cy = VolumeCeilDiv(m_targetHeight, kCellSize);
    const uint32_t cz = VolumeCeilDiv(std::max(m_targetSlices, 1u), kCellSize);
    D3D11::StructuredBuffer* cells = cache->LockStructuredBuffer(cx * cy * cz, 4, false, true);
    D3D11::StructuredBuffer* cellCount = cache->LockStructuredBuffer(4, 4, false, false);
    if (!cells || !cellCount) {
        if (cells)
            cache->UnlockStructuredBuffer(cells);
        if (cellCount)
            cache->UnlockStructuredBuffer(cellCount);
        return;
    }
    cells->ResetCounter();
    cellCount->ClearUAV(0);
    effect->SetBySemantic("TARGETWIDTH", cx * kCellSize);
    effect->SetBySemantic("NUMDEPTHSLICES", cz);
    VolumeSetFloat2(*effect, "INVTARGETSIZE", static_cast<float>(kCellSize) / static_cast<float>(w),
              static_cast<float>(kCellSize) / static_cast<float>(h));
    effect->SetBySemantic("RWACTIVETILEBUFFER", cells->GetUAV());
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("CULLTILECOUNT"))
        p->SetInt3U(cx, cy, cz);
    if (cull) {
        if (cullTimer)
            VolumeTimerBegin(cullTimer);
        if (effect->SelectTechnique(cull))
            effect->DispatchCompute(context, VolumeCeilDiv(cx, 4), VolumeCeilDiv(cy, 4), VolumeCeilDiv(cz, 4));
        if (cullTimer)
            VolumeTimerEnd();
    }
    effect->SetBySemantic("RWACTIVETILEBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));

    // One group per appended cell; without a cull technique the list stays empty.
    cells->CopyCounterTo(cellCount);
    if (m_generateDrawCall && m_dispatchArgs)
        m_generateDrawCall->GenerateDispatch(m_dispatchArgs, cellCount, 0, 1, std::min(cx * cy * cz, kMaxCellGroups));

    VolumeSetFloat(*effect, "MAXDEPTH", m_maxDepth);
    effect->SetBySemantic("NUMDEPTHSLICES", m_targetSlices);
    VolumeSetFloat2(*effect, "INVTARGETSIZE", 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    effect->SetBySemantic("MAXGROUPSPERDIMENSION", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());
    VolumeSetBuffer(*effect, "ACTIVETILEBUFFER", cells);
    VolumeSetBuffer(*effect, "ACTIVETILECOUNTBUFFER", cellCount);
    effect->SetBySemantic("RWACCUMBUFFER", m_accumBuffer->GetUAV());
    if (accumulateTimer)
        VolumeTimerBegin(accumulateTimer);
    if (m_dispatchArgs && effect->SelectTechnique(accumulate))
        effect->DispatchComputeIndirect(context, *m_dispatchArgs);
    if (accumulateTimer)
        VolumeTimerEnd();
    effect->SetBySemantic("RWACCUMBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    VolumeSetBuffer(*effect, "ACTIVETILEBUFFER", nullptr);
    VolumeSetBuffer(*effect, "ACTIVETILECOUNTBUFFER", nullptr);
    cache->UnlockStructuredBuffer(cells);
    cache->UnlockStructuredBuffer(cellCount);
}

void TiledVolumetricLighting::EndAccumulation(RenderContext& context, RenderLayer* layer)
{
    using namespace TiledVolumetricDetail;
    m_layer = nullptr;
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = VolumeCache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!effect || !cache || !device || !layer)
        return;

    uint32_t width = 0, height = 0;
    if (layer->m_compositionBuffer) {
        width = layer->m_compositionBuffer->GetWidth();
        height = layer->m_compositionBuffer->GetHeight();
    } else if (layer->m_sizeOverride[0] > 0 && layer->m_sizeOverride[1] > 0) {
        width = layer->m_sizeOverride[0];
        height = layer->m_sizeOverride[1];
    } else {
        layer->GetRenderSize(context, width, height);
    }
    width = std::max(width, 4u);
    height = std::max(height, 4u);
    if (m_accumulationTexture &&
        (m_accumulationTexture->GetWidth() != width || m_accumulationTexture->GetHeight() != height)) {
        cache->UnlockRenderTarget(m_accumulationTexture);
        m_accumulationTexture = nullptr;
    }
    if (!m_accumulationTexture) {
        m_accumulationTexture = cache->LockRenderTarget(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                        Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        if (!m_accumulationTexture)
            return;
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext())
            gpu->ClearRenderTargetView(m_accumulationTexture->GetView(), zero);
    }

    VolumeTimerBegin("AccumulatePass");
    VolumeSetBuffer(*effect, "ACCUMBUFFER", m_accumBuffer);
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("AccumulatePass");
    if (technique && m_accumBuffer && m_quad) {
        effect->SetBySemantic("TARGETWIDTH", VolumeCeilDiv(m_targetWidth, kCellSize) * kCellSize);
        effect->SetBySemantic("NUMDEPTHSLICES", m_targetSlices);
        const PixelRect& viewport = context.m_viewportRect;
        effect->SetBySemantic("VIEWPORTX0", static_cast<uint32_t>(std::max(viewport.m_x0, 0)));
        effect->SetBySemantic("VIEWPORTY0", static_cast<uint32_t>(std::max(viewport.m_y0, 0)));
        device->PushRenderTargets(&m_accumulationTexture, 1, nullptr, false);
        const int32_t vw = viewport.m_x1 - viewport.m_x0;
        const int32_t vh = viewport.m_y1 - viewport.m_y0;
        if (vw > 0 && vh > 0 && (static_cast<uint32_t>(vw) != width || static_cast<uint32_t>(vh) != height))
            device->SetViewportRect(static_cast<uint32_t>(std::max(viewport.m_x0, 0)),
                                    static_cast<uint32_t>(std::max(viewport.m_y0, 0)), static_cast<uint32_t>(vw),
                                    static_cast<uint32_t>(vh));
        if (effect->SelectTechnique(technique))
            m_quad->Draw(context, *effect);
        device->PopRenderTargets();
    }
    VolumeSetBuffer(*effect, "ACCUMBUFFER", nullptr);
    VolumeTimerEnd();
}

void TiledVolumetricLighting::Composite(RenderContext& context, float uniformScattering)
{
    using namespace TiledVolumetricDetail;
    BaseShader* effect = GetEffect();
    RenderLayer* layer = context.m_currentRenderLayer;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!effect || !m_accumulationTexture || !layer || !device)
        return;

    layer->BindBuffers(context, *effect);
    D3D11::DepthStencil* depth = layer->m_compositeDepthStencil ? layer->m_compositeDepthStencil : layer->m_depthStencil;
    if (depth && depth->GetTexture()) {
        VolumeSetView(*effect, "DEPTHBUFFERMS", depth->GetTexture()->GetShaderViewMS());
        effect->SetBySemantic("VIEWPORTX0", 0u);
        effect->SetBySemantic("VIEWPORTY0", 0u);
    }
    RenderManager* manager = context.m_renderManager;
    effect->SetBySemantic("LINEARSPACELIGHTING", static_cast<uint32_t>(manager && manager->m_linearSpaceLighting));
    VolumeSetFloat(*effect, "MAXDEPTH", m_maxDepth);
    effect->SetBySemantic("NUMDEPTHSLICES", m_numDepthSlices);
    VolumeSetFloat2(*effect, "INVTARGETSIZE", 1.0f / static_cast<float>(std::max(m_targetWidth, 1u)),
              1.0f / static_cast<float>(std::max(m_targetHeight, 1u)));
    VolumeSetFloat(*effect, "UNIFORMAMOUNT",
             std::fabs(uniformScattering) * m_maxDepth / static_cast<float>(std::max(m_numDepthSlices, 1u)));
    if (m_accumulationTexture->GetTexture())
        VolumeSetView(*effect, "ACCUMULATIONTEXTURE", m_accumulationTexture->GetTexture()->GetShaderView());

    D3D11::ShaderTechnique* technique =
        effect->GetTechniqueByName(uniformScattering < 0.0f ? "CompositeToScreenSubtractive" : "CompositeToScreen");
    if (technique && m_quad && layer->m_compositionBuffer) {
        device->PushRenderTargets(&layer->m_compositionBuffer, 1, nullptr, false);
        if (effect->SelectTechnique(technique))
            m_quad->Draw(context, *effect);
        device->PopRenderTargets();
    }
    VolumeSetView(*effect, "ACCUMULATIONTEXTURE", nullptr);
    VolumeSetView(*effect, "DEPTHBUFFERMS", nullptr);
    D3D11::RenderTargetCache* cache = VolumeCache();
    if (cache) {
        if (m_accumBuffer)
            cache->UnlockStructuredBuffer(m_accumBuffer);
        if (m_accumulationTexture)
            cache->UnlockRenderTarget(m_accumulationTexture);
    }
    m_accumBuffer = nullptr;
    m_accumulationTexture = nullptr;
}

} // namespace Orvane::Fwd
