// The deferred renderer's light records: sorting the frame's light records into the light
// lists, the directional light buffer, the 512-byte GPU record of a light, the area-light
// sample set and the release of the resources borrowed per light.
//
// Light record fields as this renderer reads them: world m_lightMatrix, view m_shadowView,
// projection m_shadowProjection, shadow matrix m_auxMatrix, area light scale m_scale,
// shadow colour m_reverseColour, apply-baked-shadows m_lightFlag, inverse-square attenuation
// m_falloffMode, physically based m_lightingModel, attenuation turbulence m_reservedMode,
// secondary shadow resolution m_shadowGridSize and its square m_reserved0, scatter amount
// m_scatteringIntensity, shadow channel shift m_reserved2, baked-object-id mask
// m_meshLightData; the bound render layer is the light list entry's.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/HashRandom.h"
#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Orvane::Fwd {

namespace DeferredRendererLights {

constexpr const char* kModule = "DeferredRenderer";
constexpr uint32_t kAreaLightSamples = 256;
constexpr uint32_t kAreaLightSampleGrid = 16;
constexpr uint32_t kAreaLightShuffleSwaps = 2560;
// The shuffle draws its indices from the counter hash from this fixed start, so that the
// sample order is the same on every run and no shared generator state is touched.
constexpr uint32_t kAreaLightShuffleSeed = 0x41524541u;
constexpr float kScatterThreshold = 1e-5f;
constexpr float kBackProjectNear = 0.01f;
constexpr float kLinearSpaceFalloffScale = 2.2f;

void Transposed(float destination[16], const Core::Matrix4& m)
{
    const Core::Matrix4 t = m.Transposed();
    std::memcpy(destination, t.Data(), sizeof(float) * 16);
}

// The direction divided by its length; unchanged when the length is exactly 0.
Core::Vector3 NormalisedDirection(const Core::Vector3& d)
{
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f)
        return d;
    return Core::Vector3(d.x / length, d.y / length, d.z / length);
}

// The light's object mask: all ones without a node or a render manager.
void AffectedObjectMask(const Scenegraph::LightRecord& light, const RenderContext& context, uint32_t mask[4])
{
    for (int i = 0; i < 4; ++i)
        mask[i] = ~0u;
    if (light.m_node && context.m_renderManager)
        context.m_renderManager->GetLightObjectMask(light.m_node, mask);
}

bool AllOnes(const uint32_t mask[4])
{
    return (mask[0] & mask[1] & mask[2] & mask[3]) == ~0u;
}

const LightNode* EngineLight(const Scenegraph::LightRecord& light)
{
    return dynamic_cast<const LightNode*>(light.m_node);
}

void WriteDirectionalLight(DirectionalLight& out, const Scenegraph::LightRecord& light, const RenderContext& context)
{
    DirectionalLight d{};
    std::memcpy(d.m_colour, light.m_colour, sizeof(d.m_colour));
    std::memcpy(d.m_shadowColour, light.m_reverseColour, sizeof(d.m_shadowColour));
    const Core::Vector3 direction = NormalisedDirection(light.m_direction);
    d.m_direction[0] = direction.x;
    d.m_direction[1] = direction.y;
    d.m_direction[2] = direction.z;
    d.m_shadowFadeAmount = 0.0f;
    d.m_flags = (light.m_applySpecular ? 0u : kLightFlagNoSpecular) | (light.m_applyDiffuse ? 0u : kLightFlagNoDiffuse);
    AffectedObjectMask(light, context, d.m_affectedObjectsMask);
    if (const LightNode* node = EngineLight(light))
        std::memcpy(d.m_bakedObjectIdsMask, node->GetBakedObjectMask(), sizeof(d.m_bakedObjectIdsMask));
    out = d;
}

// Jitter of sample coordinate i: within -0.05..0.05.
float AreaLightJitter(uint32_t i)
{
    return static_cast<float>(Core::HashRandom::Hash(i)) * 0.1f * 0x1p-32f - 0.05f;
}

} // namespace DeferredRendererLights

