// GPU records shared between the program and the effects. The program's C++ mirror of every
// structure and constant here is fwd/ShaderSharedStructures.h; both must change together.
//
// Structured-buffer element types use only layouts in which the HLSL packing equals std430:
// scalars and 4-byte arrays, float4 only at multiples of 16, a float3 only at a multiple of 16
// and followed by a scalar, no float3 arrays.
#ifndef SHADER_SHARED_STRUCTURES_H
#define SHADER_SHARED_STRUCTURES_H

// ---- Materials ---------------------------------------------------------------------------

#define MATERIAL_FLAG_LIT 0x1
#define MATERIAL_FLAG_SUBSURFACE_SCATTER 0x2
#define MATERIAL_FLAG_REFLECTIONS 0x4
#define MATERIAL_FLAG_REFRACTIONS 0x8
#define MATERIAL_FLAG_ENVMAPS 0x10
#define MATERIAL_FLAG_RIMLIGHTING 0x20
#define MATERIAL_FLAG_USEDIFFUSEMAPASAO 0x40
#define MATERIAL_FLAG_RIMLIGHTING_USE_MATERIAL_COLOUR 0x80
#define MATERIAL_FLAG_SHADOWCATCHER 0x100
#define MATERIAL_FLAG_ALPHATOCOVERAGE 0x200
#define MATERIAL_FLAG_USEGLOBALRAYDEPTHS 0x400
#define MATERIAL_FLAG_REFLECTIONS_RAYTRACED 0x800
#define MATERIAL_FLAG_REFLECTIONS_VOXELCONE 0x1000
#define MATERIAL_FLAG_REFLECTIONS_SSR 0x2000
#define MATERIAL_FLAG_REFLECTIONS_PROBES 0x4000
#define MATERIAL_FLAG_TRANSPARENT 0x8000
#define MATERIAL_FLAG_USE_ALBEDO_AS_SPECULAR_COLOUR 0x10000
#define MATERIAL_FLAG_SINGLESIDED_EMISSIVE 0x20000

// The three ray-depth limits in the top bits of m_flag.
#define MATERIAL_RAYDEPTH0_SHIFT 28
#define MATERIAL_RAYDEPTH0_MASK 0xF
#define MATERIAL_RAYDEPTH1_SHIFT 23
#define MATERIAL_RAYDEPTH1_MASK 0x1F
#define MATERIAL_RAYDEPTH2_SHIFT 18
#define MATERIAL_RAYDEPTH2_MASK 0x1F

// Added to m_cullMode by the record's last switch.
#define MATERIAL_CULLMODE_EXTRA_FLAG 0x40000

#define MAX_MATERIAL_PROPERTIES 128

// One element of the material-parameters buffer, 132 bytes. Colours are four floats rather
// than float4 so that the element stride stays 132 (a float4 would align it to 144).
struct MaterialProperties
{
    float m_colour[4];
    float m_specularColour[4];
    float m_rimColour[4];
    float m_absorptionColour[4];
    float m_metallicness;
    float m_roughness;
    float m_specularity;
    float m_specularAnisotropy;
    float m_luminosity;
    float m_glowiness;
    float m_density;
    float m_rimLightingIntensity;
    float m_rimLightingFalloff;
    uint m_textureIndex;
    uint m_flag;
    float m_bakedDiffuseIntensity;
    float m_refractionIOR;
    float m_refractionAmount;
    uint m_cullMode;
    float m_transparentDiffuse;
    float m_fresnelDiffuseAmount;
};

float4 MaterialFloat4(float v[4])
{
    return float4(v[0], v[1], v[2], v[3]);
}

float4 GetMaterialColour(MaterialProperties m) { return MaterialFloat4(m.m_colour); }
float4 GetMaterialSpecularColour(MaterialProperties m) { return MaterialFloat4(m.m_specularColour); }
float4 GetMaterialRimColour(MaterialProperties m) { return MaterialFloat4(m.m_rimColour); }
float4 GetMaterialAbsorptionColour(MaterialProperties m) { return MaterialFloat4(m.m_absorptionColour); }

bool MaterialHasFlag(MaterialProperties m, uint flag)
{
    return (m.m_flag & flag) != 0;
}

uint3 GetMaterialRayDepths(MaterialProperties m)
{
    return uint3((m.m_flag >> MATERIAL_RAYDEPTH0_SHIFT) & MATERIAL_RAYDEPTH0_MASK,
                 (m.m_flag >> MATERIAL_RAYDEPTH1_SHIFT) & MATERIAL_RAYDEPTH1_MASK,
                 (m.m_flag >> MATERIAL_RAYDEPTH2_SHIFT) & MATERIAL_RAYDEPTH2_MASK);
}

// ---- Forward lighting --------------------------------------------------------------------

