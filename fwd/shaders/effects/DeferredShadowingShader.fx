// Shadow buffers: the shadows of the shadow-mapped lights of a layer evaluated per pixel
// into the packed tile shadow buffer, one byte a light (bits SHADOWINTSHIFT..+7 of an R32
// view of the RGBA8 buffer), with the pixel's distance from the eye for the edge-aware
// blur. One 8 x 8 group per light tile job.
//   PCF          16 taps of the Poisson disc, scaled by the light's shadow softness
//   variance     Chebyshev's bound on both warps of the exponential variance moments
//   sharp        the captured triangles over the pixel's shadow-map texel, hit by the
//                segment from the surface to the light
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[NUM_DISC_SAMPLES];
};

RWTexture2D<uint> RWTileShadowBuffer : RWTILESHADOWBUFFER;
RWTexture2D<float> RWTileShadowDepthBuffer : RWTILESHADOWDEPTHBUFFER;
float ShadowIntScale : SHADOWINTSCALE = 255.0;
uint ShadowIntShift : SHADOWINTSHIFT = 0;
#include "ShadowMapEvaluation.h"

void EvaluateShadowTile(uint3 group, uint2 thread, bool isPoint, uint kind)
{
    LightTileJob job;
    if (!GetLightTileJob(group, job))
        return;
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(job.m_pixelPosition, thread, pixel, pixelIndex))
        return;
    LightingSample s = LoadLightingSample(pixel, 0);
    if (!s.m_lit)
        return;
    DeferredLight light = CurrentDeferredLight;
    float shadow = isPoint ? PointShadow(light, s.m_position, s.m_input.m_normal, kind)
                         : SpotShadow(light, s.m_position, s.m_input.m_normal, kind);
    uint value = min((uint)(saturate(shadow) * ShadowIntScale + 0.5), 255u);
    InterlockedOr(RWTileShadowBuffer[pixel], value << ShadowIntShift);
    RWTileShadowDepthBuffer[pixel] = length(s.m_position - DeferredEyePosition);
}

[numthreads(8, 8, 1)] void SpotPCFCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, false, SHADOW_PCF); }
[numthreads(8, 8, 1)] void SpotVarianceCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, false, SHADOW_VARIANCE); }
[numthreads(8, 8, 1)] void SpotSharpCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, false, SHADOW_SHARP); }
[numthreads(8, 8, 1)] void PointPCFCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, true, SHADOW_PCF); }
[numthreads(8, 8, 1)] void PointVarianceCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, true, SHADOW_VARIANCE); }
[numthreads(8, 8, 1)] void PointSharpCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, true, SHADOW_SHARP); }

technique11 EvaluateSpotLightShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotPCFCS())); } }
technique11 EvaluateSpotLightVarianceShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotVarianceCS())); } }
technique11 EvaluateSpotLightRaytracedShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotSharpCS())); } }
technique11 EvaluatePointLightShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, PointPCFCS())); } }
technique11 EvaluatePointLightVarianceShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, PointVarianceCS())); } }
technique11 EvaluatePointLightRaytracedShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, PointSharpCS())); } }

// ---- Ray-traced lights: the rays of the light generators after tracing; a ray that
// reaches the light adds what it carries to its element of the lighting buffer.
#include "SkyRayResultFunctions.h"

technique11 EvaluateAreaLightRayResults { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateShadowRayResultsCS())); } }
technique11 EvaluateTranslucentShadowRayResults { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateShadowRayResultsCS())); } }

// ---- Ray-traced area-light shadows into one byte of the tile shadow buffer --------------
// The rays of one sample pass add the pass's share of 255 (SHADOWINTCONTRIBUTION, already
// shifted to the light's byte) to their pixel when they reach the light; a tile's rays are
// counted (misses in word 0, hits in word 1 of its four) so that tiles where both occur,
// and their neighbours, are filtered afterwards.
RWStructuredBuffer<uint> RWPenumbraeFlagTileBuffer : RWPENUMBRAEFLAGTILEBUFFER;
StructuredBuffer<uint> PenumbraeFlagTileBuffer : PENUMBRAEFLAGTILEBUFFER;
uint ShadowIntContribution : SHADOWINTCONTRIBUTION = 0;
uint ShadowIntIndex : SHADOWINTINDEX = 0;

// The pixel of a tile-major pixel index, and its tile in the layer's tile grid.
uint2 PixelOfTileIndex(uint pixelIndex, out uint gridTile)
{
    gridTile = pixelIndex / (TILE_SIZE * TILE_SIZE);
    uint within = pixelIndex % (TILE_SIZE * TILE_SIZE);
    uint tilesX = max(LightingNumTilesX, 1u);
    return uint2((gridTile % tilesX) * TILE_SIZE + within % TILE_SIZE, (gridTile / tilesX) * TILE_SIZE + within / TILE_SIZE);
}

