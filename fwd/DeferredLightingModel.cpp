#include "fwd/DeferredLightingModel.h"

#include "fwd/ShaderSharedStructures.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace DeferredLightingModelMath {

constexpr float kPi = 3.14159265f;
constexpr float kMinAlpha = 0.002f;

float Saturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

Core::Vector3 Mul(const Core::Vector3& a, const Core::Vector3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

Core::Vector3 Normalised(const Core::Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

// p (w = 1) through a stored (transposed) matrix, as mul(float4(p, 1), M) reads it.
Core::Vector3 TransformPoint(const float m[16], float x, float y, float z)
{
    // Stored element (row c, column r) is engine element (r, c).
    Core::Vector3 out;
    for (int c = 0; c < 3; ++c)
        out[c] = x * m[c * 4 + 0] + y * m[c * 4 + 1] + z * m[c * 4 + 2] + m[c * 4 + 3];
    return out;
}

} // namespace DeferredLightingModelMath

Core::Vector3 DeferredSpecularF0(const Core::Vector3& albedo, float metallicness, float specularity)
{
    const float dielectric = 0.08f * specularity;
    Core::Vector3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = dielectric + (albedo[i] - dielectric) * metallicness;
    return out;
}

Core::Vector3 DeferredFresnelSchlick(const Core::Vector3& f0, float cosTheta)
{
    const float f = std::pow(DeferredLightingModelMath::Saturate(1.0f - cosTheta), 5.0f);
    Core::Vector3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = f0[i] + (1.0f - f0[i]) * f;
    return out;
}

float DeferredGGXAlpha(float roughness)
{
    return std::max(roughness * roughness, DeferredLightingModelMath::kMinAlpha);
}

float DeferredGGXDistribution(float NdotH, float alpha)
{
    const float a2 = alpha * alpha;
    const float d = NdotH * NdotH * (a2 - 1.0f) + 1.0f;
    return a2 / (DeferredLightingModelMath::kPi * d * d);
}

float DeferredSmithVisibility(float NdotL, float NdotV, float alpha)
{
    const float a2 = alpha * alpha;
    const float v = NdotL * std::sqrt(NdotV * NdotV * (1.0f - a2) + a2);
    const float l = NdotV * std::sqrt(NdotL * NdotL * (1.0f - a2) + a2);
    return 0.5f / std::max(v + l, 1e-7f);
}

Core::Vector3 DeferredEvaluateBRDF(const DeferredShadingInput& s, const Core::Vector3& l, const Core::Vector3& colour,
                                   uint32_t flags, float specularScale)
{
    using DeferredLightingModelMath::Normalised;
    using DeferredLightingModelMath::Saturate;
    const float NdotL = Core::Dot(s.m_normal, l);
    if (NdotL <= 0.0f)
        return {0.0f, 0.0f, 0.0f};
    Core::Vector3 result{0.0f, 0.0f, 0.0f};
    if ((flags & kLightFlagNoDiffuse) == 0)
        result = result + s.m_albedo * (1.0f - s.m_metallicness);
    if ((flags & kLightFlagNoSpecular) == 0 && specularScale > 0.0f) {
        const float NdotV = std::max(Core::Dot(s.m_normal, s.m_view), 1e-4f);
        const Core::Vector3 h = Normalised(l + s.m_view);
        const float alpha = DeferredGGXAlpha(s.m_roughness);
        const Core::Vector3 f = DeferredFresnelSchlick(DeferredSpecularF0(s.m_albedo, s.m_metallicness, s.m_specularity),
                                                       Saturate(Core::Dot(s.m_view, h)));
        const float d = DeferredGGXDistribution(Saturate(Core::Dot(s.m_normal, h)), alpha);
        result = result + f * (DeferredLightingModelMath::kPi * d * DeferredSmithVisibility(NdotL, NdotV, alpha) * specularScale);
    }
    return DeferredLightingModelMath::Mul(colour, result) * NdotL;
}

float DeferredLightDistanceAttenuation(uint32_t flags, float inner, float outer, float falloff, float distance)
{
    if ((flags & kLightFlagInverseSquareAttenuation) != 0)
        return 1.0f / std::max(distance * distance, 1e-6f);
    if (distance <= inner)
        return 1.0f;
    if (distance >= outer)
        return 0.0f;
    const float t = (outer - distance) / std::max(outer - inner, 1e-6f);
    return std::pow(t, std::max(falloff, 0.0f));
}

float DeferredSpotCone(float cosAngle, float cosInner, float cosOuter, float penumbraPower)
{
    const float t = DeferredLightingModelMath::Saturate((cosAngle - cosOuter) / std::max(cosInner - cosOuter, 1e-6f));
    return penumbraPower > 0.0f ? std::pow(t, penumbraPower) : t;
}

Core::Vector3 DeferredEvaluatePunctualLight(const DeferredLight& light, const DeferredShadingInput& s,
                                            const Core::Vector3& position, float specularScale)
{
    const Core::Vector3 direction{light.m_direction[0], light.m_direction[1], light.m_direction[2]};
    Core::Vector3 l;
    float attenuation = 1.0f;
    if (light.m_lightType == kLightTypeDirectional) {
        l = -direction;
    } else {
        const Core::Vector3 toLight = Core::Vector3{light.m_position[0], light.m_position[1], light.m_position[2]} - position;
        const float distance = toLight.Length();
        l = toLight * (1.0f / std::max(distance, 1e-6f));
        attenuation = DeferredLightDistanceAttenuation(light.m_flags, light.m_attenuationInner, light.m_attenuationOuter,
                                                       light.m_falloffPower, distance);
        if (light.m_lightType == kLightTypeSpot && (light.m_flags & kLightFlagDisableConeAttenuation) == 0)
            attenuation *= DeferredSpotCone(Core::Dot(-l, direction), light.m_coneAngleCosInner,
                                            light.m_coneAngleCosOuter, light.m_penumbraFalloffPower);
    }
    if (attenuation <= 0.0f)
        return {0.0f, 0.0f, 0.0f};
    const Core::Vector3 colour{light.m_colour[0] * attenuation, light.m_colour[1] * attenuation,
                               light.m_colour[2] * attenuation};
    return DeferredEvaluateBRDF(s, l, colour, light.m_flags, specularScale);
}

float DeferredTileShadow(uint32_t shadowTexel, uint32_t channel, const DeferredLight& light)
{
    if (light.m_shadowAmount <= 0.0f)
        return 1.0f;
    const float s = static_cast<float>((shadowTexel >> (8 * std::min(channel, 3u))) & 0xFFu) / 255.0f;
    return (light.m_flags & kLightFlagInvertShadows) != 0 ? 1.0f - s : s;
}

void DeferredAreaLightCorners(const DeferredLight& light, Core::Vector3 corners[4])
{
    const float hx = 0.5f * light.m_areaLightScale[0];
    const float hy = 0.5f * light.m_areaLightScale[1];
    const float xs[4] = {-hx, hx, hx, -hx};
    const float ys[4] = {-hy, -hy, hy, hy};
    for (int i = 0; i < 4; ++i)
        corners[i] = DeferredLightingModelMath::TransformPoint(light.m_worldTransform, xs[i], ys[i], 0.0f);
}

bool DeferredAreaLightFacesPoint(const DeferredLight& light, const Core::Vector3& position)
{
    if ((light.m_flags & kLightFlagAreaLightSingleSided) == 0)
        return true;
    const Core::Vector3 centre = DeferredLightingModelMath::TransformPoint(light.m_worldTransform, 0.0f, 0.0f, 0.0f);
    const Core::Vector3 direction{light.m_direction[0], light.m_direction[1], light.m_direction[2]};
    return Core::Dot(position - centre, direction) > 0.0f;
}

Core::Vector3 DeferredRimLight(const Core::Vector3& rimColour, float intensity, float falloff,
                               const Core::Vector3& normal, const Core::Vector3& view)
{
    const float f = DeferredLightingModelMath::Saturate(1.0f - Core::Dot(normal, view));
    return rimColour * (intensity * std::pow(f, std::max(falloff, 0.0f)));
}

} // namespace Orvane::Fwd
