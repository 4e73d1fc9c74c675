// The point cache's programs: the two-level counting sort of the surface points into grid
// cells, the hierarchy of lit colour per cell, and the debug views of points and cells.
//
// Points are PBGIPoint records in grid space (the cube -1..1). A point's cell in a grid of
// R cells per axis is (q x R) >> 16 per axis, q its 16-bit coordinate: integer arithmetic,
// so with N a multiple of 64 every fine cell lies inside exactly one coarse cell. A cell
// range is (start, count). Counts are read from element 0 of the count buffer, which the node
// clamps to the point buffer's capacity. Per-point kernels run 256 threads per
// group and take y x MAXGROUPSPERDIMENSION + x as their group index (folded dispatches).

#include "ShaderSharedStructures.h"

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