bool GetShadowRay(uint3 group, uint thread, out uint index)
{
    index = FoldedGroupIndex(group, DispatchFoldWidth) * 64 + thread;
    uint rays, results, stride;
    SkyRays.GetDimensions(rays, stride);
    SkyRayResults.GetDimensions(results, stride);
    return index < min(SkyRayCount[0], min(rays, results));
}

[numthreads(64, 1, 1)]
void CountShadowRayHitsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint index;
    if (!GetShadowRay(group, thread, index))
        return;
    uint gridTile;
    PixelOfTileIndex(SkyRays[index].m_sampleIndex, gridTile);
    uint flags, stride;
    RWPenumbraeFlagTileBuffer.GetDimensions(flags, stride);
    uint word = gridTile * 4 + (SkyRayResults[index].m_instanceIndex == RAYRESULT_MISS ? 0u : 1u);
    if (word < flags)
        InterlockedAdd(RWPenumbraeFlagTileBuffer[word], 1u);
}

[numthreads(64, 1, 1)]
void EvaluateAreaShadowRayResultsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint index;
    if (!GetShadowRay(group, thread, index))
        return;
    if (SkyRayResults[index].m_instanceIndex != RAYRESULT_MISS)
        return;
    uint gridTile;
    uint2 pixel = PixelOfTileIndex(SkyRays[index].m_sampleIndex, gridTile);
    uint width, height;
    RWTileShadowBuffer.GetDimensions(width, height);
    if (pixel.x < width && pixel.y < height)
        InterlockedAdd(RWTileShadowBuffer[pixel], ShadowIntContribution);
}

// ---- Penumbra filtering ----------------------------------------------------------------
RWStructuredBuffer<uint4> RWPenumbraTileJobBuffer : RWPENUMBRATILEJOBBUFFER;
StructuredBuffer<uint4> PenumbraTileJobBuffer : PENUMBRATILEJOBBUFFER;
RWStructuredBuffer<uint> RWPenumbraeBitsBuffer : RWPENUMBRAEBITSBUFFER;
StructuredBuffer<uint> PenumbraeBitsBuffer : PENUMBRAEBITSBUFFER;
RWStructuredBuffer<uint> RWPenumbraeTileFlagsBuffer : RWPENUMBRAETILEFLAGSBUFFER;
StructuredBuffer<uint> PenumbraeTileFlagsBuffer : PENUMBRAETILEFLAGSBUFFER;
Texture2D<float4> PenumbraShadowSource : TILESHADOWBUFFER;
RWTexture2D<float> RWTileShadowVarianceBuffer : RWTILESHADOWVARIANCEBUFFER;
Texture2D<float> TileShadowVarianceBuffer : TILESHADOWVARIANCEBUFFER;
uint StepSize : STEPSIZE = 1;

uint GridTileOfJob(LightTileJob job)
{
    uint2 origin = uint2(job.m_pixelPosition & 0xFFFFu, job.m_pixelPosition >> 16) / TILE_SIZE;
    return origin.y * max(LightingNumTilesX, 1u) + origin.x;
}

bool GetListedTileJob(uint3 group, uint thread, out LightTileJob job)
{
    uint index = FoldedGroupIndex(group, DispatchFoldWidth) * 64 + thread;
    job = (LightTileJob)0;
    uint jobs, stride;
    LightTileJobBuffer.GetDimensions(jobs, stride);
    if (index >= min(SkyRayCount[0], jobs))
        return false;
    job = LightTileJobBuffer[index];
    return true;
}

void SetTileFlag(uint tile)
{
    uint words, stride;
    RWPenumbraeTileFlagsBuffer.GetDimensions(words, stride);
    if (tile / 32 < words)
        InterlockedOr(RWPenumbraeTileFlagsBuffer[tile / 32], 1u << (tile % 32));
}

// A tile whose rays both reached and missed the light is in a penumbra: it and its
// neighbours are filtered.
[numthreads(64, 1, 1)]
void MarkPenumbraTilesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    LightTileJob job;
    if (!GetListedTileJob(group, thread, job))
        return;
    uint tile = GridTileOfJob(job);
    uint flags, stride;
    PenumbraeFlagTileBuffer.GetDimensions(flags, stride);
    if (tile * 4 + 1 >= flags || PenumbraeFlagTileBuffer[tile * 4] == 0 || PenumbraeFlagTileBuffer[tile * 4 + 1] == 0)
        return;
    int tilesX = (int)max(LightingNumTilesX, 1u);
    int tilesY = (int)max(LightingNumTilesY, 1u);
    int2 t = int2(tile % (uint)tilesX, tile / (uint)tilesX);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            int2 n = t + int2(x, y);
            if (n.x >= 0 && n.y >= 0 && n.x < tilesX && n.y < tilesY)
                SetTileFlag((uint)(n.y * tilesX + n.x));
        }
}

