// The deferred renderer's shadow maps: for every shadow-mapped light of the frame the
// depth maps drawn from the light through the caster passes, the matrices that map world
// space into them, and the min/max depth chain the tile culling tests against. Every
// target is borrowed from the render-target cache into the light entry's slots and goes
// back with the next light collection.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace DeferredRendererShadows {

constexpr int32_t kShadowCasterPass = -6;
constexpr int32_t kOpacityShadowPass = -7;
constexpr int32_t kPointShadowPass = -17;
constexpr int32_t kSharpShadowPass = -28;
constexpr int32_t kSharpPointShadowPass = -29;
constexpr int32_t kVarianceShadowMapType = 1;
constexpr int32_t kSharpShadowMapType = 3;
constexpr float kBackProjectNear = 0.01f;
constexpr float kPointShadowNear = 0.002f;
constexpr const char* kModule = "DeferredRenderer";
// The largest storage buffer the GPU layer binds (the device does not report it; 128 MiB
// is the smallest limit of the drivers we run on).
constexpr uint64_t kMaxStorageBufferBytes = 128ull << 20;
// "EVSMEXPONENTS": the positive and negative warp exponents of the exponential variance maps.
constexpr float kEvsmExponents[2] = {10.0f, 4.0f};

// What the drawing of a shadow map changes in the context and puts back afterwards.
struct SavedShadowView {
    explicit SavedShadowView(RenderContext& context)
        : m_context(context), m_view(context.m_view), m_projection(context.m_projection),
          m_multiViewCount(context.m_activeMultiViewSet.m_count)
    {
        context.m_activeMultiViewSet.m_count = 0;
    }
    ~SavedShadowView()
    {
        m_context.m_shadowLightNode = nullptr;
        m_context.m_rayShadowTriangleBuffer = nullptr;
        m_context.m_view = m_view;
        m_context.m_projection = m_projection;
        m_context.m_activeMultiViewSet.m_count = m_multiViewCount;
        m_context.UpdateViewProjectionMatrices();
        m_context.UpdateWorldMatrices();
    }
    SavedShadowView(const SavedShadowView&) = delete;
    SavedShadowView& operator=(const SavedShadowView&) = delete;

    RenderContext& m_context;
    Core::Matrix4 m_view;
    Core::Matrix4 m_projection;
    int32_t m_multiViewCount;
};

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// P x T, T the identity with the sub-sample's jitter in its translation row; unchanged
// without temporal sub-sampling or for sharp maps.
Core::Matrix4 JitteredProjection(const Core::Matrix4& projection, RenderContext& context, int32_t shadowMapType,
                                 uint32_t size)
{
    if (!context.SubSampling() || shadowMapType == kSharpShadowMapType)
        return projection;
    const uint32_t k = context.AccumulatedSamples() * 16u;
    Core::Matrix4 t;
    t.m[3][0] = DeferredRenderer::ShadowJitter(k, size);
    t.m[3][1] = DeferredRenderer::ShadowJitter(k + 1u, size);
    return projection * t;
}

float LightZBias(const DeferredLightEntry& entry)
{
    const auto* node = dynamic_cast<const LightNode*>(entry.m_light.m_node);
    return node ? node->m_lightZBias.GetValue() : 0.0f;
}

void ClearDepth(D3D11::DepthStencil* depth)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (device && depth && depth->GetView())
        device->GetDeviceContext()->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL,
                                                          1.0f, 0);
}

void DrawPass(RenderContext& context, RenderManager& manager, D3D11::RenderTarget* target,
              D3D11::DepthStencil* depth, int32_t pass)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device)
        return;
    D3D11::RenderTarget* targets[1] = {target};
    if (!device->PushRenderTargets(targets, target ? 1u : 0u, depth, false))
        return;
    if (depth)
        device->SetViewport(0.0f, static_cast<float>(depth->GetWidth()), static_cast<float>(depth->GetHeight()));
    manager.RenderBufferedDrawcalls(context, pass);
    device->PopRenderTargets();
}

} // namespace DeferredRendererShadows

