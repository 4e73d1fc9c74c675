// Built-in header of "ProbeLightingShader": the techniques that fill the probe maps.
//
// Cube path: "ProjectCubeToOctahedral" folds the cube captured at probe PROBEINDEX into its
// slice of the probe map atlas (mip 0, border texels included); the device then makes the
// mips and the two blur passes make the diffuse maps.
//
// Point path: "ClearProbeMaps" clears the depth maps drawn this frame, "RasteriseProbeMaps"
// throws every lit point of the point cache into the depth and colour maps of those probes,
// "ResolveMapsAndAddBorderTexels" gives every texel that saw no point the sky, then the blur.
//
// A point keeps, per probe, the depth texel (D x D) of its direction by atomic maximum of the
// encoded depth (nearest wins). The colour map (2D x 2D) is written a depth texel at a time:
// the point that is nearest so far, or within 5% of the nearest, colours every colour texel
// that the depth texel covers (and the border texels that repeat them), so a colour texel
// is always that of a point of its depth texel in this frame, never a stale one. Of points
// that race within the same moment the last write stands. Texels between points that no
// point reached show the sky.
//
// The colour images are only written (never read), so one program serves the RGBA8, RGBA16
// and RGBA16F views bound to them; their format attributes name the usual one.
#ifndef PROBELIGHTINGMAPS_H
#define PROBELIGHTINGMAPS_H

#include "ShaderSharedStructures.h"

TextureCube<float4> ProbeCube : PROBECUBE;
TextureCube<float4> CubeEnvMap : CUBEENVMAP;
uint ProbeIndex : PROBEINDEX = 0;
uint MapIndexOffset : MAPINDEXOFFSET = 0;
// World directions to the directions of CUBEENVMAP; the zero matrix (unset) leaves them.
float4x4 WorldToSky : WORLDTOSKY;
float4x4 PointGridToWorld : POINTGRIDTOWORLD;
StructuredBuffer<PBGIPoint> ProbePointBuffer : POINTBUFFER;
StructuredBuffer<uint> ProbePointCountBuffer : POINTCOUNTBUFFER;
StructuredBuffer<uint2> ProbePointLightResults : POINTCACHELIGHTRESULTBUFFER;
[[spv::format_rgba8]] RWTexture2DArray<float4> RWProbeMapAtlas : RWPROBEMAPATLAS;
[[spv::format_r32ui]] RWTexture2DArray<uint> RWProbeDepthMapAtlas : RWPROBEDEPTHMAPATLAS;
Texture2DArray<float4> BlurSourceTexture : BLURSOURCETEXTURE;
[[spv::format_rgba16]] RWTexture2DArray<float4> RWBlurDestTexture : RWBLURDESTTEXTURE;

SamplerState ProbeMapSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

// ---- shared steps ----------------------------------------------------------------------------

// The number of point probes. NUMPROBES carries the count of maps drawn during a partial
// rasterisation, so it is taken from the grids instead: the point probes are the indices
// below the first grid's.
uint ProbeMapPointProbeCount()
{
    return NumGrids > 0u ? min(GridParams[0].w, NumProbesTotal) : NumProbesTotal;
}

// The world position of a probe, as ProbeWorldPosition places it.
float3 ProbeMapProbePosition(uint index)
{
    if (index < ProbeMapPointProbeCount())
        return ProbePositions[index].xyz;
    for (uint g = 0; g < NumGrids; ++g) {
        const uint4 p = GridParams[g];
        if (index < p.w || index >= p.w + p.x * p.y * p.z)
            continue;
        const uint local = index - p.w;
        const uint3 cell = uint3(local % p.x, (local / p.x) % p.y, local / (p.x * p.y));
        const float3 extent = max(float3(p.xyz) - 1.0, 1.0);
        const float3 unit = float3(p.x > 1u ? cell.x / extent.x : 0.5, p.y > 1u ? cell.y / extent.y : 0.5,
                                   p.z > 1u ? cell.z / extent.z : 0.5) * 2.0 - 1.0;
        // The buffer holds each matrix transposed, and structured-buffer matrices are read
        // column by column: what the shader sees is the world matrix itself.
        return mul(float4(unit, 1.0), GridTransforms[g]).xyz;
    }
    return float3(0.0, 0.0, 0.0);
}