[numthreads(64, 1, 1)]
void GeneratePenumbraeMarkedTilesListCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    LightTileJob job;
    if (!GetListedTileJob(group, thread, job))
        return;
    uint tile = GridTileOfJob(job);
    uint words, stride;
    PenumbraeTileFlagsBuffer.GetDimensions(words, stride);
    if (tile / 32 >= words || (PenumbraeTileFlagsBuffer[tile / 32] & (1u << (tile % 32))) == 0)
        return;
    uint slot = RWPenumbraTileJobBuffer.IncrementCounter();
    uint capacity;
    RWPenumbraTileJobBuffer.GetDimensions(capacity, stride);
    if (slot < capacity)
        RWPenumbraTileJobBuffer[slot] = uint4(job.m_pixelPosition, tile, 0, 0);
    // Two words of pixel bits per tile.
    uint bits;
    RWPenumbraeBitsBuffer.GetDimensions(bits, stride);
    if (tile * 2 + 1 < bits) {
        RWPenumbraeBitsBuffer[tile * 2] = 0xFFFFFFFFu;
        RWPenumbraeBitsBuffer[tile * 2 + 1] = 0xFFFFFFFFu;
    }
}

float ShadowChannel(float4 texel)
{
    uint k = ShadowIntIndex % 4;
    return k == 0 ? texel.x : (k == 1 ? texel.y : (k == 2 ? texel.z : texel.w));
}

// The pixel of thread (x, y) of a penumbra tile group; false past the list or the layer.
bool GetPenumbraPixel(uint3 group, uint2 thread, out uint2 pixel)
{
    uint index = FoldedGroupIndex(group, DispatchFoldWidth);
    pixel = uint2(0, 0);
    uint jobs, stride;
    PenumbraTileJobBuffer.GetDimensions(jobs, stride);
    if (index >= min(SkyRayCount[0], jobs))
        return false;
    uint position = PenumbraTileJobBuffer[index].x;
    pixel = uint2(position & 0xFFFFu, position >> 16) + thread;
    uint width, height;
    PenumbraShadowSource.GetDimensions(width, height);
    return pixel.x < width && pixel.y < height;
}

float LoadShadowChannel(int2 pixel)
{
    uint width, height;
    PenumbraShadowSource.GetDimensions(width, height);
    pixel = clamp(pixel, int2(0, 0), int2(width, height) - 1);
    return ShadowChannel(PenumbraShadowSource.Load(int3(pixel, 0)));
}

// The variance of the light's byte over the 3 x 3 neighbourhood: how noisy the sampling
// left the pixel.
[numthreads(8, 8, 1)]
void EstimatePenumbraVarianceCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint2 pixel;
    if (!GetPenumbraPixel(group, thread.xy, pixel))
        return;
    float sum = 0.0, squares = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float v = LoadShadowChannel(int2(pixel) + int2(x, y));
            sum += v;
            squares += v * v;
        }
    float mean = sum / 9.0;
    RWTileShadowVarianceBuffer[pixel] = max(squares / 9.0 - mean * mean, 0.0);
}

// One step of an edge-stopping a-trous filter over the light's byte: taps STEPSIZE apart,
// weighted by how far their value lies from the pixel's against the local variance.
[numthreads(8, 8, 1)]
void FilterPenumbraeCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint2 pixel;
    if (!GetPenumbraPixel(group, thread.xy, pixel))
        return;
    float centre = LoadShadowChannel(int2(pixel));
    float variance = TileShadowVarianceBuffer.Load(int3(pixel, 0));
    float sigma = 4.0 * sqrt(variance) + 1e-3;
    const float kernel[3] = {0.25, 0.5, 0.25};
    float sum = 0.0, weights = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float v = LoadShadowChannel(int2(pixel) + int2(x, y) * (int)max(StepSize, 1u));
            float w = kernel[x + 1] * kernel[y + 1] * exp(-abs(v - centre) / sigma);
            sum += v * w;
            weights += w;
        }
    uint value = min((uint)(saturate(sum / max(weights, 1e-6)) * 255.0 + 0.5), 255u);
    uint shift = 8u * (ShadowIntIndex % 4);
    uint word = RWTileShadowBuffer[pixel];
    RWTileShadowBuffer[pixel] = (word & ~(0xFFu << shift)) | (value << shift);
}

technique11 CountShadowRayHits { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountShadowRayHitsCS())); } }
technique11 EvaluateShadowRayResults { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateAreaShadowRayResultsCS())); } }
technique11 MarkPenumbraTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, MarkPenumbraTilesCS())); } }
technique11 GeneratePenumbraeMarkedTilesList { pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePenumbraeMarkedTilesListCS())); } }
technique11 EstimatePenumbraVariance { pass P0 { SetComputeShader(CompileShader(cs_5_0, EstimatePenumbraVarianceCS())); } }
technique11 FilterPenumbrae { pass P0 { SetComputeShader(CompileShader(cs_5_0, FilterPenumbraeCS())); } }