DeferredRenderer::ShadowMapSizes DeferredRenderer::GetShadowMapSizes(int32_t lightType, int32_t shadowMapType,
                                                                     uint32_t shadowMapSize)
{
    using namespace DeferredRendererShadows;
    ShadowMapSizes sizes;
    const bool variance = shadowMapType == kVarianceShadowMapType;
    if (lightType == kLightTypeSpot) {
        const uint32_t s = variance ? shadowMapSize >> 1 : shadowMapSize;
        sizes.m_depthSize = s;
        sizes.m_depthSamples = variance ? 4 : 1;
        sizes.m_normalMapSize = variance ? 0 : s;
        // A multi-sampled map is reduced at full size first, a single-sampled one at half.
        for (uint32_t i = variance ? 0 : 1; i <= 4; ++i)
            sizes.m_minMaxLevels[sizes.m_minMaxLevelCount++] = s >> i;
        if (variance) {
            sizes.m_varianceSize = s;
            sizes.m_varianceMips = 5;
        }
    } else if (lightType == kLightTypePoint) {
        sizes.m_pointSize = shadowMapSize >> 1;
        sizes.m_pointDepthKept = !variance;
        sizes.m_variancePointSize = variance ? sizes.m_pointSize : 0;
    }
    return sizes;
}

uint32_t DeferredRenderer::GetSharpShadowCapacity(uint32_t requested, uint64_t maxBytes)
{
    const uint64_t fits = maxBytes / kSharpTriangleStride;
    return static_cast<uint32_t>(std::min<uint64_t>(requested, fits));
}

float DeferredRenderer::ShadowJitter(uint32_t index, uint32_t size)
{
    uint32_t h = (index ^ 0xBC602Fu) * 0x9E3779B9u;
    h = h ^ (h << 6) ^ (h >> 26);
    h = h * 0x9E3779B9u;
    const uint32_t v = h + ((h << 5) ^ (h >> 12));
    const float s = static_cast<float>(size);
    return static_cast<float>(v) * (4.0f / s) * (1.0f / 4294967296.0f) - 2.0f / s;
}

float DeferredRenderer::ShadowBiasFactor(const Scenegraph::LightRecord& light, const Core::Vector3& eye)
{
    const float a = light.m_attenuation;
    const Core::Vector3 axis(a * light.m_direction.x, a * light.m_direction.y, a * light.m_direction.z);
    const Core::Vector3 e(eye.x - light.m_position.x, eye.y - light.m_position.y, eye.z - light.m_position.z);
    const float c = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    const float axisLength = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A zero axis or an eye at the light has no angle to the cone: the eye's distance from
    // the light stands for its distance from the cone.
    float d = c;
    if (axisLength * c > 0.0f) {
        const float cosine =
            std::clamp((axis.x * e.x + axis.y * e.y + axis.z * e.z) / (axisLength * c), -1.0f, 1.0f);
        const float theta = std::fabs(std::acos(cosine) - light.m_outerConeAngle);
        if (theta < static_cast<float>(M_PI) * 0.5f)
            d = c * std::sin(theta);
    }
    const float r = a != 0.0f ? (a - d) / a : 0.0f;
    return (1.0f - std::max(r, 0.0f)) * 4.0f + 1.0f;
}

Core::Matrix4 DeferredRenderer::GetCubeFaceRotation(uint32_t face)
{
    const float half = static_cast<float>(M_PI) * 0.5f;
    static const float kAngles[6][2] = {{half, 0.0f},  {-half, 0.0f}, {0.0f, -half},
                                        {0.0f, half},  {0.0f, 0.0f},  {static_cast<float>(M_PI), 0.0f}};
    const uint32_t f = std::min(face, 5u);
    return Core::Matrix4::FromHeadingPitchBank(kAngles[f][1], kAngles[f][0], 0.0f);
}

