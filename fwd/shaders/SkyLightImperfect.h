// Built-in header: the sky light's imperfect shadow maps, drawn from a point cache's points
// instead of the scene's geometry. Included at the end of "SkyLightShader".
//
// Map i looks at the scene along sample direction i (SAMPLEPOSITIONBUFFER, sky space) from
// "Sky Dome Radius" R away, orthographically over R / 2 x R / 2 with depth 0.1 to 2R, as the
// rasterised maps do. Its transform takes a world position to (u, v, depth, 1): u and v in
// the map's texture space (row 0 at the top, with the half-texel offset of the rasterised
// maps), depth 0..1. SAMPLETRANSFORMBUFFER holds four float4 per map, the matrix's four
// columns, so that component k of the result is dot(float4(world, 1), column k).
//
// The atlas has one R32 slice per sample (slice = map index); a texel holds the float bits
// of the nearest point's depth, taken by atomic minimum on the bits (non-negative floats
// order as their bits do), and 0x3F800000 (1.0) where no point fell.
//
// "GenerateImperfectShadowMapTransforms" writes the transforms of all NUMSHADOWMAPS maps;
// "ClearImperfectShadowMap" and "RasteriseImperfectShadowMap" clear and splat the
// NUMSHADOWMAPS maps from SHADOWMAPINDEXOFFSET on, wrapping past the last slice. The
// splat runs one thread per point from indirect arguments whose groups fold into rows of
// MAXGROUPSPERDIMENSION. A point covers the one texel it falls in.
#ifndef SKYLIGHTIMPERFECT_H
#define SKYLIGHTIMPERFECT_H

#define SKY_IMPERFECT_CLEAR 0x3F800000u

StructuredBuffer<float4> ImperfectSamplePositions : SAMPLEPOSITIONBUFFER;
StructuredBuffer<float4> ImperfectSampleTransforms : SAMPLETRANSFORMBUFFER;
RWStructuredBuffer<float4> RWImperfectSampleTransforms : RWSAMPLETRANSFORMBUFFER;
StructuredBuffer<PBGIPoint> ImperfectPoints : POINTBUFFER;
StructuredBuffer<uint> ImperfectPointCount : POINTCOUNTBUFFER;
float4x4 ImperfectPointGridToWorld : POINTGRIDTOWORLD;
float4x4 ImperfectWorldToSky : WORLDTOSKY;
uint ImperfectShadowMapSize : SHADOWMAPSIZE = 512;
float ImperfectSkyDomeRadius : SKYDOMERADIUS = 100.0;
uint ImperfectShadowMapIndexOffset : SHADOWMAPINDEXOFFSET = 0;
uint ImperfectMaxGroupsPerDimension : MAXGROUPSPERDIMENSION = 65535;
// The atlas as the lighting reads it (an R32_FLOAT view); the passes here only write it.
Texture2DArray<float> ImperfectShadowMapAtlas : IMPERFECTSHADOWMAPATLAS;
[[spv::format_r32ui]] RWTexture2DArray<uint> RWImperfectShadowMapAtlas : RWIMPERFECTSHADOWMAPATLAS;

uint ImperfectSliceCount()
{
    uint width, height, slices;
    RWImperfectShadowMapAtlas.GetDimensions(width, height, slices);
    return slices;
}

