// The point cache's programs: the two-level counting sort of the surface points into grid
// cells, the hierarchy of lit colour per cell, and the debug views of points and cells.
//
// Points are PBGIPoint records in grid space (the cube -1..1). A point's cell in a grid of
// R cells per axis is (q x R) >> 16 per axis, q its 16-bit coordinate: integer arithmetic,
// so with N a multiple of 64 every fine cell lies inside exactly one coarse cell. A cell
// range is (start, count). Counts are read from element 0 of the count buffer, which the node
// clamps to the point buffer's capacity. Per-point kernels run 256 threads per
// group and take y x MAXGROUPSPERDIMENSION + x as their group index (folded dispatches).

#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

#define POINTS_PER_GROUP 256

uint AffectingObjectMask : AFFECTINGOBJECTMASK = 0xFFFFFFFF;
float3 GridResolution : GRIDRESOLUTION = float3(64, 64, 64);
float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldToGrid : WORLDTOGRID;
uint DebugRenderLevel : DEBUGRENDERLEVEL = 0;
uint MaxGroupsPerDimension : MAXGROUPSPERDIMENSION = 65535;
float4x4 ViewProjection : VIEWPROJECTION;

StructuredBuffer<PBGIPoint> PointBuffer : POINTBUFFER;
RWStructuredBuffer<PBGIPoint> RWPointBuffer : RWPOINTBUFFER;
StructuredBuffer<uint> PointCountBuffer : POINTCOUNTBUFFER;
StructuredBuffer<uint2> LightResultBuffer : LIGHTRESULTBUFFER;

[[spv::format_r32ui]] RWTexture3D<uint> RWCellCountBuffer : RWCELLCOUNTBUFFER;
Texture3D<uint> CellCountBuffer : CELLCOUNTBUFFER;
RWStructuredBuffer<uint> RWCounterBuffer : RWCOUNTERBUFFER;
[[spv::format_rg32ui]] RWTexture3D<uint2> RWCellOffsetCountBuffer : RWCELLOFFSETCOUNTBUFFER;
Texture3D<uint2> CellOffsetCountBuffer : CELLOFFSETCOUNTBUFFER;
Texture3D<uint2> CoarseCellOffsetCountBuffer : COARSECELLOFFSETCOUNTBUFFER;
[[spv::format_r32ui]] RWTexture3D<uint> RWCoarseCounterBuffer : RWCOARSECOUNTERBUFFER;
[[spv::format_r32ui]] RWTexture3D<uint> RWHierarchyTexture : RWHIERARCHYTEXTURE;
Texture3D<uint> HierarchyTexture : HIERARCHYTEXTURE;

// The node clamps the count to the point buffer's capacity before any kernel reads it;
// writes are checked against their target's size.
uint PointCount() { return PointCountBuffer[0]; }

uint PointIndex(uint3 group, uint local)
{
    return (group.y * MaxGroupsPerDimension + group.x) * POINTS_PER_GROUP + local;
}

uint3 PointCell(PBGIPoint p, uint resolution)
{
    const uint3 q = uint3(p.m_position[0] & 0xFFFFu, p.m_position[0] >> 16, p.m_position[1] & 0xFFFFu);
    return min((q * resolution) >> 16, (resolution - 1).xxx);
}

// ---- counting sort ---------------------------------------------------------------------------

[numthreads(POINTS_PER_GROUP, 1, 1)]
void CountPointsInCellsCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint id = PointIndex(group, local);
    if (id >= PointCount())
        return;
    InterlockedAdd(RWCellCountBuffer[PointCell(PointBuffer[id], (uint)GridResolution.x)], 1u);
}

// Coarse ranges: each occupied cell takes its count from one running counter.
[numthreads(4, 4, 4)]
void GenerateCellOffsetsCS(uint3 cell : SV_DispatchThreadID)
{
    const uint r = (uint)GridResolution.x;
    if (any(cell >= r.xxx))
        return;
    const uint count = CellCountBuffer[cell];
    uint start = 0;
    if (count != 0)
        InterlockedAdd(RWCounterBuffer[0], count, start);
    RWCellOffsetCountBuffer[cell] = uint2(start, count);
}