#define LIGHTFLAGS_APPLYBAKEDSHADOWS 0x1
#define LIGHTFLAGS_INVRSQRDATTENUATION 0x2
#define LIGHTFLAGS_PBL 0x4
#define LIGHTFLAGS_VARYINGPENUMBRA 0x8
#define LIGHTFLAGS_ATTENUATIONTURBULENCE 0x10
#define LIGHTFLAGS_IESPROFILE 0x20
#define LIGHTFLAGS_DISABLE_CONE_ATTENUATION 0x40
#define LIGHTFLAGS_INVERT_SHADOWS 0x80
#define LIGHTFLAGS_AREALIGHT_SINGLESIDED 0x100
#define LIGHTFLAGS_SHADOWVOLUME 0x200
#define LIGHTFLAGS_NODIFFUSE 0x400
#define LIGHTFLAGS_NOSPECULAR 0x800
// Bits 16..31 of a deferred light's flags: the byte of the packed tile shadow buffer that
// holds its shadow.
#define LIGHTFLAGS_SHADOWCHANNEL_SHIFT 16

#define MAX_FORWARD_DIRECTIONAL_LIGHTS 4
#define MAX_FORWARD_POINT_LIGHTS 16
#define MAX_FORWARD_SPOT_LIGHTS 16
#define MAX_FORWARD_AREA_LIGHTS 16
#define MAX_FORWARD_AMBIENT_LIGHTS 8
#define MAX_FORWARD_ENVMAPS 4

// No spot shadow-map slice.
#define FORWARD_NO_SHADOWMAP 0xFFFFFFFF

struct ForwardDirectionalLight // 48 bytes
{
    float4 m_colour;
    float3 m_direction;
    float m_pad0;
    uint4 m_affectedObjectsMask;
};

struct ForwardPointLight // 64 bytes
{
    float4 m_colour;
    float3 m_position;
    float m_attenuationInner;
    float m_attenuationOuter;
    float m_falloffPower;
    uint m_flags;
    float m_pad0;
    uint4 m_affectedObjectsMask;
};

struct ForwardSpotLight // 160 bytes
{
    float4x4 m_shadowMapTransform;
    float4 m_colour;
    float3 m_position;
    float m_attenuationInner;
    float3 m_direction;
    float m_attenuationOuter;
    float m_spotAngleInner;
    float m_spotAngleOuter;
    uint m_shadowMapIndex;
    float m_shadowMapFarPlane;
    float m_falloffPower;
    float m_penumbraPower;
    uint m_flags;
    float m_pad0;
    uint4 m_affectedObjectsMask;
};

struct ForwardAreaLight // 128 bytes
{
    float4x4 m_worldToLocal;
    float4 m_colour;
    float2 m_areaLightScale;
    float m_attenuationInner;
    float m_attenuationOuter;
    float m_falloffPower;
    uint m_flags;
    float m_pad0;
    float m_pad1;
    uint4 m_affectedObjectsMask;
};

struct ForwardAmbientLight // 32 bytes
{
    float4 m_colour;
    uint4 m_affectedObjectsMask;
};

struct ForwardEnvmap // 80 bytes
{
    float4x4 m_world;
    float m_brightness;
    uint m_cubemapIndex;
    uint m_mode;
    float m_pad0;
};

// The forward-lighting constant buffer ("ForwardRenderLightBuffer"), 6,448 bytes.
struct ForwardLightingConstantBufferStruct
{
    ForwardDirectionalLight m_directionalLights[MAX_FORWARD_DIRECTIONAL_LIGHTS]; // 0
    ForwardPointLight m_pointLights[MAX_FORWARD_POINT_LIGHTS];                   // 192
    ForwardSpotLight m_spotLights[MAX_FORWARD_SPOT_LIGHTS];                      // 1216
    ForwardAreaLight m_areaLights[MAX_FORWARD_AREA_LIGHTS];                      // 3776
    ForwardAmbientLight m_ambientLights[MAX_FORWARD_AMBIENT_LIGHTS];             // 5824
    ForwardEnvmap m_envmaps[MAX_FORWARD_ENVMAPS];                                // 6080
    float4 m_ambientColour;                                                      // 6400
    uint m_numDirectionalLights;                                                 // 6416
    uint m_numPointLights;
    uint m_numSpotLights;
    uint m_numAreaLights;
    uint m_numAmbientLights;
    uint m_numEnvmaps;
    uint m_pad0;
    uint m_pad1;
};

// True when bit objectIndex (below 128) of a light's object mask is set.
bool LightAffectsObject(uint4 mask, uint objectIndex)
{
    uint word = objectIndex >> 5;
    uint bit = 1u << (objectIndex & 31u);
    uint value = word == 0 ? mask.x : (word == 1 ? mask.y : (word == 2 ? mask.z : mask.w));
    return objectIndex < 128 && (value & bit) != 0;
}

// ---- Deferred lighting -------------------------------------------------------------------

#define LIGHT_TYPE_DIRECTIONAL 0
#define LIGHT_TYPE_POINT 1
#define LIGHT_TYPE_SPOT 2
#define LIGHT_TYPE_AREA 3
#define LIGHT_TYPE_OMNIAMBIENT 4
#define LIGHT_TYPE_ENVMAPLIGHT 5
#define LIGHT_TYPE_HEMISPHERELIGHT 6
#define LIGHT_TYPE_MULTIPOINT 7
#define LIGHT_TYPE_MESHAREA 8
#define LIGHT_TYPE_SKY 9
#define LIGHT_TYPE_SHADOWVOLUME 10

