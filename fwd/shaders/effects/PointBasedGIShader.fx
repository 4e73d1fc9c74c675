// Point-based ambient occlusion and indirect light over a render layer, from a point cache.
//
// Samples: one per 4 x 4 pixel block of the layer's lit pixels, at a block position that
// changes with SAMPLEINDEXOFFSET (the frame index). A sample's transform maps world space to
// its hemisphere frame (x, y tangents, z the normal, origin lifted off the surface by 1% of
// the sample distance); its info record is (pixel x | pixel y << 16, 0).
//
// Rasters: pass-local sample k owns the T x T tile (k % NUMOUTPUTSAMPLES.x, k / ...) of the
// raster texture. A texel is the nearest surface seen through that pixel of the 140-degree
// perspective "RASTERISERPROJ": bits 16-23 its distance over 1.1 x MAXDISTANCE in 0..254,
// bits 0-15 its light as RGB 5:6:5 of light / POINTCACHE_CELL_RANGE; 0xFFFFFF is empty. The
// nearest wins by atomic minimum.
//
// Refinement: hierarchy level n holds cells of CURRENTLEVELRESOLUTION; a cell within
// REFINEDISTANCE (plus its radius) of the sample, or of a level the hierarchy does not have,
// passes its eight children (at level 0 itself) to the next list as (sample k, x | y << 10 |
// z << 20); other occupied cells in reach are drawn as discs of their mean light. The last
// list's cells draw their points one by one.
//
// Results: the reduction weights each raster pixel by the cosine to the normal; a result
// texel holds (indirect light, 1 + visibility), zero where there is none. The evaluation
// averages the results around a pixel over surfaces like its own and writes lighting x
// lerp(1, visibility, DIRECTILLUMINATIONSCALE) + albedo x indirect x INDIRECTILLUMINATIONSCALE.

#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

float DirectIlluminationScale : DIRECTILLUMINATIONSCALE = 1.0;
float IndirectIlluminationScale : INDIRECTILLUMINATIONSCALE = 1.0;
float MaxDistance : MAXDISTANCE = 1.0;
float RefineDistance : REFINEDISTANCE = 0.8;
uint MaxSamplesPerPass : MAXSAMPLESPERPASS = 16384;
uint SampleIndexOffset : SAMPLEINDEXOFFSET = 0;
uint OutputResolution : OUTPUTRESOLUTION = 8;
uint CurrentHierarchyLevel : CURRENTHIERARCHYLEVEL = 0;
uint DebugRenderLevel : DEBUGRENDERLEVEL = 0;
uint2 NumOutputSamples : NUMOUTPUTSAMPLES = uint2(128, 128);
uint3 CurrentLevelResolution : CURRENTLEVELRESOLUTION = uint3(8, 8, 8);
float3 DebugSamplePos : DEBUGSAMPLEPOS;
float3 DebugSampleDir : DEBUGSAMPLEDIR;
float4x4 RasteriserProj : RASTERISERPROJ;
float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldToGrid : WORLDTOGRID;
uint MaxGroupsPerDimension : MAXGROUPSPERDIMENSION = 65535;
float4x4 ViewProjection : VIEWPROJECTION;
float4x4 PreviousViewProjection : PREVIOUSVIEWPROJECTION;

StructuredBuffer<PBGIPoint> PointBuffer : POINTBUFFER;
StructuredBuffer<uint2> LightResultBuffer : LIGHTRESULTBUFFER;
StructuredBuffer<uint> PointCountBuffer : POINTCOUNTBUFFER;
Texture3D<uint> HierarchyTexture : HIERARCHYTEXTURE;
Texture3D<uint2> CellOffsetCountBuffer : CELLOFFSETCOUNTBUFFER;

StructuredBuffer<uint> ActiveTileBuffer : ACTIVETILEBUFFER;
RWStructuredBuffer<uint> RWActiveTileBuffer : RWACTIVETILEBUFFER;

// 48 bytes: result (indirect light, visibility), world position, normal, pixel.
struct PBGISampleData
{
    float4 m_result;
    float m_position[3];
    float m_normal[3];
    int2 m_pixelPosition;
};