// The four columns of map `index`'s transform, for the sky-space direction `d` (towards the
// sky). The view is the look-at from R d to the origin with up +Y (+Z when d is along the
// Y axis), then WORLDTOSKY brings world positions into sky space first.
void ImperfectTransformColumns(float3 d, out float4 c[4])
{
    const float R = max(ImperfectSkyDomeRadius, 1e-6);
    const float size = float(max(ImperfectShadowMapSize, 1u));
    const float3 forward = -d;
    const bool alongUp = length(d.xz) <= 1e-6 * length(d);
    const float3 up = alongUp ? float3(0.0, 0.0, 1.0) : float3(0.0, 1.0, 0.0);
    const float3 side = normalize(cross(up, forward));
    const float3 above = cross(forward, side);
    const float depthRange = 2.0 * R - 0.1;
    // Sky space to texture space; the eye lies on the forward axis, so only depth gets an
    // offset from it (R - 0.1 over the depth range).
    const float4 skyColumns[4] = {
        float4(side * (2.0 / R), 0.5 + 0.5 / size),
        float4(above * (-2.0 / R), 0.5 - 0.5 / size),
        float4(forward / depthRange, (R - 0.1) / depthRange),
        float4(0.0, 0.0, 0.0, 1.0),
    };
    [unroll] for (int k = 0; k < 4; ++k)
        c[k] = mul(ImperfectWorldToSky, skyColumns[k]);
}

[numthreads(64, 1, 1)]
void GenerateImperfectShadowMapTransformsCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    RWImperfectSampleTransforms.GetDimensions(count, stride);
    const uint index = id.x;
    if (index >= NumShadowMaps || index * 4 + 3 >= count)
        return;
    float4 c[4];
    ImperfectTransformColumns(normalize(ImperfectSamplePositions[index].xyz), c);
    [unroll] for (int k = 0; k < 4; ++k)
        RWImperfectSampleTransforms[index * 4 + k] = c[k];
}

[numthreads(8, 8, 1)]
void ClearImperfectShadowMapCS(uint3 id : SV_DispatchThreadID)
{
    const uint slices = ImperfectSliceCount();
    if (id.x >= ImperfectShadowMapSize || id.y >= ImperfectShadowMapSize || slices == 0)
        return;
    for (uint k = 0; k < min(NumShadowMaps, slices); ++k)
        RWImperfectShadowMapAtlas[uint3(id.xy, (ImperfectShadowMapIndexOffset + k) % slices)] = SKY_IMPERFECT_CLEAR;
}

[numthreads(256, 1, 1)]
void RasteriseImperfectShadowMapCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint numPoints, stride;
    ImperfectPoints.GetDimensions(numPoints, stride);
    numPoints = min(numPoints, ImperfectPointCount[0]);
    const uint index = (group.y * max(ImperfectMaxGroupsPerDimension, 1u) + group.x) * 256 + thread;
    const uint slices = ImperfectSliceCount();
    uint transforms;
    ImperfectSampleTransforms.GetDimensions(transforms, stride);
    if (index >= numPoints || slices == 0)
        return;
    const float4 world =
        float4(mul(float4(DecodePBGIPointGridPosition(ImperfectPoints[index]), 1.0), ImperfectPointGridToWorld).xyz, 1.0);
    const float size = float(ImperfectShadowMapSize);
    for (uint k = 0; k < min(NumShadowMaps, slices); ++k) {
        const uint map = (ImperfectShadowMapIndexOffset + k) % slices;
        if (map * 4 + 3 >= transforms)
            continue;
        const float3 p = float3(dot(world, ImperfectSampleTransforms[map * 4 + 0]),
                                dot(world, ImperfectSampleTransforms[map * 4 + 1]),
                                dot(world, ImperfectSampleTransforms[map * 4 + 2]));
        if (any(p < 0.0) || p.x >= 1.0 || p.y >= 1.0 || p.z > 1.0)
            continue;
        const uint2 texel = min(uint2(p.xy * size), uint2(ImperfectShadowMapSize - 1, ImperfectShadowMapSize - 1));
        uint previous;
        InterlockedMin(RWImperfectShadowMapAtlas[uint3(texel, map)], asuint(p.z), previous);
    }
}

technique11 GenerateImperfectShadowMapTransforms
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateImperfectShadowMapTransformsCS())); }
}
technique11 ClearImperfectShadowMap
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, ClearImperfectShadowMapCS())); }
}
technique11 RasteriseImperfectShadowMap
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, RasteriseImperfectShadowMapCS())); }
}

#endif