#define TILE_SIZE 8
#define INITIAL_TILE_ZMAX 10000.0
#define DEFERRED_CS_WAVEFRONT_SIZE 256
#define TILE_FLAGS_HASMSAA 0x100
// float4 entries of the "PoissonSamplesBuffer" constant buffer.
#define NUM_DISC_SAMPLES 256
// Records of each deferred light buffer and of DirectionalLightBuffer.
#define MAX_DEFERRED_LIGHTS 128
// Records of DEFERREDLIGHTBATCH.
#define DEFERRED_LIGHT_BATCH_SIZE 4

// One light of the deferred passes, 512 bytes. The program stores every matrix transposed,
// so these column-major matrices read back as the engine's row-vector matrices: mul(v, M).
struct DeferredLight
{
    float4x4 m_worldTransform;          // 0; the inverse world matrix for shadow volumes
    float4x4 m_shadowTransform;         // 64
    float4x4 m_viewToLocalTransform;    // 128
    float4x4 m_viewTransform;           // 192
    float4x4 m_viewProjectionTransform; // 256
    float4 m_colour;                    // 320
    float4 m_shadowColour;              // 336
    float4 m_ambientColour;             // 352
    float3 m_position;                  // 368
    float m_attenuationInner;           // 380
    float3 m_direction;                 // 384, unit length (or zero)
    float m_attenuationOuter;           // 396
    float m_coneAngleCosInner;          // 400, spot lights only
    float m_coneAngleCosOuter;          // 404, spot lights only
    float m_shadowAmount;               // 408
    float m_shadowBluriness;            // 412
    uint m_lightType;                   // 416
    float m_tanConeAngle;               // 420
    float m_scatterAmount;              // 424
    uint m_flags;                       // 428, LIGHTFLAGS_*; shadow channel in bits 16..31
    float3 m_areaLightScale;            // 432
    float m_falloffPower;               // 444
    float m_penumbraFalloffPower;       // 448
    float m_invProjXY;                  // 452
    float m_pad0;                       // 456
    float m_pad1;                       // 460
    uint4 m_affectedObjectsMask;        // 464
    uint4 m_bakedObjectIdsMask;         // 480
    float4 m_backProjectProperties;     // 496: f / (f - n), -n f / (f - n), n, f
};

// One unshadowed directional light, 96 bytes.
struct DirectionalLight
{
    float4 m_colour;             // 0
    float4 m_shadowColour;       // 16
    float3 m_direction;          // 32
    float m_shadowFadeAmount;    // 44
    uint m_flags;                // 48, LIGHTFLAGS_NOSPECULAR, LIGHTFLAGS_NODIFFUSE
    uint m_pad0;
    uint m_pad1;
    uint m_pad2;
    uint4 m_affectedObjectsMask; // 64
    uint4 m_bakedObjectIdsMask;  // 80
};

// The layout of the constant buffer "DirectionalLightBuffer", 12,304 bytes:
//   cbuffer DirectionalLightBuffer { DirectionalLightBufferStruct DirectionalLights; }
struct DirectionalLightBufferStruct
{
    DirectionalLight m_directionalLights[MAX_DEFERRED_LIGHTS]; // 0
    uint m_numDirectionalLights;                               // 12288
    uint m_pad0;
    uint m_pad1;
    uint m_pad2;
};

// One 8 x 8-pixel tile of a layer's tile list, 56 bytes. Only scalar members: a float3 at
// offset 12 has no std430 equivalent.
struct DeferredTileInfo
{
    float m_worldMinPos[3];      // 0
    float m_worldMaxPos[3];      // 12
    float m_minDepth;            // 24
    float m_maxDepth;            // 28
    uint m_tilePixelPosition[2]; // 32
    uint m_samplesOffset;        // 40
    uint m_samplesCount;         // 44
    uint m_materialFlags;        // 48, TILE_FLAGS_HASMSAA for tiles with edge pixels
    uint m_pad;                  // 52
};

float3 GetTileWorldMinPos(DeferredTileInfo t) { return float3(t.m_worldMinPos[0], t.m_worldMinPos[1], t.m_worldMinPos[2]); }
float3 GetTileWorldMaxPos(DeferredTileInfo t) { return float3(t.m_worldMaxPos[0], t.m_worldMaxPos[1], t.m_worldMaxPos[2]); }
uint2 GetTilePixelPosition(DeferredTileInfo t) { return uint2(t.m_tilePixelPosition[0], t.m_tilePixelPosition[1]); }

// The result of one traced ray, 16 bytes.
struct RayResult
{
    uint m_instanceIndex;
    uint m_triangleIndex;
    uint m_barycentrics; // two 16-bit unorm barycentrics (u low, v high)
    float m_hitDistance;
};