RWStructuredBuffer<uint2> RWSampleInfoBuffer : RWSAMPLEINFOBUFFER;
StructuredBuffer<uint2> SampleInfoBuffer : SAMPLEINFOBUFFER;
RWStructuredBuffer<float4x4> RWSampleTransformBuffer : RWSAMPLETRANSFORMBUFFER;
StructuredBuffer<float4x4> SampleTransformBuffer : SAMPLETRANSFORMBUFFER;
RWStructuredBuffer<PBGISampleData> RWSampleDataBuffer : RWSAMPLEDATABUFFER;
StructuredBuffer<PBGISampleData> SampleDataBuffer : SAMPLEDATABUFFER;
StructuredBuffer<uint> SampleCountBuffer : SAMPLECOUNTBUFFER;
[[spv::format_r32ui]] RWTexture2D<uint> RWSampleLocationTexture : RWSAMPLELOCATIONTEXTURE;
Texture2D<uint> SampleLocationTexture : SAMPLELOCATIONTEXTURE;
[[spv::format_rgba16f]] RWTexture2D<float4> RWAOResultTexture : RWAORESULTTEXTURE;
Texture2D<float4> AOResultTexture : AORESULTTEXTURE;
[[spv::format_rgba16f]] RWTexture2D<float4> RWPrevPositionTexture : RWPREVPOSITIONTEXTURE;
Texture2D<float4> PrevPositionTexture : PREVPOSITIONTEXTURE;
[[spv::format_r32ui]] RWTexture2D<uint> RWResultTexture : RWRESULTTEXTURE;
[[spv::format_r32ui]] RWTexture2D<uint> RWRasterTexture : RWRASTERTEXTURE;
Texture2D<uint> RasterTexture : RASTERTEXTURE;
RWStructuredBuffer<uint2> RWRefineCellBuffer : RWREFINECELLBUFFER;
StructuredBuffer<uint2> RefineCellBuffer : REFINECELLBUFFER;
StructuredBuffer<uint> RefineCellCountBuffer : REFINECELLCOUNTBUFFER;

#define RASTER_EMPTY 0xFFFFFFu
#define RASTER_COVERED_LIMIT 0xFF0000u
#define SAMPLE_BLOCK 4
#define GATHER_RADIUS 4
#define MAX_POINTS_PER_CELL 4096

// ---- helpers -----------------------------------------------------------------------------------

uint SampleCount()
{
    uint elements, stride;
    SampleTransformBuffer.GetDimensions(elements, stride);
    return min(SampleCountBuffer[0], elements);
}

uint PointCount()
{
    uint elements, stride;
    PointBuffer.GetDimensions(elements, stride);
    return min(PointCountBuffer[0], elements);
}

float GridScale()
{
    return max(length(GridToWorld[0].xyz), max(length(GridToWorld[1].xyz), length(GridToWorld[2].xyz)));
}

float4x4 MakeSampleTransform(float3 origin, float3 n)
{
    n = normalize(n);
    const float3 t = normalize(abs(n.x) < 0.9 ? cross(n, float3(1, 0, 0)) : cross(n, float3(0, 1, 0)));
    const float3 b = cross(n, t);
    return float4x4(t.x, b.x, n.x, 0.0,
                    t.y, b.y, n.y, 0.0,
                    t.z, b.z, n.z, 0.0,
                    -dot(origin, t), -dot(origin, b), -dot(origin, n), 1.0);
}

uint PackRasterTexel(float distance, float3 light)
{
    const uint d = min((uint)(saturate(distance / (MaxDistance * 1.1)) * 254.0), 254u);
    const uint3 q = (uint3)(saturate(light / POINTCACHE_CELL_RANGE) * float3(31.0, 63.0, 31.0) + 0.5);
    return (d << 16) | (q.r << 11) | (q.g << 5) | q.b;
}

bool RasterTexelCovered(uint t) { return t < RASTER_COVERED_LIMIT; }