void DeferredRenderer::CollectLights(RenderContext& context)
{
    using namespace DeferredRendererLights;
    context.UpdateViewProjectionMatrices();
    ReleaseLightResources();
    m_shadowMappedLights.Clear();
    m_unshadowedLights.Clear();
    m_unshadowedAreaLights.Clear();
    m_scatteringLights.Clear();
    m_skyLights.Clear();
    m_raytracedLights.Clear();

    auto* directional =
        m_directionalLightBuffer ? static_cast<DirectionalLightBufferStruct*>(m_directionalLightBuffer->Lock()) : nullptr;
    const bool hasRayTracer = context.m_brickMap != nullptr;
    uint32_t n = 0;
    uint32_t dropped = 0;
    DeferredLightEntry entry;
    for (uint32_t i = 0; i < context.m_lights.GetCount(); ++i) {
        const LightListEntry& source = *context.m_lights.At(i);
        entry.Assign(source.m_record, source.m_lightLayer);
        Scenegraph::LightRecord& light = entry.m_light;
        const uint32_t resolution = static_cast<uint32_t>(light.m_shadowGridSize);
        light.m_reserved0 = static_cast<int32_t>(resolution * resolution);

        const int32_t type = light.m_type;
        const bool textured = light.m_projectionTexture != nullptr || light.m_iesTexture != nullptr;
        const bool shadowed = light.m_castsShadows != 0 || textured;
        const bool rayTraceable = hasRayTracer && light.m_shadowMapType == 6;
        DeferredLightList* list = nullptr;
        if (type == kLightTypeShadowVolume) {
            m_unshadowedLights.PushBack(entry);
            continue;
        }
        if (type == kLightTypeArea) {
            if (!shadowed && light.m_shadowMapType != 6)
                list = &m_unshadowedAreaLights;
            else
                list = rayTraceable ? &m_raytracedLights : &m_shadowMappedLights;
        } else if (type == kLightTypeDirectional) {
            const bool raytraced = light.m_castsShadows ? hasRayTracer : textured;
            if (!raytraced) {
                if (n < kMaxDeferredLights) {
                    if (directional)
                        WriteDirectionalLight(directional->m_directionalLights[n], light, context);
                    ++n;
                } else {
                    ++dropped;
                }
                continue;
            }
            list = &m_raytracedLights;
        } else if (shadowed) {
            list = rayTraceable ? &m_raytracedLights : &m_shadowMappedLights;
        } else {
            switch (type) {
            case kLightTypeOmniAmbient: {
                // An ambient light on every object enters the layers' ambient colour instead.
                uint32_t mask[4];
                AffectedObjectMask(light, context, mask);
                if (!AllOnes(mask))
                    list = &m_unshadowedLights;
                break;
            }
            case kLightTypePoint:
            case kLightTypeSpot: list = &m_unshadowedLights; break;
            case kLightTypeSky: list = &m_skyLights; break;
            case kLightTypeEnvmapLight:
            case kLightTypeHemisphereLight:
            case kLightTypeMultiPoint:
            case kLightTypeMeshArea: list = &m_shadowMappedLights; break;
            default: break; // no light of this type is lit
            }
        }
        if (!list)
            continue;
        list->PushBack(entry);
        if ((type == kLightTypePoint || type == kLightTypeSpot) && light.m_scatteringIntensity > kScatterThreshold)
            m_scatteringLights.PushBack(entry);
    }
    if (dropped)
        ORV_WARNING(kModule) << dropped << " directional lights past the first " << kMaxDeferredLights
                             << " are not lit";
    if (directional) {
        directional->m_numDirectionalLights = n;
        m_directionalLightBuffer->Unlock();
    }
    m_numDirectionalLights = n;
}