// The sky seen in a world direction (zero without an environment cube).
float3 ProbeMapSkyColour(float3 d)
{
    float3 s = mul(float4(d, 0.0), WorldToSky).xyz;
    if (dot(s, s) < 1e-12)
        s = d;
    return CubeEnvMap.SampleLevel(ProbeMapSampler, s, 0).rgb;
}

// Texture coordinates of a point of the square in a map of edge `size`.
float2 ProbeMapPointUV(float2 e, uint size)
{
    const float s = float(size);
    return ((e * 0.5 + 0.5) * (s - 2.0) + 1.0) / s;
}

// A point of the plane folded back into the square: across an edge the map goes on mirrored
// (the point beyond x = 1 at height y is the point inside at height -y).
float2 ProbeMapWrapPoint(float2 e)
{
    if (e.x > 1.0)
        e = float2(2.0 - e.x, -e.y);
    else if (e.x < -1.0)
        e = float2(-2.0 - e.x, -e.y);
    if (e.y > 1.0)
        e = float2(-e.x, 2.0 - e.y);
    else if (e.y < -1.0)
        e = float2(-e.x, -2.0 - e.y);
    return e;
}

// Writes a colour texel of a slice and the border texels that repeat it.
void ProbeMapWriteTexel(uint2 texel, uint slice, uint size, float4 colour)
{
    RWProbeMapAtlas[uint3(texel, slice)] = colour;
    uint2 copies[3];
    const uint n = ProbeMapBorderCopies(texel, size, copies);
    for (uint i = 0; i < n; ++i)
        RWProbeMapAtlas[uint3(copies[i], slice)] = colour;
}

// ---- cube path -------------------------------------------------------------------------------

// Each texel of the 2D x 2D map (a border texel takes its interior texel's direction) takes
// the mean of four samples of the captured cube around its direction; where nothing was
// drawn (alpha 0) the sky shows through.
[numthreads(8, 8, 1)]
void ProjectCubeToOctahedralCS(uint3 id : SV_DispatchThreadID)
{
    const uint size = ProbeMapSize * 2u;
    if (id.x >= size || id.y >= size || ProbeIndex >= NumProbesTotal)
        return;
    const uint2 texel = ProbeMapBorderSource(id.xy, size);
    const float2 centre = ProbeMapTexelPoint(texel, size);
    const float quarter = 0.5 / float(size - 2u);
    float3 colour = float3(0.0, 0.0, 0.0);
    for (uint i = 0; i < 4u; ++i) {
        const float2 offset = float2((i & 1u) != 0u ? quarter : -quarter, (i & 2u) != 0u ? quarter : -quarter);
        const float3 d = ProbeOctDecode(ProbeMapWrapPoint(centre + offset));
        const float4 c = ProbeCube.SampleLevel(ProbeMapSampler, d, 0);
        colour += c.rgb + (1.0 - saturate(c.a)) * ProbeMapSkyColour(d);
    }
    RWProbeMapAtlas[uint3(id.xy, ProbeIndex)] = float4(colour * 0.25, 1.0);
}

// ---- point path ------------------------------------------------------------------------------

// How many maps this rasterisation draws, from MAPINDEXOFFSET on. A frame that draws every
// map leaves NUMPROBES at the point-probe count with offset 0: then all NUMPROBESTOTAL maps.
uint ProbeMapRasterCount()
{
    if (MapIndexOffset == 0u && NumProbes == ProbeMapPointProbeCount())
        return NumProbesTotal;
    return min(NumProbes, NumProbesTotal);
}