void DeferredRenderer::GetLightBackProjectProperties(float shadowFar, float out[4])
{
    using namespace DeferredRendererShadows;
    const float f = shadowFar;
    const float q = f != kBackProjectNear ? f / (f - kBackProjectNear) : 1.0f;
    out[0] = q;
    out[1] = -kBackProjectNear * q;
    out[2] = kBackProjectNear;
    out[3] = f;
}

// Light collection comes first; then every shadow-mapped light, then the ray-traced ones
// whose scattering needs a map.
void DeferredRenderer::GenerateShadowMaps(RenderContext& context, RenderManager& renderManager)
{
    CollectLights(context);
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    for (uint32_t i = 0; i < m_shadowMappedLights.GetCount(); ++i)
        GenerateLightShadowMaps(*m_shadowMappedLights.At(i), context, renderManager);
    for (uint32_t i = 0; i < m_raytracedLights.GetCount(); ++i) {
        DeferredLightEntry& entry = *m_raytracedLights.At(i);
        if (entry.m_light.m_scatteringIntensity > 0.0f)
            GenerateLightShadowMaps(entry, context, renderManager);
    }
    context.RestoreCamera(camera);
}

void DeferredRenderer::GenerateLightShadowMaps(DeferredLightEntry& entry, RenderContext& context,
                                               RenderManager& renderManager)
{
    using namespace DeferredRendererShadows;
    if (!context.m_renderManager)
        context.m_renderManager = &renderManager;
    BaseShader* shader = m_shadowsShader.Use();
    if (shader) {
        DeferredLight record;
        PackLight(record, entry, context);
        if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("CURRENTDEFERREDLIGHT"))
            param->SetRawValue(&record, sizeof(record));
        if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("SHADOWZBIAS"))
            param->SetFloat(LightZBias(entry) * 0.01f);
    }
    D3D11::RenderTargetCache* cache = Cache();
    const Scenegraph::LightRecord& light = entry.m_light;
    const ShadowMapSizes sizes = GetShadowMapSizes(light.m_type, light.m_shadowMapType, light.m_shadowMapSize);
    if (light.m_type == kLightTypePoint) {
        D3D11::TextureArray* array = RenderPointShadowMap(context, entry, sizes.m_pointSize);
        if (!array)
            entry.m_light.m_castsShadows = 0;
        else if (!sizes.m_pointDepthKept) {
            // The variance array is made from it by the variance stage; the depth goes back now.
            if (cache)
                cache->UnlockTextureArray(array);
        } else
            entry.SetResource(DeferredLightEntry::kPointShadowDepthArraySlot, array);
    } else if (light.m_type == kLightTypeSpot) {
        RenderSpotShadowMap(context, entry, sizes.m_depthSize, sizes.m_depthSamples);
        auto* depth = static_cast<D3D11::DepthStencil*>(entry.GetResource(DeferredLightEntry::kShadowDepthMapSlot));
        if (!depth)
            entry.m_light.m_castsShadows = 0;
        else if (D3D11::RenderTarget* minMax = GenerateMinMaxShadowMap(context, depth, entry))
            entry.SetResource(DeferredLightEntry::kMinMaxDepthMapSlot, minMax);
        if (depth && light.m_shadowMapType == kVarianceShadowMapType) {
            D3D11::RenderTarget* companion = nullptr;
            D3D11::Texture* variance = GenerateVarianceShadowMap(&companion, context, depth, entry);
            if (companion)
                entry.SetResource(DeferredLightEntry::kShadowViewDepthMapSlot, companion);
            if (variance) {
                entry.SetResource(DeferredLightEntry::kVarianceShadowMapSlot, variance);
                D3D11::ShaderParam* param = shader ? shader->GetParameterBySemantic("VARIANCESHADOWMAPBUFFER") : nullptr;
                if (param)
                    param->SetTexture(variance);
            }
        }
    } else if (light.m_type == kLightTypeMultiPoint || light.m_type == kLightTypeMeshArea) {
        GenerateMeshLightShadowMaps(entry, context);
    }
}