void DeferredRenderer::PackLight(DeferredLight& out, const DeferredLightEntry& entry, RenderContext& context) const
{
    using namespace DeferredRendererLights;
    const Scenegraph::LightRecord& light = entry.m_light;
    const uint32_t type = static_cast<uint32_t>(light.m_type);
    const Core::Vector3 d = NormalisedDirection(light.m_direction);

    Transposed(out.m_shadowTransform, light.m_auxMatrix);

    // Spot lights face down their local z axis turned half a turn about y.
    const float a = type == kLightTypeSpot ? static_cast<float>(M_PI) : 0.0f;
    Core::Matrix4 r;
    r.m[0][0] = std::cos(a);
    r.m[0][2] = -std::sin(a);
    r.m[2][0] = std::sin(a);
    r.m[2][2] = std::cos(a);
    const Core::Matrix4 p = r * light.m_lightMatrix;
    Core::Matrix4 viewToLocal;
    if (p.Determinant3x3() < 1e-7f) {
        // Singular or mirrored: only undo the translation.
        viewToLocal.m[3][0] = -light.m_lightMatrix.m[3][0];
        viewToLocal.m[3][1] = -light.m_lightMatrix.m[3][1];
        viewToLocal.m[3][2] = -light.m_lightMatrix.m[3][2];
    } else {
        viewToLocal = Core::Matrix4::Inverse(p);
    }
    Transposed(out.m_viewToLocalTransform, viewToLocal);

    Transposed(out.m_worldTransform,
               type == kLightTypeShadowVolume ? Core::Matrix4::Inverse(light.m_lightMatrix) : light.m_lightMatrix);
    Transposed(out.m_viewTransform, light.m_shadowView);
    Transposed(out.m_viewProjectionTransform, light.m_shadowView * light.m_shadowProjection);

    for (int i = 0; i < 4; ++i) {
        out.m_colour[i] = type == kLightTypeOmniAmbient ? 0.0f : light.m_colour[i];
        out.m_shadowColour[i] = light.m_reverseColour[i];
        out.m_ambientColour[i] = light.m_ambientColour[i];
    }
    out.m_position[0] = light.m_position.x;
    out.m_position[1] = light.m_position.y;
    out.m_position[2] = light.m_position.z;
    out.m_attenuationInner = light.m_innerAttenuation;
    out.m_direction[0] = d.x;
    out.m_direction[1] = d.y;
    out.m_direction[2] = d.z;
    out.m_attenuationOuter = light.m_attenuation;
    const bool spot = type == kLightTypeSpot;
    out.m_coneAngleCosInner = spot ? std::cos(light.m_innerConeAngle * 0.5f) : 0.0f;
    out.m_coneAngleCosOuter = spot ? std::cos(light.m_outerConeAngle * 0.5f) : 0.0f;
    out.m_shadowAmount = light.m_castsShadows ? 1.0f : 0.0f;
    out.m_shadowBluriness = light.m_shadowSoftness;
    out.m_lightType = type;
    out.m_tanConeAngle = std::tan(light.m_outerConeAngle * 0.5f);
    out.m_scatterAmount = light.m_scatteringIntensity * light.m_scatteringIntensity;
    out.m_areaLightScale[0] = light.m_scale.x;
    out.m_areaLightScale[1] = light.m_scale.y;
    out.m_areaLightScale[2] = light.m_scale.z;
    out.m_falloffPower = light.m_falloffPower;
    out.m_penumbraFalloffPower = light.m_penumbraFalloffPower;
    out.m_invProjXY = 1.0f / light.m_shadowProjection.m[0][0];

    const LightNode* node = EngineLight(light);
    uint32_t flags = 0;
    if (light.m_lightFlag)
        flags |= kLightFlagApplyBakedShadows;
    if (light.m_falloffMode)
        flags |= kLightFlagInverseSquareAttenuation;
    if (light.m_lightingModel)
        flags |= kLightFlagPBL;
    if (node && node->m_penumbraSoftnessMode)
        flags |= kLightFlagVaryingPenumbra;
    if (light.m_reservedMode)
        flags |= kLightFlagAttenuationTurbulence;
    if (light.m_iesTexture)
        flags |= kLightFlagIESProfile;
    if (light.m_disableConeAttenuation)
        flags |= kLightFlagDisableConeAttenuation;
    if (light.m_invertShadows)
        flags |= kLightFlagInvertShadows;
    if (light.m_singleSided)
        flags |= kLightFlagAreaLightSingleSided;
    if (!light.m_applyDiffuse)
        flags |= kLightFlagNoDiffuse;
    if (!light.m_applySpecular)
        flags |= kLightFlagNoSpecular;
    flags |= static_cast<uint32_t>(light.m_reserved2) << kLightFlagShadowChannelShift;
    out.m_flags = flags;

    const float f = light.m_shadowFar;
    out.m_backProjectProperties[0] = f / (f - kBackProjectNear);
    out.m_backProjectProperties[1] = -kBackProjectNear * f / (f - kBackProjectNear);
    out.m_backProjectProperties[2] = kBackProjectNear;
    out.m_backProjectProperties[3] = f;

    AffectedObjectMask(light, context, out.m_affectedObjectsMask);
    out.m_bakedObjectIdsMask[0] = static_cast<uint32_t>(light.m_meshLightData[0]);
    out.m_bakedObjectIdsMask[1] = static_cast<uint32_t>(light.m_meshLightData[0] >> 32);
    out.m_bakedObjectIdsMask[2] = static_cast<uint32_t>(light.m_meshLightData[1]);
    out.m_bakedObjectIdsMask[3] = static_cast<uint32_t>(light.m_meshLightData[1] >> 32);

    if (context.m_renderManager && context.m_renderManager->m_linearSpaceLighting) {
        out.m_falloffPower *= kLinearSpaceFalloffScale;
        out.m_penumbraFalloffPower *= kLinearSpaceFalloffScale;
    }
}