// Clears the depth maps drawn this frame (one thread per depth texel, every drawn slice).
[numthreads(8, 8, 1)]
void ClearProbeMapsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= ProbeMapSize || id.y >= ProbeMapSize || NumProbesTotal == 0u)
        return;
    const uint maps = ProbeMapRasterCount();
    for (uint k = 0; k < maps; ++k)
        RWProbeDepthMapAtlas[uint3(id.xy, (MapIndexOffset + k) % NumProbesTotal)] = 0u;
}

float3 ProbeMapUnpackUnorm10(uint v)
{
    return float3(v & 0x3FFu, (v >> 10) & 0x3FFu, (v >> 20) & 0x3FFu) / 1023.0;
}

// One thread per point: the point's light (albedo times the light it receives) goes into the
// maps of the probes drawn this frame.
[numthreads(256, 1, 1)]
void RasteriseProbeMapsCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride, lights;
    ProbePointBuffer.GetDimensions(capacity, stride);
    ProbePointLightResults.GetDimensions(lights, stride);
    if (id.x >= min(ProbePointCountBuffer[0], capacity) || NumProbesTotal == 0u)
        return;
    const PBGIPoint p = ProbePointBuffer[id.x];
    const float3 world = mul(float4(DecodePBGIPointGridPosition(p), 1.0), PointGridToWorld).xyz;
    const float3 light = id.x < lights ? UnpackRGBA16(ProbePointLightResults[id.x]).rgb : float3(0.0, 0.0, 0.0);
    const float4 colour = float4(ProbeMapUnpackUnorm10(p.m_colour) * light, 1.0);
    const uint depthSize = ProbeMapSize;
    const uint size = depthSize * 2u;
    const uint maps = ProbeMapRasterCount();
    for (uint k = 0; k < maps; ++k) {
        const uint probe = (MapIndexOffset + k) % NumProbesTotal;
        const float3 v = world - ProbeMapProbePosition(probe);
        const float distance = length(v);
        if (distance <= 1e-6)
            continue;
        const uint2 depthTexel = ProbeMapTexel(v, depthSize);
        uint previous;
        InterlockedMax(RWProbeDepthMapAtlas[uint3(depthTexel, probe)], ProbeEncodeDepth(distance), previous);
        if (distance > ProbeDecodeDepth(previous) * 1.05)
            continue;
        // The colour texels of the depth texel lie within two texels of the one at its centre.
        const int2 centre = int2(ProbeMapPointTexel(ProbeMapTexelPoint(depthTexel, depthSize), size));
        for (int y = -2; y <= 2; ++y) {
            for (int x = -2; x <= 2; ++x) {
                const int2 c = centre + int2(x, y);
                if (c.x < 1 || c.y < 1 || c.x > int(size) - 2 || c.y > int(size) - 2)
                    continue;
                if (any(ProbeMapDepthTexel(uint2(c), size, depthSize) != depthTexel))
                    continue;
                ProbeMapWriteTexel(uint2(c), probe, size, colour);
            }
        }
    }
}

// Every colour texel whose depth texel saw no point takes the sky; eight slices a thread.
[numthreads(8, 8, 1)]
void ResolveMapsAndAddBorderTexelsCS(uint3 id : SV_DispatchThreadID)
{
    const uint depthSize = ProbeMapSize;
    const uint size = depthSize * 2u;
    if (id.x >= size || id.y >= size)
        return;
    const uint2 depthTexel = ProbeMapDepthTexel(id.xy, size, depthSize);
    const float3 d = ProbeMapTexelDirection(ProbeMapBorderSource(id.xy, size), size);
    const float4 sky = float4(ProbeMapSkyColour(d), 1.0);
    for (uint k = 0; k < 8u; ++k) {
        const uint slice = id.z * 8u + k;
        if (slice >= NumProbesTotal)
            return;
        if (RWProbeDepthMapAtlas[uint3(depthTexel, slice)] == 0u)
            RWProbeMapAtlas[uint3(id.xy, slice)] = sky;
    }
}