D3D11::RenderTarget* DeferredRenderer::RenderSpotShadowMap(RenderContext& context, DeferredLightEntry& entry,
                                                           uint32_t size, uint32_t samples)
{
    using namespace DeferredRendererShadows;
    SavedShadowView saved(context);
    const Scenegraph::LightRecord& light = entry.m_light;
    if (!light.m_castsShadows || light.m_type != kLightTypeSpot || size == 0 || !context.m_renderManager)
        return nullptr;

    const Core::Matrix4 projection =
        JitteredProjection(light.m_shadowProjection, context, light.m_shadowMapType, size);
    context.m_view = light.m_shadowView;
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    context.m_shadowLightNode = light.m_node;

    const float s = static_cast<float>(size);
    const float bias = -(light.m_zBias * 0.00001f * ShadowBiasFactor(light, saved.m_context.m_eyePosition));
    Core::Matrix4 texture;
    texture.m[0][0] = 0.5f;
    texture.m[1][1] = -0.5f;
    texture.m[3][0] = 0.5f + 0.5f / s;
    texture.m[3][1] = 0.5f - 0.5f / s;
    texture.m[3][2] = bias;
    entry.m_light.m_auxMatrix = light.m_shadowView * projection * texture;

    D3D11::RenderTargetCache* cache = Cache();
    if (!cache)
        return nullptr;
    const int32_t w = static_cast<int32_t>(size);
    D3D11::DepthStencil* depth = nullptr;
    D3D11::RenderTarget* normal = nullptr;
    D3D11::RenderTarget* opacity = nullptr;
    RenderManager& manager = *context.m_renderManager;
    if (manager.BuildBufferedDrawcallList(context, kShadowCasterPass) > 0) {
        depth = cache->LockDepthStencil(w, w, Gpu::FORMAT_D32_FLOAT, samples);
        ClearDepth(depth);
        if (samples == 1)
            normal = cache->LockRenderTarget(w, w, Gpu::FORMAT_R16G16_FLOAT, 1);
        if (light.m_shadowMapType == kSharpShadowMapType) {
            const uint32_t capacity = GetSharpShadowCapacity(kSharpSpotTriangles, kMaxStorageBufferBytes);
            D3D11::StructuredBuffer* triangles = cache->LockStructuredBuffer(capacity, kSharpTriangleStride, false, true);
            D3D11::Texture* texels = cache->LockTexture(size, size, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true,
                                                        Gpu::FORMAT_R32_UINT);
            if (triangles) {
                triangles->ResetCounter();
                entry.SetResource(DeferredLightEntry::kSharpShadowTriangleSlot, triangles);
            }
            if (texels) {
                const uint32_t zero[4] = {0, 0, 0, 0};
                if (texels->GetUAV())
                    D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext()->ClearUnorderedAccessViewUint(
                        texels->GetUAV(), zero);
                entry.SetResource(DeferredLightEntry::kSharpShadowTexelSlot, texels);
            }
            context.m_rayShadowTriangleBuffer = triangles;
        }
        DrawPass(context, manager, normal, depth,
                 light.m_shadowMapType == kSharpShadowMapType ? kSharpShadowPass : kShadowCasterPass);
    }
    if (manager.BuildBufferedDrawcallList(context, kOpacityShadowPass) > 0) {
        if (!depth) {
            depth = cache->LockDepthStencil(w, w, Gpu::FORMAT_D32_FLOAT, samples);
            ClearDepth(depth);
        }
        opacity = cache->LockRenderTarget(w, w, Gpu::FORMAT_R8G8B8A8_UNORM, samples);
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        if (opacity && opacity->GetView()) {
            const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            device->GetDeviceContext()->ClearRenderTargetView(opacity->GetView(), zero);
        }
        DrawPass(context, manager, opacity, depth, kOpacityShadowPass);
    }
    if (depth)
        entry.SetResource(DeferredLightEntry::kShadowDepthMapSlot, depth);
    if (normal)
        entry.SetResource(DeferredLightEntry::kShadowNormalMapSlot, normal);
    if (opacity)
        entry.SetResource(DeferredLightEntry::kOpacityShadowMapSlot, opacity);
    return opacity;
}

