// Sparse voxels of an object layer. The layer is drawn into an array of eight R32_FLOAT
// slices (a group of the grid's depth slices, the first at SLICEOFFSET): each triangle goes
// to every slice of the group that its depth range meets, and a texel keeps the surface's
// offset from the slice centre (slices that hold nothing read 100000). Each slice is then
// compacted: level 0 appends one voxel per occupied texel and writes its address into the
// cell index pyramid; every further level appends one cell per 2 x 2 block that holds
// anything; the last level writes the slice's root cell as its header. Addresses are
// offset by ADDRESSOFFSET, the totals written before this slice, so they are final
// addresses in the joined buffers. The join copies each slice's voxels and cells there.

#include "ShaderSharedStructures.h"

// The mesh as the object passes read it: corner k of a part's draw is entry
// VERTEXINDEX0 + k of the triangle index list, its position that vertex's row.
StructuredBuffer<float4> ObjectPositionBuffer : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> ObjectIndexBuffer : OBJECTINDEXBUFFER;
int ObjectHasIndexBuffer : OBJECTHASINDEXBUFFER = 0;
uint VertexIndex0 : VERTEXINDEX0 = 0;
uint VertexIndex0BufferIndex : VERTEXINDEX0BUFFERINDEX = 0;
StructuredBuffer<uint> VertexIndex0Buffer : VERTEXINDEX0BUFFER;
uint VertexBaseIndex : VERTEXBASEINDEX = 0;

float4x4 SDFTransform : SDFTRANSFORM;
uint SliceCount : SLICECOUNT = 128;
float3 SDFSize : SDFSIZE = float3(128.0, 128.0, 128.0);
float3 InvSDFSize : INVSDFSIZE = float3(1.0 / 128.0, 1.0 / 128.0, 1.0 / 128.0);
uint SDFWidth : SDFWIDTH = 128;
uint SDFHeight : SDFHEIGHT = 128;
uint SDFDepth : SDFDEPTH = 128;
uint SliceOffset : SLICEOFFSET = 0;
uint DepthSlice : DEPTHSLICE = 0;
uint AddressOffset : ADDRESSOFFSET = 0;
uint VoxelOffset : VOXELOFFSET = 0;
uint SourceOffset : SOURCEOFFSET = 0;
uint NumElementsToCopy : NUMELEMENTSTOCOPY = 0;

Texture2DArray<float> SliceTexture : SLICETEXTURE;
Texture2D<uint> CellIndexBuffer : CELLINDEXBUFFER;
RWStructuredBuffer<VoxelGeneratorVoxel> RWVoxelBuffer : RWVOXELBUFFER;
RWStructuredBuffer<VoxelCell> RWCellAddressBuffer : RWCELLADDRESSBUFFER;
StructuredBuffer<VoxelGeneratorVoxel> VoxelBuffer : VOXELBUFFER;
StructuredBuffer<VoxelCell> CellAddressBuffer : CELLADDRESSBUFFER;

#define EMPTY_SLICE_TEXEL 100000.0

DepthStencilState VoxelNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};
DepthStencilState VoxelNearest
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS;
};
RasterizerState VoxelNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};
BlendState VoxelNoBlend
{
    BlendEnable[0] = FALSE;
};

// ---------------------------------------------------------------------------------------
// RenderGeometry: the triangles seen along depth, into every slice of the group that their
// depth range meets (a slice s holds depths s .. s + 1 in voxel units, upper end excluded).

struct GeometryVSOut
{
    float4 m_position : SV_Position;
    float3 m_grid : GRIDPOSITION; // voxel units
};

struct GeometryGSOut
{
    float4 m_position : SV_Position;
    nointerpolation float4 m_plane : SLICEPLANE; // dz/dx, dz/dy, z at the origin, slice depth
    uint m_slice : SV_RenderTargetArrayIndex;
};

uint PartCorner(uint i)
{
    uint offset = VertexIndex0;
    if ((offset & 0x80000000u) != 0)
        offset = VertexIndex0Buffer[VertexIndex0BufferIndex];
    return i + offset;
}

uint CornerVertex(uint k)
{
    if (ObjectHasIndexBuffer != 0)
        return ObjectIndexBuffer[k] + VertexBaseIndex;
    return k;
}

GeometryVSOut RenderGeometryVS(uint id : SV_VertexID)
{
    const float3 p = ObjectPositionBuffer[CornerVertex(PartCorner(id))].xyz;
    const float3 unit = mul(float4(p, 1.0), SDFTransform).xyz;
    GeometryVSOut o;
    o.m_grid = unit * SDFSize;
    // Target rows run down from grid row 0.
    o.m_position = float4(unit.x * 2.0 - 1.0, 1.0 - unit.y * 2.0, 0.5, 1.0);
    return o;
}