// Fine ranges inside the range of their coarse cell. When the fine grid does not divide into
// coarse cells (N below 64 or not a multiple of it) the ranges come from the coarse
// counter of cell (0, 0, 0) instead, which the coarse ranges leave unused here.
[numthreads(4, 4, 4)]
void GenerateCellOffsets2CS(uint3 cell : SV_DispatchThreadID)
{
    const uint r = (uint)GridResolution.x;
    if (any(cell >= r.xxx))
        return;
    uint a, b, c;
    CoarseCellOffsetCountBuffer.GetDimensions(a, b, c);
    const uint count = CellCountBuffer[cell];
    uint start = 0;
    if (count != 0) {
        if (r >= a && r % a == 0) {
            const uint3 coarse = cell / (r / a);
            uint local;
            InterlockedAdd(RWCoarseCounterBuffer[coarse], count, local);
            start = CoarseCellOffsetCountBuffer[coarse].x + local;
        } else {
            InterlockedAdd(RWCoarseCounterBuffer[uint3(0, 0, 0)], count, start);
        }
    }
    RWCellOffsetCountBuffer[cell] = uint2(start, count);
}

[numthreads(POINTS_PER_GROUP, 1, 1)]
void AssignPointsToCellsCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint id = PointIndex(group, local);
    if (id >= PointCount())
        return;
    const PBGIPoint p = PointBuffer[id];
    const uint3 cell = PointCell(p, (uint)GridResolution.x);
    uint slot;
    InterlockedAdd(RWCellCountBuffer[cell], 1u, slot);
    const uint2 range = CellOffsetCountBuffer[cell];
    uint elements, stride;
    RWPointBuffer.GetDimensions(elements, stride);
    const uint target = range.x + slot;
    if (slot < range.y && target < elements)
        RWPointBuffer[target] = p;
}

// ---- hierarchy ------------------------------------------------------------------------------

// Level 0: the mean light result of the cell's points.
[numthreads(4, 4, 4)]
void GenerateHierarchyLevel0CS(uint3 cell : SV_DispatchThreadID)
{
    uint w, h, d;
    RWHierarchyTexture.GetDimensions(w, h, d);
    if (any(cell >= uint3(w, h, d)))
        return;
    const uint2 range = CellOffsetCountBuffer[cell];
    uint elements, stride;
    LightResultBuffer.GetDimensions(elements, stride);
    const uint end = min(range.x + range.y, min(elements, PointCount()));
    float3 sum = 0.0;
    uint n = 0;
    for (uint i = range.x; i < end; ++i) {
        sum += UnpackRGBA16(LightResultBuffer[i]).rgb;
        ++n;
    }
    RWHierarchyTexture[cell] = n != 0 ? PackPointCacheCell(sum / n) : 0u;
}

// Level j: the mean of the occupied cells among the 2 x 2 x 2 of level j - 1.
[numthreads(4, 4, 4)]
void GenerateHierarchyLevelCS(uint3 cell : SV_DispatchThreadID)
{
    uint w, h, d;
    RWHierarchyTexture.GetDimensions(w, h, d);
    if (any(cell >= uint3(w, h, d)))
        return;
    float3 sum = 0.0;
    uint n = 0;
    for (uint k = 0; k < 8; ++k) {
        const uint v = HierarchyTexture.Load(int4(cell * 2 + uint3(k & 1, (k >> 1) & 1, k >> 2), 0));
        if (v != 0) {
            sum += UnpackPointCacheCell(v);
            ++n;
        }
    }
    RWHierarchyTexture[cell] = n != 0 ? PackPointCacheCell(sum / n) : 0u;
}