D3D11::TextureArray* DeferredRenderer::RenderPointShadowMap(RenderContext& context, DeferredLightEntry& entry,
                                                            uint32_t size)
{
    using namespace DeferredRendererShadows;
    SavedShadowView saved(context);
    const Scenegraph::LightRecord& light = entry.m_light;
    if (!light.m_castsShadows || light.m_type != kLightTypePoint || size == 0 || !context.m_renderManager)
        return nullptr;

    const float f = 2.0f * light.m_attenuation + 10.0f;
    Core::Matrix4 projection;
    projection.m[2][2] = f / (f - kPointShadowNear);
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -kPointShadowNear * f / (f - kPointShadowNear);
    projection.m[3][3] = 0.0f;
    projection = JitteredProjection(projection, context, light.m_shadowMapType, size);
    context.m_view = Core::Matrix4();
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    for (uint32_t face = 0; face < 6; ++face) {
        Core::Matrix4 r = GetCubeFaceRotation(face);
        r.m[3][0] = light.m_position.x;
        r.m[3][1] = light.m_position.y;
        r.m[3][2] = light.m_position.z;
        m_pointShadowFaceMatrices[face] = Core::Matrix4::Inverse(r) * projection;
    }
    const float savedPositionRange[4] = {
        context.m_pointShadowPositionAttenuation[0], context.m_pointShadowPositionAttenuation[1],
        context.m_pointShadowPositionAttenuation[2], context.m_pointShadowPositionAttenuation[3]};
    context.m_pointShadowTransforms = m_pointShadowFaceMatrices;
    context.m_shadowLightNode = light.m_node;
    context.m_pointShadowPositionAttenuation[0] = light.m_position.x;
    context.m_pointShadowPositionAttenuation[1] = light.m_position.y;
    context.m_pointShadowPositionAttenuation[2] = light.m_position.z;
    context.m_pointShadowPositionAttenuation[3] = 1.0f / (std::max(light.m_attenuation, 0.0f) + 0.001f);

    D3D11::TextureArray* array = nullptr;
    D3D11::RenderTargetCache* cache = Cache();
    RenderManager& manager = *context.m_renderManager;
    if (cache && manager.BuildBufferedDrawcallList(context, kPointShadowPass) > 0) {
        const int32_t w = static_cast<int32_t>(size);
        array = cache->LockDepthStencilArray(w, w, 6, Gpu::FORMAT_D32_FLOAT, Gpu::FORMAT_R32_FLOAT,
                                             Gpu::FORMAT_R32_TYPELESS, false, 1);
        if (array) {
            ClearDepth(array->GetDepthStencil());
            DrawPass(context, manager, nullptr, array->GetDepthStencil(),
                     light.m_shadowMapType == kSharpShadowMapType ? kSharpPointShadowPass : kPointShadowPass);
        }
    }
    context.m_pointShadowTransforms = nullptr;
    std::copy(std::begin(savedPositionRange), std::end(savedPositionRange), context.m_pointShadowPositionAttenuation);
    return array;
}