void DeferredRenderer::ReleaseLightResources()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    for (DeferredLightList* list : {&m_shadowMappedLights, &m_raytracedLights})
        for (uint32_t i = 0; i < list->GetCount(); ++i)
            list->At(i)->ReleaseResources(cache);
}

void DeferredRenderer::FillAreaLightSamples(float samples[][4])
{
    using namespace DeferredRendererLights;
    const float cell = 1.0f / static_cast<float>(kAreaLightSampleGrid);
    for (uint32_t j = 0; j < kAreaLightSampleGrid; ++j) {
        for (uint32_t k = 0; k < kAreaLightSampleGrid; ++k) {
            const uint32_t s = kAreaLightSampleGrid * j + k;
            samples[s][0] = AreaLightJitter(2 * s) + ((static_cast<float>(k) + 0.5f) * cell * 2.0f - 1.0f);
            samples[s][1] = AreaLightJitter(2 * s + 1) + ((static_cast<float>(j) + 0.5f) * cell * 2.0f - 1.0f);
            samples[s][2] = 0.0f;
            samples[s][3] = 0.0f;
        }
    }
    for (uint32_t i = 0; i < kAreaLightShuffleSwaps; ++i) {
        const uint32_t a = i % kAreaLightSamples;
        const uint32_t b = Core::HashRandom::Hash(kAreaLightShuffleSeed + i) % kAreaLightSamples;
        for (int c = 0; c < 4; ++c)
            std::swap(samples[a][c], samples[b][c]);
    }
}

D3D11::ConstantBuffer* DeferredRenderer::CreateAreaLightSampleBuffer()
{
    using namespace DeferredRendererLights;
    float samples[kAreaLightSamples][4];
    FillAreaLightSamples(samples);
    auto* buffer = new D3D11::ConstantBuffer();
    if (!buffer->Create(static_cast<int32_t>(sizeof(samples)))) {
        buffer->Release();
        return nullptr;
    }
    if (void* data = buffer->Lock()) {
        std::memcpy(data, samples, sizeof(samples));
        buffer->Unlock();
    }
    return buffer;
}

} // namespace Orvane::Fwd
