#pragma once
// The program's mirror of the lighting model of the deferred lighting kernels (the
// "Deferred lighting model" section of the shared shader header); both must change
// together. Light colours are the light reaching a surface that faces the light:
//   out = colour x N.L x (albedo (1 - metallicness) + pi D V F x specular scale)
// with D the GGX distribution of alpha = roughness^2, V the height-correlated Smith
// visibility and F Schlick's Fresnel of F0 = lerp(0.08 specularity, albedo, metallicness).

#include "Core/Math/Vector.h"

#include <cstdint>

namespace Orvane::Fwd {

struct DeferredLight;

// The surface values the model reads from the G-buffer (DeferredShadingInput).
struct DeferredShadingInput {
    Core::Vector3 m_albedo{0.0f, 0.0f, 0.0f};
    float m_metallicness = 0.0f;
    float m_roughness = 0.0f;
    float m_specularity = 0.0f;
    Core::Vector3 m_normal{0.0f, 0.0f, 1.0f}; // unit
    Core::Vector3 m_view{0.0f, 0.0f, 1.0f};   // unit, surface to eye
};

Core::Vector3 DeferredSpecularF0(const Core::Vector3& albedo, float metallicness, float specularity);
Core::Vector3 DeferredFresnelSchlick(const Core::Vector3& f0, float cosTheta);
float DeferredGGXAlpha(float roughness);
float DeferredGGXDistribution(float NdotH, float alpha);
float DeferredSmithVisibility(float NdotL, float NdotV, float alpha);

// The light reflected towards the eye from light of `colour` arriving along unit direction
// l (surface to light); LIGHTFLAGS_NODIFFUSE / LIGHTFLAGS_NOSPECULAR drop a term.
Core::Vector3 DeferredEvaluateBRDF(const DeferredShadingInput& s, const Core::Vector3& l, const Core::Vector3& colour,
                                   uint32_t flags, float specularScale);

// 1 / d^2 for inverse-square lights, else the window between inner and outer distance raised
// to the falloff power.
float DeferredLightDistanceAttenuation(uint32_t flags, float inner, float outer, float falloff, float distance);
// The spot cone, linear in the cosine between the two cone cosines, shaped by the penumbra
// power (1 when not positive).
float DeferredSpotCone(float cosAngle, float cosInner, float cosOuter, float penumbraPower);

// A directional, point or spot light at a surface point.
Core::Vector3 DeferredEvaluatePunctualLight(const DeferredLight& light, const DeferredShadingInput& s,
                                            const Core::Vector3& position, float specularScale);

// The shadow of a light from its byte of a tile shadow texel (four bytes, red first).
float DeferredTileShadow(uint32_t shadowTexel, uint32_t channel, const DeferredLight& light);

// The world corners of an area light (the rectangle -0.5..0.5 of its local x and y scaled by
// the area scale, through its world matrix) and whether a point sees its emitting side.
void DeferredAreaLightCorners(const DeferredLight& light, Core::Vector3 corners[4]);
bool DeferredAreaLightFacesPoint(const DeferredLight& light, const Core::Vector3& position);

// rim colour x intensity x (1 - N.V)^falloff.
Core::Vector3 DeferredRimLight(const Core::Vector3& rimColour, float intensity, float falloff,
                               const Core::Vector3& normal, const Core::Vector3& view);

} // namespace Orvane::Fwd