D3D11::RenderTarget* DeferredRenderer::GenerateMinMaxShadowMap(RenderContext& context, D3D11::DepthStencil* depth,
                                                               DeferredLightEntry& entry)
{
    BaseShader* shader = m_shadowsShader.m_active;
    D3D11::RenderTargetCache* cache = DeferredRendererShadows::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!depth || !shader || !cache || !device || !m_quadGeometry)
        return nullptr;
    const uint32_t samples = depth->GetDesc().SampleDesc.Count;
    // A multisampled map has only its multisample view (its texture has no plain one); a
    // single-sampled map leaves the multisample slot empty.
    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("SHADOWMAPMSAABUFFER"))
        param->SetShaderResourceView(samples > 1 ? depth->GetTexture()->GetShaderViewMS() : nullptr);
    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("SHADOWMAPBUFFER"))
        param->SetTexture(samples > 1 ? nullptr : depth->GetTexture());
    float backProject[4];
    GetLightBackProjectProperties(entry.m_light.m_shadowFar, backProject);
    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("LIGHTBACKPROJECTPROPERTIES"))
        param->SetFloat4(backProject[0], backProject[1], backProject[2], backProject[3]);
    D3D11::ShaderTechnique* first =
        shader->GetTechniqueByName(samples > 1 ? "GenerateMinMaxShadowMapPass0MSAA" : "GenerateMinMaxShadowMapPass0");
    if (!first)
        return nullptr;
    const int32_t w = static_cast<int32_t>(depth->GetWidth());
    const int32_t h = static_cast<int32_t>(depth->GetHeight());
    const int32_t firstShift = samples > 1 ? 0 : 1;
    auto drawInto = [&](D3D11::RenderTarget* target, D3D11::ShaderTechnique* technique) {
        D3D11::RenderTarget* targets[1] = {target};
        if (!target || !device->PushRenderTargets(targets, 1, nullptr, false))
            return;
        device->SetViewport(0.0f, static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()));
        shader->SelectTechnique(technique);
        m_quadGeometry->Draw(context, *shader);
        device->PopRenderTargets();
    };
    D3D11::RenderTarget* level = cache->LockRenderTarget(w >> firstShift, h >> firstShift, Gpu::FORMAT_R32G32_FLOAT, 1);
    drawInto(level, first);
    D3D11::ShaderTechnique* reduce = shader->GetTechniqueByName("GenerateMinMaxShadowMap");
    if (!reduce) {
        if (level)
            cache->UnlockRenderTarget(level);
        return nullptr;
    }
    D3D11::ShaderParam* previous = shader->GetParameterBySemantic("SHADOWMINMAXDEPTHBUFFER");
    for (int32_t i = firstShift + 1; i <= 4 && level; ++i) {
        if (previous)
            previous->SetTexture(level->GetTexture());
        D3D11::RenderTarget* next = cache->LockRenderTarget(w >> i, h >> i, Gpu::FORMAT_R32G32_FLOAT, 1);
        drawInto(next, reduce);
        cache->UnlockRenderTarget(level);
        level = next;
    }
    if (previous && level)
        previous->SetTexture(level->GetTexture());
    return level;
}

} // namespace Orvane::Fwd

namespace Orvane::Fwd {

namespace DeferredRendererShadows {

constexpr uint32_t kVarianceMipLevels = 5;

// Draws the quad with the technique into the target, the whole target as viewport.
void DrawQuadInto(RenderContext& context, BaseShader& shader, BaseGeometry& quad, D3D11::ShaderTechnique* technique,
                  D3D11::RenderTarget* const* targets, uint32_t count)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !targets[0] || !device->PushRenderTargets(targets, count, nullptr, false))
        return;
    device->SetViewport(0.0f, static_cast<float>(targets[0]->GetWidth()), static_cast<float>(targets[0]->GetHeight()));
    shader.SelectTechnique(technique);
    quad.Draw(context, shader);
    device->PopRenderTargets();
}

void SetView(BaseShader& shader, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* param = shader.GetParameterBySemantic(semantic))
        param->SetShaderResourceView(view);
}

} // namespace DeferredRendererShadows