float3 RasterTexelLight(uint t)
{
    return float3((t >> 11) & 31u, (t >> 5) & 63u, t & 31u) / float3(31.0, 63.0, 31.0) * POINTCACHE_CELL_RANGE;
}

uint2 RasterOrigin(uint k)
{
    return uint2(k % max(NumOutputSamples.x, 1u), k / max(NumOutputSamples.x, 1u)) * OutputResolution;
}

// Draws a disc of the given world radius at sample-space position vp into sample k's raster.
void SplatDisc(uint k, float3 vp, float radius, float3 light)
{
    if (vp.z <= 0.0)
        return;
    const float4 clip = mul(float4(vp, 1.0), RasteriserProj);
    const float2 ndc = clip.xy / clip.w;
    const float t = (float)OutputResolution;
    const float2 centre = (ndc * 0.5 + 0.5) * t;
    const float r = min(radius / vp.z * RasteriserProj[0][0] * 0.5 * t, t);
    const int2 lo = max((int2)floor(centre - r), int2(0, 0));
    const int2 hi = min((int2)floor(centre + r), int2(t - 1, t - 1));
    if (any(lo > hi))
        return;
    const uint2 origin = RasterOrigin(k);
    const uint texel = PackRasterTexel(length(vp), light);
    const float limit = max(r * r, 0.5);
    for (int y = lo.y; y <= hi.y; ++y)
        for (int x = lo.x; x <= hi.x; ++x) {
            const float2 d = float2(x, y) + 0.5 - centre;
            if (dot(d, d) <= limit) {
                uint ignored;
                InterlockedMin(RWResultTexture[origin + uint2(x, y)], texel, ignored);
            }
        }
}

void AppendRefineCell(uint k, uint3 cell)
{
    const uint slot = RWRefineCellBuffer.IncrementCounter();
    uint elements, stride;
    RWRefineCellBuffer.GetDimensions(elements, stride);
    if (slot < elements)
        RWRefineCellBuffer[slot] = uint2(k, cell.x | (cell.y << 10) | (cell.z << 20));
}

uint3 UnpackRefineCell(uint v) { return uint3(v & 0x3FFu, (v >> 10) & 0x3FFu, (v >> 20) & 0x3FFu); }

// One cell of the current level for sample k: dropped, refined or drawn.
void ProcessCell(uint k, uint sampleIndex, uint3 cell, uint level)
{
    const uint res = CurrentLevelResolution.x;
    if (res == 0 || any(cell >= res.xxx))
        return;
    const float g = 2.0 / res;
    const float3 centreGrid = (float3(cell) + 0.5) * g - 1.0;
    const float3 centreWorld = mul(float4(centreGrid, 1.0), GridToWorld).xyz;
    const float radius = 0.5 * g * 1.7320508 * GridScale();
    const float3 vp = mul(float4(centreWorld, 1.0), SampleTransformBuffer[sampleIndex]).xyz;
    const float dist = length(vp);
    if (dist - radius > MaxDistance || vp.z + radius <= 0.0)
        return;
    // Occupancy from the hierarchy level of this resolution; the fine cell ranges stand in at
    // level 0; levels the hierarchy lacks are unknown and always refined.
    bool known = false;
    uint value = 0;
    uint w, h, d, levels;
    HierarchyTexture.GetDimensions(0, w, h, d, levels);
    if (level < levels) {
        uint lw, lh, ld, lc;
        HierarchyTexture.GetDimensions(level, lw, lh, ld, lc);
        if (lw == res) {
            known = true;
            value = HierarchyTexture.Load(int4(cell, level));
        }
    }
    if (!known && level == 0) {
        uint cw, ch, cd;
        CellOffsetCountBuffer.GetDimensions(cw, ch, cd);
        known = cw == res;
        value = known && CellOffsetCountBuffer.Load(int4(cell, 0)).y != 0 ? POINTCACHE_CELL_OCCUPIED : 0u;
    }
    if (known && value == 0)
        return;
    if (!known || dist < RefineDistance + radius) {
        if (level == 0) {
            AppendRefineCell(k, cell);
        } else {
            for (uint c = 0; c < 8; ++c)
                AppendRefineCell(k, cell * 2 + uint3(c & 1, (c >> 1) & 1, c >> 2));
        }
        return;
    }
    SplatDisc(k, vp, radius * 0.8, UnpackPointCacheCell(value));
}