// ---- ambient occlusion between points ---------------------------------------------------------
// Each point looks along eight directions of its hemisphere through hierarchy level 1 (the
// (N/2)^3 cells); a direction that meets an occupied cell within four cells is blocked. The
// point adds its visibility (unblocked directions / 8) x 255 to its (N/2)^3 cell; the
// resolve turns a cell's sum into the mean visibility of its points (1 where it has none),
// which darkens the points' light and the layer's lighting inside the grid.

[[spv::format_r32ui]] RWTexture3D<uint> RWInteractionsResult : RWINTERACTIONSRSLTBUFFER;
Texture3D<uint> InteractionsResult : INTERACTIONSRSLTBUFFER;
[[spv::format_r32f]] RWTexture3D<float> RWInteractionsLightResult : RWINTERACTIONSLIGHTRSLTBUFFER;
Texture3D<float> InteractionsLightResult : INTERACTIONSLIGHTRSLTBUFFER;
RWStructuredBuffer<uint2> RWLightResultBuffer : RWLIGHTRESULTBUFFER;
StructuredBuffer<uint> ActiveTileBuffer : ACTIVETILEBUFFER;
RWStructuredBuffer<uint> RWActiveTileBuffer : RWACTIVETILEBUFFER;

#define AO_DIRECTIONS 8
#define AO_STEPS 4

// The visibility cell (of (N/2)^3) of a grid position -1..1.
uint3 InteractionCell(float3 g, uint b)
{
    return min((uint3)(saturate(g * 0.5 + 0.5) * b), (b - 1).xxx);
}

float PointVisibility(PBGIPoint p)
{
    uint b, h, d, levels;
    HierarchyTexture.GetDimensions(1, b, h, d, levels);
    if (levels < 2 || b == 0)
        return 1.0;
    const float3 g = DecodePBGIPointGridPosition(p);
    const float3 nWorld = normalize(Unpack10BitUnorm3(p.m_normal) * 2.0 - 1.0 + 1e-6);
    // The normal in grid space, from the world-space point one unit along it.
    const float3 worldPos = mul(float4(g, 1.0), GridToWorld).xyz;
    float3 n = mul(float4(worldPos + nWorld, 1.0), WorldToGrid).xyz - g;
    n = normalize(n + 1e-6);
    const float3 t = normalize(abs(n.x) < 0.9 ? cross(n, float3(1, 0, 0)) : cross(n, float3(0, 1, 0)));
    const float3 bt = cross(n, t);
    const int3 own = (int3)InteractionCell(g, b);
    const float cell = 2.0 / b;
    uint open = 0;
    for (uint k = 0; k < AO_DIRECTIONS; ++k) {
        const float a = 6.2831853 * (k + 0.5) / AO_DIRECTIONS;
        const float3 dir = normalize(n + 0.8 * (cos(a) * t + sin(a) * bt));
        bool blocked = false;
        for (uint s = 1; s <= AO_STEPS && !blocked; ++s) {
            const float3 q = g + dir * (cell * (s + 0.25));
            if (any(abs(q) >= 1.0))
                break;
            const int3 c = (int3)InteractionCell(q, b);
            if (all(c == own))
                continue;
            blocked = HierarchyTexture.Load(int4(c, 1)) != 0u;
        }
        open += blocked ? 0u : 1u;
    }
    return open / (float)AO_DIRECTIONS;
}

[numthreads(POINTS_PER_GROUP, 1, 1)]
void GenerateAOInteractionsCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint id = PointIndex(group, local);
    if (id >= PointCount())
        return;
    const PBGIPoint p = PointBuffer[id];
    uint b, h, d;
    RWInteractionsResult.GetDimensions(b, h, d);
    if (b == 0)
        return;
    InterlockedAdd(RWInteractionsResult[InteractionCell(DecodePBGIPointGridPosition(p), b)],
                   (uint)(PointVisibility(p) * 255.0 + 0.5));
}

// Not driven by the node: the interactions come whole from GenerateAOInteractions.
[numthreads(POINTS_PER_GROUP, 1, 1)]
void PerformAOInteractionsCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
}

