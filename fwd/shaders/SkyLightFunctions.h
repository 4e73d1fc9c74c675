// Built-in header: the sky light's values as the deferred renderer binds them, and its
// light at a surface from the atlas of sky shadow maps (or a point cache's imperfect atlas).
// Each map looks at the scene from one sample direction of the sky: "SKYSAMPLEPOSITIONBUFFER"
// holds the direction towards the sky (xyz), "SKYSAMPLECOLOURBUFFER" the sky's colour there,
// "SKYSAMPLETRANSFORMBUFFER" four float4 of the map's matrix per map. Needs the
// lighting model of ShaderSharedStructures.h.
#ifndef SKYLIGHTFUNCTIONS_H
#define SKYLIGHTFUNCTIONS_H

uint NumSkyShadowMaps : NUMSKYSHADOWMAPS = 0;
uint NumSkyShadowMapsX : NUMSKYSHADOWMAPSX = 0;
StructuredBuffer<float4> SkySamplePositions : SKYSAMPLEPOSITIONBUFFER;
StructuredBuffer<float4> SkySampleColours : SKYSAMPLECOLOURBUFFER;
StructuredBuffer<float4> SkySampleTransforms : SKYSAMPLETRANSFORMBUFFER;
TextureCube<float4> SkyCubeEnvMap : SKYCUBEENVMAP;
float2 InvSkyShadowMapSampleSize : INVSKYSHADOWMAPSAMPLESIZE;
float SkyDomeVerticalWeight : SKYDOMEVERTICALWEIGHT = 0.0;
float SkyBrightness : SKYBRIGHTNESS = 1.0;
float SkyShadowMapSize : SKYSHADOWMAPSIZE = 0.0;
float SkyImperfectShadowMapBias : SKYIMPERFECTSHADOWMAPBIAS = 0.0;
StructuredBuffer<float> SkyCDFTotal : SKYCDFTOTALBUFFER;
uint4 SkyAffectingObjectMask : SKYAFFECTINGOBJECTMASK = uint4(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
float4x4 WorldToSky : WORLDTOSKY;

SamplerState SkyPointClamp
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = Clamp;
    AddressV = Clamp;
};
Texture2D<float> SkyShadowMapAtlas : SKYSHADOWMAPATLASTEXTURE;
// One slice per map; a texel holds the nearest point's depth in that map (1 where none).
Texture2DArray<float> SkyImperfectShadowMapAtlas : SKYIMPERFECTSHADOWMAPATLAS;

// Object ids past the mask's 128 bits (screen pixels carry none) are always lit.
bool SkyLightsObject(uint objectId)
{
    return objectId >= 128 || LightAffectsObject(SkyAffectingObjectMask, objectId);
}

// Whether map i of the rasterised atlas sees `position` (1) or a nearer surface hides it (0).
// The map's four float4 are the columns of its world-to-texture matrix (the node stores it
// transposed), which already maps into the tile's uv: tile (i mod columns, i div columns).
float SkyRasterisedVisibility(uint i, float3 position, float bias)
{
    const uint columns = max(NumSkyShadowMapsX, 1u);
    const float4 w = float4(position, 1.0);
    const float4 p = float4(dot(w, SkySampleTransforms[i * 4 + 0]), dot(w, SkySampleTransforms[i * 4 + 1]),
                            dot(w, SkySampleTransforms[i * 4 + 2]), dot(w, SkySampleTransforms[i * 4 + 3]));
    const float3 t = p.xyz / max(abs(p.w), 1e-6);
    const float2 uv = t.xy;
    if (any(uv < 0.0) || any(uv > 1.0))
        return 1.0;
    const float2 atlas = (float2(i % columns, i / columns) + uv) * InvSkyShadowMapSampleSize;
    const float depth = SkyShadowMapAtlas.SampleLevel(SkyPointClamp, atlas, 0);
    return t.z <= depth + bias ? 1.0 : 0.0;
}

// Whether map i of a point cache's imperfect atlas (slice i) sees `position`. The map's
// transform is stored as its four columns and gives the texel (u, v in 0..1) and depth
// (0..1) of a world position; outside the map nothing hides it.
float SkyImperfectVisibility(uint i, float3 position, float bias)
{
    const float4 v = float4(position, 1.0);
    const float3 p = float3(dot(v, SkySampleTransforms[i * 4 + 0]), dot(v, SkySampleTransforms[i * 4 + 1]),
                            dot(v, SkySampleTransforms[i * 4 + 2]));
    if (any(p < 0.0) || p.x >= 1.0 || p.y >= 1.0 || p.z > 1.0)
        return 1.0;
    uint width, height, slices;
    SkyImperfectShadowMapAtlas.GetDimensions(width, height, slices);
    if (i >= slices || width == 0 || height == 0)
        return 1.0;
    const uint2 texel = min(uint2(p.xy * float2(width, height)), uint2(width - 1, height - 1));
    const float depth = SkyImperfectShadowMapAtlas.Load(int4(texel, i, 0));
    return p.z <= depth + bias ? 1.0 : 0.0;
}

// The diffuse sky light at a surface: the maps' sample directions spread over the sphere,
// each lighting by N.L where its map sees the surface; a uniform sky of colour c lights a
// white surface facing it with c. Scaled by the sky brightness.
float3 EvaluateSkyShadowMaps(DeferredShadingInput s, float3 position, float3 faceNormal, uint objectId, bool imperfect)
{
    if (!SkyLightsObject(objectId) || NumSkyShadowMaps == 0)
        return float3(0.0, 0.0, 0.0);
    const float bias = imperfect ? SkyImperfectShadowMapBias : 1.0 / max(SkyShadowMapSize, 1.0);
    const float3 biased = position + faceNormal * bias;
    float3 sum = float3(0.0, 0.0, 0.0);
    for (uint i = 0; i < NumSkyShadowMaps; ++i) {
        const float3 direction = normalize(SkySamplePositions[i].xyz + 1e-8);
        const float NdotL = dot(s.m_normal, direction);
        if (NdotL <= 0.0)
            continue;
        const float visible = imperfect ? SkyImperfectVisibility(i, biased, bias) : SkyRasterisedVisibility(i, biased, bias);
        sum += SkySampleColours[i].rgb * NdotL * visible;
    }
    return s.m_albedo * (1.0 - s.m_metallicness) * sum * (4.0 / NumSkyShadowMaps) * SkyBrightness;
}

#endif