// ---- tiles and samples --------------------------------------------------------------------------

// One thread per tile of the layer's tile list: every covered tile takes part.
[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint index = FoldedGroupIndex(group, DispatchFoldWidth) * 64 + local;
    if (index >= LightingTileCount())
        return;
    RWActiveTileBuffer[RWActiveTileBuffer.IncrementCounter()] = index;
}

// The pixel of thread (x, y) of an active-tile group; false outside the layer or the list.
bool ActiveTilePixel(uint3 group, uint2 thread, out uint2 pixel, out uint pixelIndex)
{
    pixel = uint2(0, 0);
    pixelIndex = 0;
    uint tiles, stride;
    ActiveTileBuffer.GetDimensions(tiles, stride);
    const uint active = FoldedGroupIndex(group, MaxGroupsPerDimension);
    if (active >= tiles)
        return false;
    const uint tileIndex = ActiveTileBuffer[active];
    if (tileIndex >= LightingTileCount())
        return false;
    const DeferredTileInfo tile = DeferredTileInfoBuffer[tileIndex];
    const uint position = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    return GetTilePixel(position, thread, pixel, pixelIndex);
}

[numthreads(8, 8, 1)]
void GenerateAmbientOcclusionSamplesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint2 pixel;
    uint pixelIndex;
    if (!ActiveTilePixel(group, thread.xy, pixel, pixelIndex))
        return;
    const LightingSample s = LoadLightingSample(pixel, 0);
    RWPrevPositionTexture[pixel] = s.m_lit ? float4(s.m_position, 1.0) : float4(0.0, 0.0, 1.0, 100000.0);
    if (!s.m_lit)
        return;
    const uint f = (SampleIndexOffset * 7u) & 15u;
    if (any(pixel % SAMPLE_BLOCK != uint2(f & 3u, f >> 2)))
        return;
    const uint index = RWSampleInfoBuffer.IncrementCounter();
    uint elements, stride;
    RWSampleInfoBuffer.GetDimensions(elements, stride);
    if (index >= elements)
        return;
    const float3 n = s.m_input.m_normal;
    RWSampleInfoBuffer[index] = uint2(pixel.x | (pixel.y << 16), 0);
    RWSampleTransformBuffer[index] = MakeSampleTransform(s.m_position + n * (0.01 * MaxDistance), n);
    PBGISampleData data;
    data.m_result = float4(0.0, 0.0, 0.0, 1.0);
    data.m_position[0] = s.m_position.x;
    data.m_position[1] = s.m_position.y;
    data.m_position[2] = s.m_position.z;
    data.m_normal[0] = n.x;
    data.m_normal[1] = n.y;
    data.m_normal[2] = n.z;
    data.m_pixelPosition = int2(pixel);
    RWSampleDataBuffer[index] = data;
    RWSampleLocationTexture[pixel] = index;
}

[numthreads(1, 1, 1)]
void GenerateDebugSamplesCS()
{
    const uint index = RWSampleInfoBuffer.IncrementCounter();
    uint elements, stride;
    RWSampleInfoBuffer.GetDimensions(elements, stride);
    if (index >= elements)
        return;
    const float3 n = dot(DebugSampleDir, DebugSampleDir) > 0.0 ? DebugSampleDir : float3(0.0, 0.0, 1.0);
    RWSampleInfoBuffer[index] = uint2(0, 0);
    RWSampleTransformBuffer[index] = MakeSampleTransform(DebugSamplePos, n);
}

// ---- rasterisation -------------------------------------------------------------------------------

// The coarsest level: one group per sample of the pass walks all of its cells.
[numthreads(64, 1, 1)]
void RasteriseCells0CS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint k = group.y * NumOutputSamples.x + group.x;
    const uint sampleIndex = SampleIndexOffset + k;
    if (k >= MaxSamplesPerPass || sampleIndex >= SampleCount())
        return;
    const uint res = CurrentLevelResolution.x;
    const uint cells = res * res * res;
    for (uint i = local; i < cells; i += 64)
        ProcessCell(k, sampleIndex, uint3(i % res, (i / res) % res, i / (res * res)), CurrentHierarchyLevel);
}