[maxvertexcount(24)]
void RenderGeometryGS(triangle GeometryVSOut input[3], inout TriangleStream<GeometryGSOut> stream)
{
    const float3 a = input[0].m_grid;
    const float3 b = input[1].m_grid;
    const float3 c = input[2].m_grid;
    const float3 n = cross(b - a, c - a);
    // Seen edge-on along depth the triangle covers no texel.
    if (abs(n.z) < 1e-12)
        return;
    const float dzdx = -n.x / n.z;
    const float dzdy = -n.y / n.z;
    const float z0 = a.z - dzdx * a.x - dzdy * a.y;
    const float low = min(a.z, min(b.z, c.z));
    const float high = max(a.z, max(b.z, c.z));
    for (uint s = 0; s < 8; ++s) {
        const float slice = (float)(SliceOffset + s);
        if (SliceOffset + s >= SliceCount || high < slice || low >= slice + 1.0)
            continue;
        GeometryGSOut o;
        o.m_plane = float4(dzdx, dzdy, z0, slice);
        o.m_slice = s;
        for (uint i = 0; i < 3; ++i) {
            o.m_position = input[i].m_position;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}

struct SliceOut
{
    float m_value : SV_Target;
    float m_depth : SV_Depth;
};

SliceOut RenderGeometryPS(GeometryGSOut i)
{
    const float2 texel = i.m_position.xy; // pixel centres, in voxel units
    const float z = i.m_plane.z + i.m_plane.x * texel.x + i.m_plane.y * texel.y;
    const float reach = 0.5 * (abs(i.m_plane.x) + abs(i.m_plane.y));
    const float slice = i.m_plane.w;
    if (z + reach < slice || z - reach >= slice + 1.0)
        discard;
    SliceOut o;
    o.m_value = clamp(z - (slice + 0.5), -0.5, 0.5);
    o.m_depth = saturate(abs(o.m_value));
    return o;
}

technique11 RenderGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderGeometryVS()));
        SetGeometryShader(CompileShader(gs_5_0, RenderGeometryGS()));
        SetPixelShader(CompileShader(ps_5_0, RenderGeometryPS()));
        SetDepthStencilState(VoxelNearest, 0);
        SetRasterizerState(VoxelNoCull);
        SetBlendState(VoxelNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
    }
}

// ---------------------------------------------------------------------------------------
// Compaction: the quad over one level of the cell index pyramid.

struct QuadVSIn
{
    float3 m_position : POSITION;
};

float4 QuadVS(QuadVSIn v) : SV_Position
{
    return float4(v.m_position.xy, 0.5, 1.0);
}

uint CompactCellsInLevel0PS(float4 position : SV_Position) : SV_Target
{
    const uint2 texel = uint2(position.xy);
    const float value = SliceTexture.Load(int4(texel, SliceOffset, 0));
    if (!(value < EMPTY_SLICE_TEXEL * 0.5))
        return VOXEL_NO_ADDRESS;
    const uint index = RWVoxelBuffer.IncrementCounter();
    VoxelGeneratorVoxel voxel;
    voxel.m_position = PackVoxelPosition(uint3(texel, DepthSlice));
    voxel.m_value = asuint(value);
    RWVoxelBuffer[index] = voxel;
    return AddressOffset + index;
}

// The four children of block (x, y) of the level below, child (i, j) at i + 2 j.
uint4 Children(uint2 cell)
{
    const int2 base = int2(cell * 2);
    return uint4(CellIndexBuffer.Load(int3(base, 0)), CellIndexBuffer.Load(int3(base + int2(1, 0), 0)),
                 CellIndexBuffer.Load(int3(base + int2(0, 1), 0)), CellIndexBuffer.Load(int3(base + int2(1, 1), 0)));
}

uint CompactCellsInLevelPS(float4 position : SV_Position) : SV_Target
{
    const uint4 children = Children(uint2(position.xy));
    if (all(children == VOXEL_NO_ADDRESS))
        return VOXEL_NO_ADDRESS;
    const uint index = RWCellAddressBuffer.IncrementCounter();
    VoxelCell cell;
    cell.m_children = children;
    RWCellAddressBuffer[index] = cell;
    return AddressOffset + index;
}

// The root of the slice: its header.
[numthreads(1, 1, 1)]
void CompactCellsInLevelLastCS()
{
    VoxelCell cell;
    cell.m_children = Children(uint2(0, 0));
    RWCellAddressBuffer[DepthSlice] = cell;
}

#define QUAD_PASS(PS) \
    pass P0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetGeometryShader(NULL); \
             SetPixelShader(CompileShader(ps_5_0, PS())); SetDepthStencilState(VoxelNoDepth, 0); \
             SetRasterizerState(VoxelNoCull); SetBlendState(VoxelNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF); }

technique11 CompactCellsInLevel0 { QUAD_PASS(CompactCellsInLevel0PS) }
technique11 CompactCellsInLevel { QUAD_PASS(CompactCellsInLevelPS) }
technique11 CompactCellsInLevelLast
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CompactCellsInLevelLastCS())); }
}

// ---------------------------------------------------------------------------------------
// The join.

[numthreads(64, 1, 1)]
void CompileVoxelBuffersCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    VoxelBuffer.GetDimensions(count, stride);
    if (id.x >= count)
        return;
    RWVoxelBuffer[VoxelOffset + id.x] = VoxelBuffer[id.x];
}

[numthreads(64, 1, 1)]
void CopyIndexBuffersCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumElementsToCopy)
        return;
    RWCellAddressBuffer[VoxelOffset + AddressOffset + id.x] = CellAddressBuffer[SourceOffset + id.x];
}

technique11 CompileVoxelBuffers
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CompileVoxelBuffersCS())); }
}

technique11 CopyIndexBuffers
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyIndexBuffersCS())); }
}