// One traced ray of the ray generators, 80 bytes: the tracer reads origin, direction and
// range; the evaluation kernels read the contribution and the lighting element it adds to.
struct ShadowRay
{
    float3 m_origin;
    float m_minDistance;
    float3 m_direction;
    float m_maxDistance;
    float4 m_colour;    // light carried when the ray is not blocked (a: weight)
    uint m_element;     // the lighting-buffer element the ray lights
    uint m_sampleIndex; // the pixel or ray-hit sample it started from
    uint m_flags;       // SHADOWRAY_FLAG_*
    uint m_pad0;
    float4 m_pad1;
};
#define SHADOWRAY_FLAG_SPECULAR 1u
#define SHADOWRAY_FLAG_AO 2u

// A ray result whose instance index is RAYRESULT_MISS hit nothing.
#define RAYRESULT_MISS 0xFFFFFFFFu

// A surface sample of ray-hit lighting (kind 0, kind 1 being PBGIPoint), 96 bytes. Colours are RGBA16 (red | blue
// << 16, green | alpha << 16) and the face normal packs three 10-bit channels of
// n x 0.5 + 0.5 (x bits 0-9, y 10-19, z 20-29).
struct DeferredGBufferSample
{
    float3 m_worldPosition;      // 0
    uint m_materialIndex;        // 12
    float3 m_worldNormal;        // 16
    uint m_objectId;             // 28
    uint2 m_diffuseColour;       // 32
    uint2 m_specularColour;      // 40, rgb specular colour, a specularity
    float m_roughness;           // 48
    float m_metallicness;        // 52
    float m_emissiveness;        // 56
    uint m_pad0;                 // 60
    float3 m_viewDirection;      // 64, unit, from the surface towards the viewer
    uint m_faceNormal;           // 76
    uint2 m_bakedLightingColour; // 80
    uint m_originalIndex;        // 88
    uint m_pad1;                 // 92
};

float4 UnpackRGBA16(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFFu), f16tof32(w.y & 0xFFFFu), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

float3 Unpack10BitUnorm3(uint w)
{
    return float3(w & 1023u, (w >> 10) & 1023u, (w >> 20) & 1023u) / 1023.0;
}


// ---- Deferred lighting model -------------------------------------------------------------
// The lighting every deferred kernel applies; the program's C++ mirror is
// fwd/DeferredLightingModel.h, and the two must change together.
//   diffuse   Lambert: albedo x (1 - metallicness)
//   specular  GGX with alpha = roughness^2, height-correlated Smith visibility and Schlick's
//             Fresnel from F0 = lerp(0.08 x specularity, albedo, metallicness), times the
//             layer's specular scale
// Light colours are the light reaching a surface that faces the light: a white Lambert
// surface facing a directional light of colour c reflects c, so the specular lobe is scaled
// by pi against the usual 1 / pi of the Lambert term.

#define DEFERRED_PI 3.14159265
// Smallest GGX alpha, so that roughness 0 keeps a finite highlight.
#define DEFERRED_MIN_ALPHA 0.002

// A light tile job, 16 bytes: appended by the tile-culling kernels (one per listed tile that
// a light or batch reaches), read by the lighting kernels (one thread group per job).
struct LightTileJob
{
    uint m_tileIndex;     // the tile's index in the layer's tile list
    uint m_lightMask;     // bit j: light j of the batch reaches the tile (1 for single lights)
    uint m_pixelPosition; // the tile's first pixel, x | y << 16
    uint m_pad;           // 0
};

// Indirect dispatches of more than DISPATCH_FOLD_LIMIT groups are folded into
// (L, ceil(g / L), 1) with L the fold width (DISPATCH_FOLD_LIMIT unless lowered by the
// dispatching code, which then sets "DISPATCHFOLDWIDTH"); kernels take the linear group index
// and return at or past the real count.
#define DISPATCH_FOLD_LIMIT 65535

uint FoldedGroupIndex(uint3 group, uint foldWidth)
{
    return group.y * max(foldWidth, 1u) + group.x;
}

// The surface values the lighting model reads from the G-buffer.
struct DeferredShadingInput
{
    float3 m_albedo;
    float m_metallicness;
    float m_roughness;
    float m_specularity;
    float3 m_normal; // unit
    float3 m_view;   // unit, from the surface towards the eye
};

float3 DeferredSpecularF0(float3 albedo, float metallicness, float specularity)
{
    return lerp((0.08 * specularity).xxx, albedo, metallicness);
}

float3 DeferredFresnelSchlick(float3 f0, float cosTheta)
{
    float f = pow(saturate(1.0 - cosTheta), 5.0);
    return f0 + (1.0 - f0) * f;
}

float DeferredGGXAlpha(float roughness)
{
    return max(roughness * roughness, DEFERRED_MIN_ALPHA);
}

float DeferredGGXDistribution(float NdotH, float alpha)
{
    float a2 = alpha * alpha;
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (DEFERRED_PI * d * d);
}