uint RefineCellCount()
{
    uint elements, stride;
    RefineCellBuffer.GetDimensions(elements, stride);
    return min(RefineCellCountBuffer[0], elements);
}

[numthreads(256, 1, 1)]
void RasteriseCellsCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint i = FoldedGroupIndex(group, MaxGroupsPerDimension) * 256 + local;
    if (i >= RefineCellCount())
        return;
    const uint2 record = RefineCellBuffer[i];
    const uint sampleIndex = SampleIndexOffset + record.x;
    if (record.x >= MaxSamplesPerPass || sampleIndex >= SampleCount())
        return;
    ProcessCell(record.x, sampleIndex, UnpackRefineCell(record.y), CurrentHierarchyLevel);
}

// The points of the fine cells left in the last list, as discs half a fine cell wide.
[numthreads(64, 1, 1)]
void RasteriseCellPointsCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint i = FoldedGroupIndex(group, MaxGroupsPerDimension) * 64 + local;
    if (i >= RefineCellCount())
        return;
    const uint2 record = RefineCellBuffer[i];
    const uint k = record.x;
    const uint sampleIndex = SampleIndexOffset + k;
    if (k >= MaxSamplesPerPass || sampleIndex >= SampleCount())
        return;
    uint cw, ch, cd;
    CellOffsetCountBuffer.GetDimensions(cw, ch, cd);
    const uint3 cell = UnpackRefineCell(record.y);
    if (cw == 0 || any(cell >= uint3(cw, ch, cd)))
        return;
    const uint2 range = CellOffsetCountBuffer.Load(int4(cell, 0));
    const uint points = PointCount();
    uint lights, stride;
    LightResultBuffer.GetDimensions(lights, stride);
    const float cellWorld = 2.0 / cw * GridScale();
    const float4x4 toSample = SampleTransformBuffer[sampleIndex];
    const uint end = min(range.x + min(range.y, MAX_POINTS_PER_CELL), points);
    for (uint j = range.x; j < end; ++j) {
        const float3 world = mul(float4(DecodePBGIPointGridPosition(PointBuffer[j]), 1.0), GridToWorld).xyz;
        const float3 vp = mul(float4(world, 1.0), toSample).xyz;
        if (vp.z < 0.1 * cellWorld || length(vp) > MaxDistance)
            continue;
        const float3 light = j < lights ? UnpackRGBA16(LightResultBuffer[j]).rgb : float3(0.0, 0.0, 0.0);
        SplatDisc(k, vp, 0.5 * cellWorld, light);
    }
}

// Fills an empty texel from its nearest covered neighbour in the same sample raster.
[numthreads(8, 8, 1)]
void DilateAoSamplesCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h;
    RWRasterTexture.GetDimensions(w, h);
    if (id.x >= w || id.y >= h)
        return;
    const uint t = max(OutputResolution, 1u);
    const uint2 local = id.xy % t;
    const uint k = (id.y / t) * max(NumOutputSamples.x, 1u) + id.x / t;
    if (SampleIndexOffset + k >= SampleCount()) {
        RWRasterTexture[id.xy] = RASTER_EMPTY;
        return;
    }
    uint texel = RasterTexture.Load(int3(id.xy, 0));
    if (!RasterTexelCovered(texel)) {
        const int2 offsets[4] = {int2(-1, 0), int2(1, 0), int2(0, -1), int2(0, 1)};
        for (uint i = 0; i < 4; ++i) {
            const int2 q = int2(local) + offsets[i];
            if (any(q < 0) || any(q >= int(t)))
                continue;
            texel = min(texel, RasterTexture.Load(int3(int2(id.xy) + offsets[i], 0)));
        }
    }
    RWRasterTexture[id.xy] = texel;
}

groupshared uint g_weight;
groupshared uint g_occluded;
groupshared uint g_light[3];

