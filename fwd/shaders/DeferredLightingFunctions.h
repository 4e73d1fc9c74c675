// Built-in header: what the deferred lighting effects share: the layer's G-buffer views as
// the render layer binds them, G-buffer sampling into one surface record, position
// reconstruction from depth, tile lookups, and the attenuation terms of the light records.
#ifndef DEFERREDLIGHTINGFUNCTIONS_H
#define DEFERREDLIGHTINGFUNCTIONS_H

#include "ShaderSharedStructures.h"

Texture2D<float> DeferredDepthBuffer : DEPTHBUFFER;
Texture2D<float4> DeferredColourBuffer : COLOURBUFFER;
Texture2D<float4> DeferredNormalBuffer : NORMALBUFFER;
Texture2D<float4> DeferredSpecularBuffer : SPECULARBUFFER;
Texture2D<float4> DeferredFaceNormalBuffer : FACENORMALBUFFER;
Texture2D<float4> DeferredBakedLightingBuffer : BAKEDLIGHTINGBUFFER;

float4x4 DeferredViewProjectionInverse : VIEWPROJECTIONINVERSE;
float3 DeferredEyePosition : EYEPOSITION;
float2 DeferredViewportSize : VIEWPORTSIZE;

// One G-buffer texel, decoded.
struct DeferredSurface
{
    float3 m_albedo;
    float m_coverage;
    float3 m_normal;
    float3 m_faceNormal;
    float3 m_bakedLight;
    float3 m_worldPosition;
    float m_metallicness;
    float m_roughness;
    float m_specularity;
    float m_depth;
    uint m_materialIndex;
    bool m_hasSurface;
    bool m_lit;
};

// The world position of a pixel of the layer from its device depth.
float3 ReconstructWorldPosition(uint2 pixel, float deviceDepth)
{
    float2 uv = (float2(pixel) + 0.5) / max(DeferredViewportSize, float2(1.0, 1.0));
    return DecodeGBufferWorldPosition(uv, deviceDepth, DeferredViewProjectionInverse);
}

DeferredSurface LoadDeferredSurface(uint2 pixel)
{
    int3 location = int3(pixel, 0);
    float4 colour = DeferredColourBuffer.Load(location);
    float4 normal = DeferredNormalBuffer.Load(location);
    float4 specular = DeferredSpecularBuffer.Load(location);
    DeferredSurface s;
    s.m_albedo = colour.rgb;
    s.m_coverage = colour.a;
    s.m_normal = DecodeGBufferNormal(normal);
    s.m_faceNormal = DecodeGBufferFaceNormal(DeferredFaceNormalBuffer.Load(location));
    s.m_bakedLight = DeferredBakedLightingBuffer.Load(location).rgb;
    s.m_metallicness = DecodeGBufferMetallicness(specular);
    s.m_roughness = DecodeGBufferRoughness(specular);
    s.m_specularity = DecodeGBufferSpecularity(specular);
    s.m_lit = DecodeGBufferLit(specular);
    s.m_hasSurface = GBufferHasSurface(normal);
    s.m_materialIndex = s.m_hasSurface ? DecodeGBufferMaterialIndex(normal) : 0;
    s.m_depth = DeferredDepthBuffer.Load(location);
    s.m_worldPosition = ReconstructWorldPosition(pixel, s.m_depth);
    return s;
}

// The tile of a pixel and its first pixel.
uint2 GetTileOfPixel(uint2 pixel)
{
    return pixel / TILE_SIZE;
}

uint2 GetTileOrigin(uint2 tile)
{
    return tile * TILE_SIZE;
}

bool TileHasMSAAPixels(DeferredTileInfo t)
{
    return (t.m_materialFlags & TILE_FLAGS_HASMSAA) != 0;
}

bool DeferredLightHasFlag(DeferredLight light, uint flag)
{
    return (light.m_flags & flag) != 0;
}

// The byte of the packed tile shadow buffer that holds the light's shadow.
uint GetDeferredLightShadowChannelShift(DeferredLight light)
{
    return light.m_flags >> 16;
}

// Distance attenuation between the inner and outer distances, shaped by the falloff power;
// inverse-square lights fall off physically inside the outer distance.
float DeferredDistanceAttenuation(DeferredLight light, float distance)
{
    float range = max(light.m_attenuationOuter - light.m_attenuationInner, 1e-5);
    float t = saturate((light.m_attenuationOuter - distance) / range);
    float shaped = pow(t, max(light.m_falloffPower, 1e-5));
    if (DeferredLightHasFlag(light, LIGHTFLAGS_INVRSQRDATTENUATION))
        return shaped / max(distance * distance, 1e-4);
    return shaped;
}

// Cone attenuation of a spot light for the unit vector from the light to the surface.
float DeferredConeAttenuation(DeferredLight light, float3 lightToSurface)
{
    if (light.m_lightType != LIGHT_TYPE_SPOT || DeferredLightHasFlag(light, LIGHTFLAGS_DISABLE_CONE_ATTENUATION))
        return 1.0;
    float cosAngle = dot(lightToSurface, light.m_direction);
    float range = max(light.m_coneAngleCosInner - light.m_coneAngleCosOuter, 1e-5);
    return pow(saturate((cosAngle - light.m_coneAngleCosOuter) / range), max(light.m_penumbraFalloffPower, 1e-5));
}

// The light's depth of a world position for its shadow map, from the record's near and far
// planes (m_backProjectProperties: f / (f - n), -n f / (f - n), n, f).
float DeferredShadowDepth(DeferredLight light, float viewDepth)
{
    float4 p = light.m_backProjectProperties;
    return p.x + p.y / max(viewDepth, 1e-6);
}

#endif // DEFERREDLIGHTINGFUNCTIONS_H