D3D11::Texture* DeferredRenderer::GenerateVarianceShadowMap(D3D11::RenderTarget** companion, RenderContext& context,
                                                            D3D11::DepthStencil* depth, DeferredLightEntry& entry)
{
    using namespace DeferredRendererShadows;
    *companion = nullptr;
    BaseShader* shader = m_shadowsShader.m_active;
    D3D11::RenderTargetCache* cache = Cache();
    if (!depth || !shader || !cache || !m_quadGeometry)
        return nullptr;
    const uint32_t samples = depth->GetDesc().SampleDesc.Count;
    D3D11::ShaderTechnique* generate =
        shader->GetTechniqueByName(samples > 1 ? "GenerateVarianceShadowMapMSAA" : "GenerateVarianceShadowMap");
    if (!generate)
        return nullptr;
    const uint32_t w = depth->GetWidth(), h = depth->GetHeight();
    D3D11::Texture* variance =
        cache->LockTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32B32A32_FLOAT, kVarianceMipLevels,
                           false, 0);
    *companion = cache->LockRenderTarget(static_cast<int32_t>(w), static_cast<int32_t>(h), Gpu::FORMAT_R32G32_FLOAT, 1);
    if (!variance)
        return nullptr;
    const auto& levels = variance->GetLevelRenderTargets();
    D3D11::RenderTarget* rtLevel0 = levels.GetCount() ? *levels.At(0) : nullptr;
    ORV_ASSERT(kModule, rtLevel0);
    if (!rtLevel0)
        return variance;

    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("SHADOWMAPMSAABUFFER"))
        param->SetShaderResourceView(samples > 1 ? depth->GetTexture()->GetShaderViewMS() : nullptr);
    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("SHADOWMAPBUFFER"))
        param->SetTexture(samples > 1 ? nullptr : depth->GetTexture());
    float backProject[4];
    GetLightBackProjectProperties(entry.m_light.m_shadowFar, backProject);
    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("LIGHTBACKPROJECTPROPERTIES"))
        param->SetFloat4(backProject[0], backProject[1], backProject[2], backProject[3]);
    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("EVSMEXPONENTS"))
        param->SetFloatArray(kEvsmExponents, 2);
    D3D11::RenderTarget* first[2] = {rtLevel0, *companion};
    DrawQuadInto(context, *shader, *m_quadGeometry, generate, first, *companion ? 2u : 1u);

    D3D11::ShaderTechnique* blurX = shader->GetTechniqueByName("BlurVarianceShadowMapX");
    D3D11::ShaderTechnique* blurY = shader->GetTechniqueByName("BlurVarianceShadowMapY");
    if (!blurX || !blurY)
        return variance;
    D3D11::Texture* blur = cache->LockTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                              kVarianceMipLevels, false, 0);
    if (!blur)
        return variance;
    const auto& blurLevels = blur->GetLevelRenderTargets();
    const auto& views = variance->GetLevelShaderViews();
    const auto& blurViews = blur->GetLevelShaderViews();
    auto blurLevel = [&](uint32_t level) {
        if (level >= levels.GetCount() || level >= blurLevels.GetCount() || level >= views.GetCount() ||
            level >= blurViews.GetCount())
            return;
        SetView(*shader, "VARIANCESHADOWMAPBUFFER", *views.At(level));
        D3D11::RenderTarget* x[1] = {*blurLevels.At(level)};
        DrawQuadInto(context, *shader, *m_quadGeometry, blurX, x, 1);
        SetView(*shader, "VARIANCESHADOWMAPBUFFER", *blurViews.At(level));
        D3D11::RenderTarget* y[1] = {*levels.At(level)};
        DrawQuadInto(context, *shader, *m_quadGeometry, blurY, y, 1);
    };
    blurLevel(0);
    if (D3D11::ShaderTechnique* downsample = shader->GetTechniqueByName("DownsampleVarianceShadowMap")) {
        for (uint32_t i = 1; i < variance->GetDesc().MipLevels && i < levels.GetCount() && i < views.GetCount(); ++i) {
            SetView(*shader, "VARIANCESHADOWMAPBUFFER", *views.At(i - 1));
            D3D11::RenderTarget* target[1] = {*levels.At(i)};
            DrawQuadInto(context, *shader, *m_quadGeometry, downsample, target, 1);
            blurLevel(i);
        }
    }
    SetView(*shader, "VARIANCESHADOWMAPBUFFER", nullptr);
    cache->UnlockTexture(blur);
    return variance;
}

} // namespace Orvane::Fwd