// One group per sample: visibility and light of the sample's raster, cosine weighted.
[numthreads(64, 1, 1)]
void ReduceAoSamplesCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint k = group.y * NumOutputSamples.x + group.x;
    const uint sampleIndex = SampleIndexOffset + k;
    uint infos, stride;
    SampleInfoBuffer.GetDimensions(infos, stride);
    if (sampleIndex >= min(SampleCountBuffer[0], infos))
        return;
    if (local == 0) {
        g_weight = 0;
        g_occluded = 0;
        g_light[0] = g_light[1] = g_light[2] = 0;
    }
    GroupMemoryBarrierWithGroupSync();
    const uint t = max(OutputResolution, 1u);
    const uint2 origin = RasterOrigin(k);
    const float s = max(RasteriserProj[0][0], 1e-6);
    for (uint p = local; p < t * t; p += 64) {
        const uint2 xy = uint2(p % t, p / t);
        const float2 ndc = (float2(xy) + 0.5) / t * 2.0 - 1.0;
        const float weight = normalize(float3(ndc / s, 1.0)).z;
        const uint fixedWeight = (uint)(weight * 4096.0);
        const uint texel = RasterTexture.Load(int3(origin + xy, 0));
        uint ignored;
        InterlockedAdd(g_weight, fixedWeight, ignored);
        if (RasterTexelCovered(texel)) {
            InterlockedAdd(g_occluded, fixedWeight, ignored);
            const uint3 light = (uint3)(RasterTexelLight(texel) * weight * 1024.0);
            InterlockedAdd(g_light[0], light.r, ignored);
            InterlockedAdd(g_light[1], light.g, ignored);
            InterlockedAdd(g_light[2], light.b, ignored);
        }
    }
    GroupMemoryBarrierWithGroupSync();
    if (local != 0)
        return;
    const float total = max(g_weight / 4096.0, 1e-6);
    const float visibility = saturate(1.0 - (g_occluded / 4096.0) / total);
    const float3 indirect = float3(g_light[0], g_light[1], g_light[2]) / 1024.0 / total;
    RWSampleDataBuffer[sampleIndex].m_result = float4(indirect, visibility);
    const uint packed = SampleInfoBuffer[sampleIndex].x;
    const uint2 pixel = uint2(packed & 0xFFFFu, packed >> 16);
    uint w, h;
    RWAOResultTexture.GetDimensions(w, h);
    if (pixel.x < w && pixel.y < h)
        RWAOResultTexture[pixel] = float4(indirect, 1.0 + visibility);
}

// ---- reuse ---------------------------------------------------------------------------------------

bool SameSurface(LightingSample s, float3 position, float3 normal)
{
    return s.m_lit && distance(s.m_position, position) < 0.05 * MaxDistance && dot(s.m_input.m_normal, normal) > 0.9;
}

// The pixel of a world position under a view-projection; false outside the layer.
bool ProjectToPixel(float3 position, float4x4 viewProjection, out uint2 pixel)
{
    pixel = uint2(0, 0);
    const float4 clip = mul(float4(position, 1.0), viewProjection);
    if (clip.w <= 0.0)
        return false;
    const float2 ndc = clip.xy / clip.w;
    const float2 uv = float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    if (any(uv < 0.0) || any(uv >= 1.0))
        return false;
    pixel = (uint2)(uv * LightingGBufferSize());
    return true;
}

// Last frame's result where the surface under a pixel was already seen.
[numthreads(8, 8, 1)]
void ReprojectAmbientOcclusionCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint2 pixel;
    uint pixelIndex;
    if (!ActiveTilePixel(group, thread.xy, pixel, pixelIndex))
        return;
    const LightingSample s = LoadLightingSample(pixel, 0);
    uint2 previous;
    if (!s.m_lit || !ProjectToPixel(s.m_position, PreviousViewProjection, previous))
        return;
    const float4 old = PrevPositionTexture.Load(int3(previous, 0));
    if (old.w < 100000.0 && distance(old.xyz, s.m_position) < 0.05 * MaxDistance)
        RWAOResultTexture[pixel] = AOResultTexture.Load(int3(previous, 0));
}