[numthreads(4, 4, 4)]
void ResolveAOInteractionsCS(uint3 cell : SV_DispatchThreadID)
{
    uint b, h, d;
    RWInteractionsLightResult.GetDimensions(b, h, d);
    if (any(cell >= uint3(b, h, d)))
        return;
    // The cell's points: the ranges of its 2 x 2 x 2 fine cells.
    uint count = 0;
    for (uint k = 0; k < 8; ++k)
        count += CellOffsetCountBuffer.Load(int4(cell * 2 + uint3(k & 1, (k >> 1) & 1, k >> 2), 0)).y;
    const uint sum = InteractionsResult.Load(int4(cell, 0));
    RWInteractionsLightResult[cell] = count != 0 ? saturate(sum / (255.0 * count)) : 1.0;
}

[numthreads(POINTS_PER_GROUP, 1, 1)]
void ApplyAOResultsToPointsCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint id = PointIndex(group, local);
    uint elements, stride;
    RWLightResultBuffer.GetDimensions(elements, stride);
    if (id >= PointCount() || id >= elements)
        return;
    uint b, h, d;
    InteractionsLightResult.GetDimensions(b, h, d);
    if (b == 0)
        return;
    const float v = InteractionsLightResult.Load(int4(InteractionCell(DecodePBGIPointGridPosition(PointBuffer[id]), b), 0));
    float4 light = UnpackRGBA16(RWLightResultBuffer[id]);
    light.rgb *= v;
    RWLightResultBuffer[id] = PackLightingElement(light);
}

// Not driven by the node: scales the points' light results by their own colour.
[numthreads(POINTS_PER_GROUP, 1, 1)]
void ApplyLightColourPointsCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint id = PointIndex(group, local);
    uint elements, stride;
    RWLightResultBuffer.GetDimensions(elements, stride);
    if (id >= PointCount() || id >= elements)
        return;
    float4 light = UnpackRGBA16(RWLightResultBuffer[id]);
    light.rgb *= Unpack10BitUnorm3(PointBuffer[id].m_colour);
    RWLightResultBuffer[id] = PackLightingElement(light);
}

// One thread per tile of the layer's tile list: every covered tile takes the pass.
[numthreads(64, 1, 1)]
void AnalyseTilesForAOCS(uint3 group : SV_GroupID, uint local : SV_GroupIndex)
{
    const uint index = FoldedGroupIndex(group, DispatchFoldWidth) * 64 + local;
    if (index >= LightingTileCount())
        return;
    RWActiveTileBuffer[RWActiveTileBuffer.IncrementCounter()] = index;
}

[numthreads(8, 8, 1)]
void ApplyAOResultsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint tiles, stride;
    ActiveTileBuffer.GetDimensions(tiles, stride);
    const uint active = FoldedGroupIndex(group, MaxGroupsPerDimension);
    if (active >= tiles)
        return;
    const uint tileIndex = ActiveTileBuffer[active];
    if (tileIndex >= LightingTileCount())
        return;
    const DeferredTileInfo tile = DeferredTileInfoBuffer[tileIndex];
    const uint pixelPosition = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(pixelPosition, thread.xy, pixel, pixelIndex))
        return;
    uint b, h, d;
    InteractionsLightResult.GetDimensions(b, h, d);
    if (b == 0)
        return;
    const uint mask = LightingNumSamples <= 1 ? 1u : GetLitSampleMask(pixelIndex);
    for (uint s = 0; s < max(LightingNumSamples, 1u); ++s) {
        if (((mask >> s) & 1u) == 0)
            continue;
        const LightingSample ls = LoadLightingSample(pixel, s);
        if (!ls.m_lit)
            continue;
        const float3 g = mul(float4(ls.m_position, 1.0), WorldToGrid).xyz;
        if (any(abs(g) >= 1.0))
            continue;
        const float v = InteractionsLightResult.Load(int4(InteractionCell(g, b), 0));
        const uint element = s * LightingPixelCount() + pixelIndex;
        float4 c = UnpackLightingElement(RWLightingBuffer[element]);
        c.rgb *= v;
        RWLightingBuffer[element] = PackLightingElement(c);
    }
}