// ---- diffuse blur ----------------------------------------------------------------------------
// A separable Gaussian over the square (sigma 0.35 of its half-width, 17 taps 0.125 apart),
// folded across the edges. The first pass reads the probe map at the level nearest 32 texels
// across, which is already smooth at the tap spacing.

#define PROBE_BLUR_TAPS 8
#define PROBE_BLUR_STEP 0.125
#define PROBE_BLUR_SIGMA 0.35

float ProbeBlurSourceLevel()
{
    uint width, height, elements, levels;
    BlurSourceTexture.GetDimensions(0, width, height, elements, levels);
    float level = 0.0;
    for (uint w = width; w > 32u && level + 1.0 < float(levels); w >>= 1)
        level += 1.0;
    return level;
}

float4 ProbeBlurTexel(uint2 texel, uint slice, uint size, float2 axis, float level)
{
    const float2 e = ProbeMapTexelPoint(ProbeMapBorderSource(texel, size), size);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    float total = 0.0;
    for (int t = -PROBE_BLUR_TAPS; t <= PROBE_BLUR_TAPS; ++t) {
        const float x = float(t) * PROBE_BLUR_STEP;
        const float w = exp(-x * x / (2.0 * PROBE_BLUR_SIGMA * PROBE_BLUR_SIGMA));
        const float2 q = ProbeMapWrapPoint(e + axis * x);
        sum += w * BlurSourceTexture.SampleLevel(ProbeMapSampler, float3(ProbeMapPointUV(q, size), float(slice)), level);
        total += w;
    }
    return sum / total;
}

// Threads cover (D + 8) columns of the 2D-wide map (and, in the second pass, rows), so each
// steps across the map by that many; eight slices a thread.
void ProbeBlur(uint3 id, float2 axis, bool stepRows)
{
    const uint size = ProbeMapSize * 2u;
    const uint stride = ((ProbeMapSize + 7u) / 8u + 1u) * 8u;
    const float level = ProbeBlurSourceLevel();
    for (uint k = 0; k < 8u; ++k) {
        const uint slice = id.z * 8u + k;
        if (slice >= NumProbesTotal)
            return;
        for (uint y = id.y; y < size; y += stepRows ? stride : size)
            for (uint x = id.x; x < size; x += stride)
                RWBlurDestTexture[uint3(x, y, slice)] = ProbeBlurTexel(uint2(x, y), slice, size, axis, level);
    }
}

[numthreads(8, 8, 1)]
void DiffuseBlurXCS(uint3 id : SV_DispatchThreadID)
{
    ProbeBlur(id, float2(1.0, 0.0), false);
}

[numthreads(8, 8, 1)]
void DiffuseBlurYCS(uint3 id : SV_DispatchThreadID)
{
    ProbeBlur(id, float2(0.0, 1.0), true);
}

technique11 ProjectCubeToOctahedral { pass P0 { SetComputeShader(CompileShader(cs_5_0, ProjectCubeToOctahedralCS())); } }
technique11 ClearProbeMaps { pass P0 { SetComputeShader(CompileShader(cs_5_0, ClearProbeMapsCS())); } }
technique11 RasteriseProbeMaps { pass P0 { SetComputeShader(CompileShader(cs_5_0, RasteriseProbeMapsCS())); } }
technique11 ResolveMapsAndAddBorderTexels
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, ResolveMapsAndAddBorderTexelsCS())); }
}
technique11 DiffuseBlurX { pass P0 { SetComputeShader(CompileShader(cs_5_0, DiffuseBlurXCS())); } }
technique11 DiffuseBlurY { pass P0 { SetComputeShader(CompileShader(cs_5_0, DiffuseBlurYCS())); } }

#endif