// Samples of an earlier frame, put back where their surface is seen now.
[numthreads(64, 1, 1)]
void ProjectSamplesCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint i = FoldedGroupIndex(group, MaxGroupsPerDimension) * 64 + local;
    uint elements, stride;
    SampleDataBuffer.GetDimensions(elements, stride);
    if (i >= min(SampleCountBuffer[0], elements))
        return;
    const PBGISampleData data = SampleDataBuffer[i];
    const float3 position = float3(data.m_position[0], data.m_position[1], data.m_position[2]);
    const float3 normal = float3(data.m_normal[0], data.m_normal[1], data.m_normal[2]);
    uint2 pixel;
    if (!ProjectToPixel(position, ViewProjection, pixel))
        return;
    if (SameSurface(LoadLightingSample(pixel, 0), position, normal))
        RWAOResultTexture[pixel] = float4(data.m_result.rgb, 1.0 + data.m_result.a);
}

// ---- evaluation ------------------------------------------------------------------------------------

[numthreads(8, 8, 1)]
void EvaluateAmbientOcclusionCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint2 pixel;
    uint pixelIndex;
    if (!ActiveTilePixel(group, thread.xy, pixel, pixelIndex))
        return;
    const int2 size = (int2)LightingGBufferSize();
    const uint samples = max(LightingNumSamples, 1u);
    const uint mask = samples <= 1 ? 1u : GetLitSampleMask(pixelIndex);
    for (uint m = 0; m < samples; ++m) {
        if (((mask >> m) & 1u) == 0)
            continue;
        const LightingSample s = LoadLightingSample(pixel, m);
        if (!s.m_lit)
            continue;
        float weights = 0.0;
        float visibility = 0.0;
        float3 indirect = 0.0;
        for (int dy = -GATHER_RADIUS; dy <= GATHER_RADIUS; ++dy)
            for (int dx = -GATHER_RADIUS; dx <= GATHER_RADIUS; ++dx) {
                const int2 q = int2(pixel) + int2(dx, dy);
                if (any(q < 0) || any(q >= size))
                    continue;
                const float4 r = AOResultTexture.Load(int3(q, 0));
                if (r.a <= 0.0)
                    continue;
                const LightingSample o = LoadLightingSample(uint2(q), 0);
                if (!o.m_lit)
                    continue;
                const float nd = saturate(dot(o.m_input.m_normal, s.m_input.m_normal));
                const float3 dp = o.m_position - s.m_position;
                const float spread = 0.05 * MaxDistance;
                const float w = pow(nd, 8.0) * exp(-dot(dp, dp) / (spread * spread)) + 1e-6 * nd;
                weights += w;
                visibility += w * (r.a - 1.0);
                indirect += w * r.rgb;
            }
        if (weights <= 0.0)
            continue;
        visibility /= weights;
        indirect /= weights;
        const uint element = m * LightingPixelCount() + pixelIndex;
        float4 c = UnpackLightingElement(RWLightingBuffer[element]);
        c.rgb = c.rgb * lerp(1.0, visibility, saturate(DirectIlluminationScale)) +
                s.m_input.m_albedo * indirect * IndirectIlluminationScale;
        RWLightingBuffer[element] = PackLightingElement(c);
    }
}

// ---- debug views ---------------------------------------------------------------------------------

struct DebugVertex
{
    float4 m_position : SV_Position;
    float4 m_colour : COLOR0;
    float2 m_uv : TEXCOORD0;
};

float3 GridToWorldPosition(float3 g) { return mul(float4(g, 1.0), GridToWorld).xyz; }

DebugVertex VisualisePointsVS(uint vertex : SV_VertexID)
{
    DebugVertex o;
    o.m_position = float4(0.0, 0.0, 0.0, 0.0);
    o.m_colour = float4(0.0, 0.0, 0.0, 0.0);
    o.m_uv = float2(0.0, 0.0);
    if (vertex >= PointCount())
        return o;
    const PBGIPoint p = PointBuffer[vertex];
    o.m_position = mul(float4(GridToWorldPosition(DecodePBGIPointGridPosition(p)), 1.0), ViewProjection);
    o.m_colour = float4(Unpack10BitUnorm3(p.m_colour), 1.0);
    return o;
}