// Height-correlated Smith masking-shadowing over 4 (N.L) (N.V).
float DeferredSmithVisibility(float NdotL, float NdotV, float alpha)
{
    float a2 = alpha * alpha;
    float v = NdotL * sqrt(NdotV * NdotV * (1.0 - a2) + a2);
    float l = NdotV * sqrt(NdotL * NdotL * (1.0 - a2) + a2);
    return 0.5 / max(v + l, 1e-7);
}

// The light reflected towards the eye from light of `colour` arriving along unit direction l
// (surface to light); flags LIGHTFLAGS_NODIFFUSE and LIGHTFLAGS_NOSPECULAR drop a term.
float3 DeferredEvaluateBRDF(DeferredShadingInput s, float3 l, float3 colour, uint flags, float specularScale)
{
    float NdotL = dot(s.m_normal, l);
    if (NdotL <= 0.0)
        return float3(0.0, 0.0, 0.0);
    float3 result = float3(0.0, 0.0, 0.0);
    if ((flags & LIGHTFLAGS_NODIFFUSE) == 0)
        result += s.m_albedo * (1.0 - s.m_metallicness);
    if ((flags & LIGHTFLAGS_NOSPECULAR) == 0 && specularScale > 0.0) {
        float NdotV = max(dot(s.m_normal, s.m_view), 1e-4);
        float3 h = normalize(l + s.m_view);
        float alpha = DeferredGGXAlpha(s.m_roughness);
        float3 f = DeferredFresnelSchlick(DeferredSpecularF0(s.m_albedo, s.m_metallicness, s.m_specularity),
                                          saturate(dot(s.m_view, h)));
        float d = DeferredGGXDistribution(saturate(dot(s.m_normal, h)), alpha);
        result += DEFERRED_PI * d * DeferredSmithVisibility(NdotL, NdotV, alpha) * f * specularScale;
    }
    return colour * NdotL * result;
}

// Distance attenuation: 1 / d^2 for inverse-square lights, else 1 up to the inner distance,
// 0 from the outer distance, and ((outer - d) / (outer - inner))^falloff between.
float DeferredLightDistanceAttenuation(uint flags, float inner, float outer, float falloff, float distance)
{
    if ((flags & LIGHTFLAGS_INVRSQRDATTENUATION) != 0)
        return 1.0 / max(distance * distance, 1e-6);
    if (distance <= inner)
        return 1.0;
    if (distance >= outer)
        return 0.0;
    float t = (outer - distance) / max(outer - inner, 1e-6);
    return pow(t, max(falloff, 0.0));
}

// The spot cone for the cosine between the spot direction and the light-to-surface
// direction: 1 inside the inner cosine, 0 outside the outer one, linear in the cosine
// between, shaped by the penumbra falloff power (taken as 1 when not positive).
float DeferredSpotCone(float cosAngle, float cosInner, float cosOuter, float penumbraPower)
{
    float t = saturate((cosAngle - cosOuter) / max(cosInner - cosOuter, 1e-6));
    return penumbraPower > 0.0 ? pow(t, penumbraPower) : t;
}

// Shadow of a light from a texel of the tile shadow buffer (four unsigned bytes as 0..1)
// and its byte index; lights that cast no shadow take none.
float DeferredTileShadow(float4 shadowTexel, uint channel, DeferredLight light)
{
    if (light.m_shadowAmount <= 0.0)
        return 1.0;
    float s = channel == 0 ? shadowTexel.x : (channel == 1 ? shadowTexel.y : (channel == 2 ? shadowTexel.z : shadowTexel.w));
    return (light.m_flags & LIGHTFLAGS_INVERT_SHADOWS) != 0 ? 1.0 - s : s;
}

// The light of a directional, point or spot light at a surface point.
float3 DeferredEvaluatePunctualLight(DeferredLight light, DeferredShadingInput s, float3 position, float specularScale)
{
    float3 l;
    float attenuation = 1.0;
    if (light.m_lightType == LIGHT_TYPE_DIRECTIONAL) {
        l = -light.m_direction;
    } else {
        float3 toLight = light.m_position - position;
        float distance = length(toLight);
        l = toLight / max(distance, 1e-6);
        attenuation = DeferredLightDistanceAttenuation(light.m_flags, light.m_attenuationInner, light.m_attenuationOuter,
                                                       light.m_falloffPower, distance);
        if (light.m_lightType == LIGHT_TYPE_SPOT && (light.m_flags & LIGHTFLAGS_DISABLE_CONE_ATTENUATION) == 0)
            attenuation *= DeferredSpotCone(dot(-l, light.m_direction), light.m_coneAngleCosInner,
                                            light.m_coneAngleCosOuter, light.m_penumbraFalloffPower);
    }
    if (attenuation <= 0.0)
        return float3(0.0, 0.0, 0.0);
    return DeferredEvaluateBRDF(s, l, light.m_colour.rgb * attenuation, light.m_flags, specularScale);
}