// ---- debug views ---------------------------------------------------------------------------

struct DebugVertex
{
    float4 m_position : SV_Position;
    float4 m_colour : COLOR0;
};

float3 GridToWorldPosition(float3 g) { return mul(float4(g, 1.0), GridToWorld).xyz; }

DebugVertex VisualisePointsVS(uint vertex : SV_VertexID)
{
    DebugVertex o;
    const PBGIPoint p = PointBuffer[vertex];
    o.m_position = mul(float4(GridToWorldPosition(DecodePBGIPointGridPosition(p)), 1.0), ViewProjection);
    o.m_colour = float4(Unpack10BitUnorm3(p.m_colour), 1.0);
    return o;
}

[maxvertexcount(1)]
void VisualisePointsGS(point DebugVertex input[1], inout PointStream<DebugVertex> stream)
{
    stream.Append(input[0]);
}

float4 DebugPS(DebugVertex i) : SV_Target { return i.m_colour; }

DebugVertex ClearBgVS(uint vertex : SV_VertexID)
{
    DebugVertex o;
    const float2 corner = float2((vertex & 1) ? 1.0 : -1.0, (vertex & 2) ? -1.0 : 1.0);
    o.m_position = float4(corner * float2(0.45, 0.06) + float2(0.0, -0.9), 0.0, 1.0);
    o.m_colour = float4(0.0, 0.0, 0.0, 0.6);
    return o;
}

// One 12-triangle box per cell of the hierarchy level; empty cells collapse.
DebugVertex VisualiseOctreeVS(uint vertex : SV_VertexID)
{
    static const uint kCorners[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    uint w, h, d, levels;
    HierarchyTexture.GetDimensions(DebugRenderLevel, w, h, d, levels);
    const uint box = vertex / 36;
    const uint3 cell = uint3(box % w, (box / w) % w, box / (w * w));
    const uint value = HierarchyTexture.Load(int4(cell, DebugRenderLevel));
    const uint corner = kCorners[vertex % 36];
    const float3 g = (float3(cell + uint3(corner & 1, (corner >> 1) & 1, corner >> 2)) / w) * 2.0 - 1.0;
    DebugVertex o;
    o.m_position = value != 0 ? mul(float4(GridToWorldPosition(g), 1.0), ViewProjection) : float4(0, 0, 0, 0);
    o.m_colour = float4(UnpackPointCacheCell(value), 1.0);
    return o;
}

// ---- techniques -------------------------------------------------------------------------------

BlendState DebugBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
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

COMPUTE_TECHNIQUE(CountPointsInCells)
COMPUTE_TECHNIQUE(GenerateCellOffsets)
COMPUTE_TECHNIQUE(GenerateCellOffsets2)
COMPUTE_TECHNIQUE(AssignPointsToCells)
COMPUTE_TECHNIQUE(GenerateHierarchyLevel0)
COMPUTE_TECHNIQUE(GenerateHierarchyLevel)
COMPUTE_TECHNIQUE(GenerateAOInteractions)
COMPUTE_TECHNIQUE(PerformAOInteractions)
COMPUTE_TECHNIQUE(ResolveAOInteractions)
COMPUTE_TECHNIQUE(ApplyAOResultsToPoints)
COMPUTE_TECHNIQUE(ApplyLightColourPoints)
COMPUTE_TECHNIQUE(AnalyseTilesForAO)
COMPUTE_TECHNIQUE(ApplyAOResults)

technique11 VisualisePoints
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualisePointsVS()));
        SetGeometryShader(CompileShader(gs_5_0, VisualisePointsGS()));
        SetPixelShader(CompileShader(ps_5_0, DebugPS()));
        SetBlendState(DebugBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DebugDepth, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 ClearBg
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ClearBgVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, DebugPS()));
        SetBlendState(DebugBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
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