DebugVertex VisualiseOctreeVS(uint vertex : SV_VertexID)
{
    static const uint kCorners[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    uint w, h, d, levels;
    HierarchyTexture.GetDimensions(DebugRenderLevel, w, h, d, levels);
    DebugVertex o;
    o.m_uv = float2(0.0, 0.0);
    const uint box = vertex / 36;
    const uint3 cell = uint3(box % max(w, 1u), (box / max(w, 1u)) % max(w, 1u), box / max(w * w, 1u));
    const uint value = w != 0 ? HierarchyTexture.Load(int4(cell, DebugRenderLevel)) : 0u;
    const uint corner = kCorners[vertex % 36];
    const float3 g = (float3(cell + uint3(corner & 1, (corner >> 1) & 1, corner >> 2)) / max(w, 1u)) * 2.0 - 1.0;
    o.m_position = value != 0 ? mul(float4(GridToWorldPosition(g), 1.0), ViewProjection) : float4(0, 0, 0, 0);
    o.m_colour = float4(UnpackPointCacheCell(value), 1.0);
    return o;
}

// The raster in the upper right quarter of the screen.
DebugVertex RenderRasterTextureVS(uint vertex : SV_VertexID)
{
    DebugVertex o;
    const float2 corner = float2((vertex & 1) ? 1.0 : 0.0, (vertex & 2) ? 0.0 : 1.0);
    o.m_position = float4(corner, 0.0, 1.0);
    o.m_colour = float4(1.0, 1.0, 1.0, 1.0);
    o.m_uv = float2(corner.x, 1.0 - corner.y);
    return o;
}

float4 RenderRasterTexturePS(DebugVertex i) : SV_Target
{
    uint w, h;
    RasterTexture.GetDimensions(w, h);
    if (w == 0 || h == 0)
        return float4(0.0, 0.0, 0.0, 1.0);
    const uint texel = RasterTexture.Load(int3(min(uint2(i.m_uv * float2(w, h)), uint2(w - 1, h - 1)), 0));
    if (!RasterTexelCovered(texel))
        return float4(0.0, 0.0, 0.0, 1.0);
    const float nearness = 1.0 - ((texel >> 16) & 0xFFu) / 254.0;
    return float4(saturate(RasterTexelLight(texel)) * 0.5 + nearness * 0.5, 1.0);
}

float4 DebugPS(DebugVertex i) : SV_Target { return i.m_colour; }

// ---- techniques -------------------------------------------------------------------------------------

BlendState DebugBlend
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 0x0F;
};

DepthStencilState DebugDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS_EQUAL;
};

DepthStencilState NoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState NoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

#define COMPUTE_TECHNIQUE(name) \
    technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }

COMPUTE_TECHNIQUE(EvaluateAmbientOcclusion)
COMPUTE_TECHNIQUE(AnalyseTiles)
COMPUTE_TECHNIQUE(RasteriseCells0)
COMPUTE_TECHNIQUE(RasteriseCells)
COMPUTE_TECHNIQUE(RasteriseCellPoints)
COMPUTE_TECHNIQUE(GenerateAmbientOcclusionSamples)
COMPUTE_TECHNIQUE(GenerateDebugSamples)
COMPUTE_TECHNIQUE(ReduceAoSamples)
COMPUTE_TECHNIQUE(DilateAoSamples)
COMPUTE_TECHNIQUE(ReprojectAmbientOcclusion)
COMPUTE_TECHNIQUE(ProjectSamples)

technique11 VisualisePoints
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualisePointsVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, DebugPS()));
        SetBlendState(DebugBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DebugDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 VisualiseOctree
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualiseOctreeVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, DebugPS()));
        SetBlendState(DebugBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DebugDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 RenderRasterTexture
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderRasterTextureVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderRasterTexturePS()));
        SetBlendState(DebugBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