// The four world corners of an area light: the rectangle -0.5..0.5 of its local x and y
// axes scaled by the area light scale, through its world matrix, in winding order.
void DeferredAreaLightCorners(DeferredLight light, out float3 corners[4])
{
    float2 h = 0.5 * light.m_areaLightScale.xy;
    corners[0] = mul(float4(-h.x, -h.y, 0.0, 1.0), light.m_worldTransform).xyz;
    corners[1] = mul(float4(h.x, -h.y, 0.0, 1.0), light.m_worldTransform).xyz;
    corners[2] = mul(float4(h.x, h.y, 0.0, 1.0), light.m_worldTransform).xyz;
    corners[3] = mul(float4(-h.x, h.y, 0.0, 1.0), light.m_worldTransform).xyz;
}

// A single-sided area light emits towards its direction only.
bool DeferredAreaLightFacesPoint(DeferredLight light, float3 position)
{
    if ((light.m_flags & LIGHTFLAGS_AREALIGHT_SINGLESIDED) == 0)
        return true;
    float3 centre = mul(float4(0.0, 0.0, 0.0, 1.0), light.m_worldTransform).xyz;
    return dot(position - centre, light.m_direction) > 0.0;
}

// Rim light of a material: rim colour x intensity x (1 - N.V)^falloff.
float3 DeferredRimLight(float3 rimColour, float intensity, float falloff, float3 normal, float3 view)
{
    float f = saturate(1.0 - dot(normal, view));
    return rimColour * intensity * pow(f, max(falloff, 0.0));
}

// ---- Shadow maps ---------------------------------------------------------------------------

// Exponential variance shadow maps. For a depth d in 0..1 (spot lights: the light-space
// distance over the shadow far distance; point lights: the distance from the light times the
// inverse light range) and x = 2 d - 1, a texel holds the moments
// (e^{c+ x}, e^{2 c+ x}, -e^{-c- x}, e^{-2 c- x}), c+ and c- the exponents of "EVSMEXPONENTS";
// readers bound the lit fraction by Chebyshev's inequality on each warp and take the smaller.
// The exponents overflow half floats: the maps are RGBA32F. The forward spot-shadow slices
// keep the positive pair (e^{c+ x}, e^{2 c+ x}).
#define EVSM_POSITIVE_EXPONENT 10.0
#define EVSM_NEGATIVE_EXPONENT 4.0

float4 EncodeEVSMMoments(float depth, float2 exponents)
{
    const float x = 2.0 * depth - 1.0;
    const float p = exp(exponents.x * x);
    const float n = -exp(-exponents.y * x);
    return float4(p, p * p, n, n * n);
}

// One triangle entry captured by a sharp-shadow pass ("RayShadow", "RayPointShadow"), 28 bytes:
// the first corner in world space, the two edges from it as half-float pairs, and the link to
// the next entry over the same shadow-map texel. A texel word of the capture texture (or of a
// slice of the capture array) is 1 + the index of the last entry captured over the texel, 0
// when none; m_next continues the list the same way (0 ends it). Capture passes drop entries
// whose index reaches the buffer's element count.
struct SharpShadowTriangle
{
    float m_position0X;
    float m_position0Y;
    float m_position0Z;
    uint m_edge1XY;      // edge 1 x (low half), y (high half)
    uint m_edge1ZEdge2X; // edge 1 z, edge 2 x
    uint m_edge2YZ;      // edge 2 y, z
    uint m_next;
};

// ---- Imperfect shadow maps ---------------------------------------------------------------
// The atlas of a multi-point light's imperfect shadow maps: one R32 slice per generated
// light (the first IMPERFECT_SHADOW_MAP_COUNT lights), each an octahedral map of the sphere
// around the light (ImperfectShadowMapTexel). A texel holds the bits of the nearest point's
// distance over the light's attenuation distance (0..1), taken by atomic minimum; the clear
// value 1.0 means nothing in range.

#define IMPERFECT_SHADOW_MAP_SIZE 512
#define IMPERFECT_SHADOW_MAP_COUNT 256
#define IMPERFECT_SHADOW_MAP_CLEAR 0x3F800000

// One surface point of a point cache, 16 bytes. Position words: x in bits 0-15 and y in
// bits 16-31 of word 0, z in bits 0-15 of word 1 (material and object index above), each a
// 16-bit fraction of the grid cube -1..1; colour and normal three 10-bit channels.
struct PBGIPoint
{
    uint m_position[2]; // 0
    uint m_colour;      // 8
    uint m_normal;      // 12
};

// The point's position in the grid cube -1..1.
float3 DecodePBGIPointGridPosition(PBGIPoint p)
{
    const float3 v = float3(p.m_position[0] & 0xFFFF, p.m_position[0] >> 16, p.m_position[1] & 0xFFFF) / 65535.0;
    return v * 2.0 - 1.0;
}

uint DecodePBGIMaterialIndex(PBGIPoint p) { return (p.m_position[1] >> 16) & 0xFFu; }
uint DecodePBGIObjectIndex(PBGIPoint p) { return p.m_position[1] >> 24; }

