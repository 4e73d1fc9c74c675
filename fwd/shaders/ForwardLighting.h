// Built-in header: forward lighting from the forward-lighting constant buffer.
// Including it declares the buffer ("ForwardRenderLightBuffer") whose ForwardLights the
// functions read. Directions are the directions the light travels; colours carry their
// intensity in rgb.
#ifndef FORWARDLIGHTING_H
#define FORWARDLIGHTING_H

#include "ShaderSharedStructures.h"

cbuffer ForwardRenderLightBuffer
{
    ForwardLightingConstantBufferStruct ForwardLights;
};

struct ForwardSurface
{
    float3 m_position;   // world space
    float3 m_normal;     // world space, unit length
    float3 m_viewVector; // from the surface to the eye, unit length
    float3 m_albedo;
    float3 m_specular;   // specular colour times specularity
    float m_roughness;
    uint m_objectIndex;
};

// Smooth distance falloff: 1 inside the inner radius, 0 past the outer one.
float ForwardDistanceAttenuation(float distance, float inner, float outer, float power)
{
    float range = max(outer - inner, 1e-5);
    float t = saturate((distance - inner) / range);
    return pow(1.0 - t, max(power, 1e-3));
}

// Blinn-Phong highlight whose exponent follows the roughness.
float ForwardSpecularTerm(float3 normal, float3 toLight, float3 viewVector, float roughness)
{
    float3 halfVector = normalize(toLight + viewVector);
    float exponent = exp2(10.0 * (1.0 - saturate(roughness)) + 1.0);
    return pow(saturate(dot(normal, halfVector)), exponent) * (exponent + 8.0) / 25.13274;
}

// Diffuse and specular light of one light arriving from direction toLight.
void ForwardAccumulate(ForwardSurface s, float3 toLight, float3 colour, uint flags, inout float3 diffuse,
                       inout float3 specular)
{
    float ndotl = saturate(dot(s.m_normal, toLight));
    if ((flags & LIGHTFLAGS_NODIFFUSE) == 0)
        diffuse += colour * ndotl;
    if ((flags & LIGHTFLAGS_NOSPECULAR) == 0 && ndotl > 0.0)
        specular += colour * ndotl * ForwardSpecularTerm(s.m_normal, toLight, s.m_viewVector, s.m_roughness);
}

// Spot cone falloff between the inner and outer angles (radians, full cone).
float ForwardSpotCone(float3 spotDirection, float3 toSurface, float inner, float outer, float power)
{
    float cosAngle = dot(normalize(spotDirection), toSurface);
    float cosInner = cos(inner * 0.5);
    float cosOuter = cos(outer * 0.5);
    float t = saturate((cosAngle - cosOuter) / max(cosInner - cosOuter, 1e-5));
    return pow(t, max(power, 1e-3));
}

// The lit colour of a surface: ambient and every light of the buffer that affects the
// object. Area lights light every facing alike, falling off with distance, until their own
// model arrives.
float3 ForwardLightSurface(ForwardSurface s)
{
    float3 diffuse = ForwardLights.m_ambientColour.rgb;
    float3 specular = float3(0, 0, 0);
    uint i;
    for (i = 0; i < min(ForwardLights.m_numAmbientLights, MAX_FORWARD_AMBIENT_LIGHTS); ++i)
        if (LightAffectsObject(ForwardLights.m_ambientLights[i].m_affectedObjectsMask, s.m_objectIndex))
            diffuse += ForwardLights.m_ambientLights[i].m_colour.rgb;
    for (i = 0; i < min(ForwardLights.m_numDirectionalLights, MAX_FORWARD_DIRECTIONAL_LIGHTS); ++i) {
        ForwardDirectionalLight l = ForwardLights.m_directionalLights[i];
        if (LightAffectsObject(l.m_affectedObjectsMask, s.m_objectIndex))
            ForwardAccumulate(s, -normalize(l.m_direction), l.m_colour.rgb, 0, diffuse, specular);
    }
    for (i = 0; i < min(ForwardLights.m_numPointLights, MAX_FORWARD_POINT_LIGHTS); ++i) {
        ForwardPointLight l = ForwardLights.m_pointLights[i];
        if (!LightAffectsObject(l.m_affectedObjectsMask, s.m_objectIndex))
            continue;
        float3 toLight = l.m_position - s.m_position;
        float distance = length(toLight);
        float attenuation = (l.m_flags & LIGHTFLAGS_INVRSQRDATTENUATION) != 0
            ? 1.0 / max(distance * distance, 1e-4)
            : ForwardDistanceAttenuation(distance, l.m_attenuationInner, l.m_attenuationOuter, l.m_falloffPower);
        ForwardAccumulate(s, toLight / max(distance, 1e-5), l.m_colour.rgb * attenuation, l.m_flags, diffuse, specular);
    }
    for (i = 0; i < min(ForwardLights.m_numSpotLights, MAX_FORWARD_SPOT_LIGHTS); ++i) {
        ForwardSpotLight l = ForwardLights.m_spotLights[i];
        if (!LightAffectsObject(l.m_affectedObjectsMask, s.m_objectIndex))
            continue;
        float3 toLight = l.m_position - s.m_position;
        float distance = length(toLight);
        float3 direction = toLight / max(distance, 1e-5);
        float attenuation =
            ForwardDistanceAttenuation(distance, l.m_attenuationInner, l.m_attenuationOuter, l.m_falloffPower) *
            ForwardSpotCone(l.m_direction, -direction, l.m_spotAngleInner, l.m_spotAngleOuter, l.m_penumbraPower);
        ForwardAccumulate(s, direction, l.m_colour.rgb * attenuation, l.m_flags, diffuse, specular);
    }
    for (i = 0; i < min(ForwardLights.m_numAreaLights, MAX_FORWARD_AREA_LIGHTS); ++i) {
        ForwardAreaLight l = ForwardLights.m_areaLights[i];
        if (!LightAffectsObject(l.m_affectedObjectsMask, s.m_objectIndex))
            continue;
        // Distance in the light's own space; the light reaches every facing equally.
        float distance = length(mul(float4(s.m_position, 1.0), l.m_worldToLocal).xyz);
        if ((l.m_flags & LIGHTFLAGS_NODIFFUSE) == 0)
            diffuse += l.m_colour.rgb * ForwardDistanceAttenuation(distance, l.m_attenuationInner,
                                                                   l.m_attenuationOuter, l.m_falloffPower);
    }
    return s.m_albedo * diffuse + s.m_specular * specular;
}

#endif // FORWARDLIGHTING_H