// The light a point receives, 8 bytes, at the point's index: four half floats as the
// deferred renderer's lighting elements hold them (red | blue << 16, green | alpha << 16);
// read with UnpackRGBA16.
struct PBGILightResult
{
    uint2 m_colour;
};

// A cell of the point cache's grids. A cell range is (x start, y count) into the
// cell-sorted point buffer. A hierarchy cell packs the mean light colour of its points
// (level 0) or of its occupied children (above): each channel min(c, 4) / 4 x 1023
// truncated in bits 0-9, 10-19, 20-29, and bit 30 set; an empty cell is 0.
#define POINTCACHE_CELL_RANGE 4.0
#define POINTCACHE_CELL_OCCUPIED 0x40000000u

uint PackPointCacheCell(float3 c)
{
    const uint3 q = (uint3)(saturate(c / POINTCACHE_CELL_RANGE) * 1023.0);
    return q.x | (q.y << 10) | (q.z << 20) | POINTCACHE_CELL_OCCUPIED;
}

float3 UnpackPointCacheCell(uint v)
{
    return float3(v & 0x3FFu, (v >> 10) & 0x3FFu, (v >> 20) & 0x3FFu) * (POINTCACHE_CELL_RANGE / 1023.0);
}

// The texel of a direction from the light in an octahedral map of size x size texels:
// the direction over its L1 norm, the lower hemisphere folded over the diagonals, x and y
// of -1..1 mapped to columns and rows (row 0 at y = -1).
uint2 ImperfectShadowMapTexel(float3 direction, uint size)
{
    float3 n = direction / max(abs(direction.x) + abs(direction.y) + abs(direction.z), 1e-20);
    if (n.z < 0.0) {
        const float2 s = float2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
        n.xy = (1.0 - abs(n.yx)) * s;
    }
    const float2 uv = n.xy * 0.5 + 0.5;
    return min(uint2(uv * size), uint2(size - 1, size - 1));
}

// ---- Clones ------------------------------------------------------------------------------

// m_index of a killed clone.
#define CLONE_KILLED_INDEX 0xFFFFFFFF

// One clone of a cloner, 192 bytes.
struct CloneInstance
{
    float4x4 m_parentTransform;
    float3 m_position;
    uint m_index;
    float3 m_rotation; // Euler angles
    float m_pad0;
    float3 m_scale;
    float m_pad1;
    float4 m_colour;
    float4 m_rotQuat;
    float3 m_origPosition;
    float m_pad2;
    float3 m_origRotation;
    float m_pad3;
    float3 m_origScale;
    float m_pad4;
};

// ---- GPU sort ----------------------------------------------------------------------------

// Key 0xFFFFFFFF: the element takes no part.
#define SORT_KEY_UNUSED 0xFFFFFFFF

struct SortElement
{
    uint m_key;
    uint m_value;
};

// ---- G-buffer ----------------------------------------------------------------------------
// Targets of the deferred G-buffer pass, in slot order:
//   0 colour       rgb albedo (linear under linear-space lighting),
//                  a coverage (1 written, 0 background)   R16G16B16A16_FLOAT (HDR) or R8G8B8A8_UNORM
//   1 normal       xyz unit world normal,
//                  w material index + 1 into MATERIALPARAMETERSBUFFER
//                  (0: no surface, as the clear (0, 0, 1, 0) gives)    R16G16B16A16_FLOAT
//   2 specular     r metallicness, g roughness, b specularity,
//                  a 1 lit, 0 unlit                         R8G8B8A8_UNORM
//   3 baked light  rgb light the surface carries itself, a 0  R16G16B16A16_FLOAT
//   4 face normal  xyz * 0.5 + 0.5, w 1 where written       R8G8B8A8_UNORM
//   5 motion       current - previous position in texture units, y down   R16G16_FLOAT
//     or, for UV cameras, world position with w 1           R32G32B32A32_FLOAT
// World positions come from the depth (D24S8) and the inverse view-projection, or from the
// world-position target.

#define GBUFFER_TARGET_COLOUR 0
#define GBUFFER_TARGET_NORMAL 1
#define GBUFFER_TARGET_SPECULAR 2
#define GBUFFER_TARGET_BAKEDLIGHT 3
#define GBUFFER_TARGET_FACENORMAL 4
#define GBUFFER_TARGET_MOTION 5
#define GBUFFER_TARGET_WORLDPOSITION 5
#define GBUFFER_TARGET_COUNT 6

struct GBufferOutput
{
    float4 m_colour : SV_Target0;
    float4 m_normal : SV_Target1;
    float4 m_specular : SV_Target2;
    float4 m_bakedLight : SV_Target3;
    float4 m_faceNormal : SV_Target4;
    float4 m_motion : SV_Target5;
};

float4 EncodeGBufferColour(float3 albedo, float coverage)
{
    return float4(albedo, saturate(coverage));
}

float4 EncodeGBufferNormal(float3 normal, uint materialIndex)
{
    return float4(normalize(normal + 1e-8), (float)(materialIndex + 1));
}

float4 EncodeGBufferSpecular(float metallicness, float roughness, float specularity, bool lit)
{
    return float4(saturate(metallicness), saturate(roughness), saturate(specularity), lit ? 1.0 : 0.0);
}

float4 EncodeGBufferBakedLight(float3 light)
{
    return float4(light, 0.0);
}

float4 EncodeGBufferFaceNormal(float3 normal)
{
    return float4(saturate(normal * 0.5 + 0.5), 1.0);
}

float4 EncodeGBufferMotion(float2 motion)
{
    return float4(motion, 0.0, 0.0);
}

float4 EncodeGBufferWorldPosition(float3 position)
{
    return float4(position, 1.0);
}

bool GBufferHasSurface(float4 normalTexel)
{
    return normalTexel.w > 0.5;
}

uint DecodeGBufferMaterialIndex(float4 normalTexel)
{
    return (uint)(normalTexel.w + 0.5) - 1;
}

float3 DecodeGBufferNormal(float4 normalTexel)
{
    return normalTexel.xyz;
}

float DecodeGBufferMetallicness(float4 specularTexel)
{
    return specularTexel.r;
}

float DecodeGBufferRoughness(float4 specularTexel)
{
    return specularTexel.g;
}

float DecodeGBufferSpecularity(float4 specularTexel)
{
    return specularTexel.b;
}

bool DecodeGBufferLit(float4 specularTexel)
{
    return specularTexel.a > 0.5;
}

float3 DecodeGBufferFaceNormal(float4 faceNormalTexel)
{
    return faceNormalTexel.xyz * 2.0 - 1.0;
}

// The world position of a texel from its device depth: uv are texture coordinates (0, 0 at
// the top left) and the matrix the inverse view-projection.
float3 DecodeGBufferWorldPosition(float2 uv, float deviceDepth, float4x4 inverseViewProjection)
{
    float4 ndc = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, deviceDepth, 1.0);
    float4 world = mul(ndc, inverseViewProjection);
    return world.xyz / world.w;
}

// ---- Voxels ----------------------------------------------------------------------------

// A voxel of the voxel generator, 8 bytes: its grid cell (x bits 0-9, y 10-19, z 20-29) and
// the surface's offset from the slice centre along depth in slices, as float bits.
struct VoxelGeneratorVoxel
{
    uint m_position; // 0
    uint m_value;    // 4
};

// A quadtree cell of a voxel slice, 16 bytes: the addresses of its four children (child
// (x, y) of the 2 x 2 block below at index x + 2 y), VOXEL_NO_ADDRESS for an empty child.
// The first level's cells address voxels, higher ones cells; the slice headers at the start
// of the joined cell-address buffer are the slices' root cells.
struct VoxelCell
{
    uint4 m_children; // 0
};

#define VOXEL_NO_ADDRESS 0xFFFFFFFFu

uint PackVoxelPosition(uint3 p)
{
    return (p.x & 0x3FFu) | (p.y & 0x3FFu) << 10 | (p.z & 0x3FFu) << 20;
}

uint3 UnpackVoxelPosition(uint p)
{
    return uint3(p & 0x3FFu, (p >> 10) & 0x3FFu, (p >> 20) & 0x3FFu);
}

// The rendered voxel volumes (R32_UINT, written with image atomics): the voxel volume holds
// RENDERED_VOXEL_OCCUPIED | bit t for each axis tree t (-X, +X, -Y, +Y, -Z, +Z) facing the
// surface, by atomic OR; the colour volume R8G8B8 in bits 0-23 with alpha 255 above, by
// atomic maximum. 0 is empty in both.
#define RENDERED_VOXEL_OCCUPIED 0x80000000u

uint PackRenderedVoxelColour(float3 c)
{
    const uint3 q = uint3(saturate(c) * 255.0 + 0.5);
    return q.x | q.y << 8 | q.z << 16 | 0xFF000000u;
}

float3 UnpackRenderedVoxelColour(uint v)
{
    return float3(v & 0xFFu, (v >> 8) & 0xFFu, (v >> 16) & 0xFFu) / 255.0;
}

// The faces of a surface with normal n as axis-tree bits: -X is bit 0 for a normal facing
// -X, +X bit 1, and so on.
// Components under 1% of the normal's length (interpolation noise) face no axis.
uint RenderedVoxelFaceBits(float3 n)
{
    const float3 u = n / max(length(n), 1e-20);
    uint bits = 0;
    bits |= u.x < -0.01 ? 1u : (u.x > 0.01 ? 2u : 0u);
    bits |= u.y < -0.01 ? 4u : (u.y > 0.01 ? 8u : 0u);
    bits |= u.z < -0.01 ? 16u : (u.z > 0.01 ? 32u : 0u);
    return bits;
}

// Tree texels: an occlusion tree (R11G11B10_FLOAT) holds the occupied fraction of its cell
// in red; an axis tree the colour seen against its axis in rgb and the occupied fraction in
// alpha.

#endif // SHADER_SHARED_STRUCTURES_H
