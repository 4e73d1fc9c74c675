// The coarse distance volume of an object layer, in the layer's own space. The layer's
// triangles are drawn into depth slices of 32-bit words (quantised distance and an inside
// flag, kept by atomic minimum), the words become signed float distances, 32 blur passes
// spread them outwards and two column sweeps correct the sign far from the surface.
//
// Positions are in volume units: SDFTRANSFORM maps the layer's space to the unit cube,
// then x 2 - 1; voxel (x, y, z) sits at (x, y, z) x INVSDFSIZE x 2 - 1.

// The mesh as the object passes read it: corner k of a part's draw is entry
// VERTEXINDEX0 + k of the triangle index list, its position that vertex's row.
StructuredBuffer<float4> ObjectPositionBuffer : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> ObjectIndexBuffer : OBJECTINDEXBUFFER;
int ObjectHasIndexBuffer : OBJECTHASINDEXBUFFER = 0;
uint VertexIndex0 : VERTEXINDEX0 = 0;
uint VertexIndex0BufferIndex : VERTEXINDEX0BUFFERINDEX = 0;
StructuredBuffer<uint> VertexIndex0Buffer : VERTEXINDEX0BUFFER;
uint VertexBaseIndex : VERTEXBASEINDEX = 0;
uint EnableDeformers : ENABLEDEFORMERS = 0;

float4x4 SDFTransform : SDFTRANSFORM;
uint SliceCount : SLICECOUNT = 64;
float3 SDFSize : SDFSIZE = float3(64.0, 64.0, 64.0);
float3 InvSDFSize : INVSDFSIZE = float3(1.0 / 64.0, 1.0 / 64.0, 1.0 / 64.0);
uint SDFWidth : SDFWIDTH = 64;
uint SDFHeight : SDFHEIGHT = 64;
uint SDFDepth : SDFDEPTH = 64;
uint UseSignedDistances : USESIGNEDDISTANCES = 1;

[[spv::format_r32ui]] RWTexture3D<uint> RWSliceTexture : RWSLICETEXTURE;
Texture3D<uint> SliceTexture : SLICETEXTURE;
Texture3D<float> SliceVolumeTexture : SLICEVOLUMETEXTURE;
[[spv::format_r32f]] RWTexture3D<float> RWSliceVolumeTexture : RWSLICEVOLUMETEXTURE;
Texture3D<float4> ColourVolumeTexture : COLOURVOLUMETEXTURE;
Texture3D<float2> UVVolumeTexture : UVVOLUMETEXTURE;
Texture2D<float4> SliceColourTexture : SLICECOLOURTEXTURE;
Texture2D<float2> SliceUVTexture : SLICEUVTEXTURE;

DepthStencilState SDFNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};
RasterizerState SDFNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};
BlendState SDFNoBlend
{
    BlendEnable[0] = FALSE;
};

uint3 VolumeSize()
{
    return uint3(SDFWidth, SDFHeight, SDFDepth);
}

float3 VoxelPosition(uint3 v)
{
    return float3(v) * InvSDFSize * 2.0 - 1.0;
}

// The point of triangle abc nearest to p.
float3 NearestPointOnTriangle(float3 p, float3 a, float3 b, float3 c)
{
    const float3 ab = b - a;
    const float3 ac = c - a;
    const float3 ap = p - a;
    const float d1 = dot(ab, ap);
    const float d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return a;
    const float3 bp = p - b;
    const float d3 = dot(ab, bp);
    const float d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return a + ab * (d1 / (d1 - d3));
    const float3 cp = p - c;
    const float d5 = dot(ab, cp);
    const float d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// ---------------------------------------------------------------------------------------
// RenderGeometry: one rectangle per triangle across its two wider axes (thin z: x across,
// y down; thin x: y across, z down; thin y: x across, z down), two voxels wider on each
// side, over the slices of its thin axis.

// One vertex-stage and one geometry-stage output type for every technique: the effect
// compiler routes every stream append of the file to the entry point's output.
struct GeometryVSOut
{
    float4 m_position : SV_Position;
    float3 m_volume : TEXCOORD0;
    uint m_slice : TEXCOORD1;
};

struct GeometryGSOut
{
    float4 m_position : SV_Position;
    nointerpolation float3 m_a : TEXCOORD0;
    nointerpolation float3 m_b : TEXCOORD1;
    nointerpolation float3 m_c : TEXCOORD2;
    nointerpolation float3 m_slices : TEXCOORD3; // thin axis, first slice, last slice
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
    GeometryVSOut o;
    o.m_volume = mul(float4(p, 1.0), SDFTransform).xyz * 2.0 - 1.0;
    o.m_position = float4(o.m_volume, 1.0);
    o.m_slice = 0;
    return o;
}

// The rectangle's two target axes for a thin axis (x, y of the target).
float2 TargetAxes(float3 p, uint thin)
{
    if (thin == 2)
        return p.xy;
    if (thin == 0)
        return p.yz;
    return p.xz;
}

[maxvertexcount(4)]
void RenderGeometryGS(triangle GeometryVSOut input[3], inout TriangleStream<GeometryGSOut> stream)
{
    const float3 low = min(input[0].m_volume, min(input[1].m_volume, input[2].m_volume));
    const float3 high = max(input[0].m_volume, max(input[1].m_volume, input[2].m_volume));
    const float3 extent = high - low;
    uint thin = 1;
    if (extent.z < min(extent.x, extent.y))
        thin = 2;
    else if (extent.x < extent.y)
        thin = 0;
    const float2 widen = TargetAxes(InvSDFSize, thin) * 4.0;
    const float2 lo = TargetAxes(low, thin) - widen;
    const float2 hi = TargetAxes(high, thin) + widen;
    const float first = max((low[thin] * 0.5 + 0.5) * SliceCount - 3.0, 0.0);
    const float last = min((high[thin] * 0.5 + 0.5) * SliceCount + 2.0, SliceCount - 1.0);

    GeometryGSOut o;
    o.m_a = input[0].m_volume;
    o.m_b = input[1].m_volume;
    o.m_c = input[2].m_volume;
    o.m_slices = float3(thin, first, last);
    o.m_slice = 0;
    const float2 corners[4] = {float2(lo.x, lo.y), float2(hi.x, lo.y), float2(lo.x, hi.y), float2(hi.x, hi.y)};
    for (uint i = 0; i < 4; ++i) {
        // Target rows run down from volume coordinate -1.
        o.m_position = float4(corners[i].x, -corners[i].y, 0.0, 1.0);
        stream.Append(o);
    }
    stream.RestartStrip();
}

float4 RenderGeometryPS(GeometryGSOut i) : SV_Target
{
    const uint2 pixel = uint2(i.m_position.xy);
    const uint thin = (uint)i.m_slices.x;
    const float3 n = normalize(cross(i.m_b - i.m_a, i.m_c - i.m_a));
    const uint first = (uint)i.m_slices.y;
    const uint last = (uint)i.m_slices.z;
    for (uint s = first; s <= last; ++s) {
        uint3 voxel = uint3(pixel.x, pixel.y, s);
        if (thin == 0)
            voxel = uint3(s, pixel.x, pixel.y);
        else if (thin == 1)
            voxel = uint3(pixel.x, s, pixel.y);
        if (any(voxel >= VolumeSize()))
            continue;
        const float3 p = VoxelPosition(voxel);
        const float3 c = NearestPointOnTriangle(p, i.m_a, i.m_b, i.m_c);
        float e = length(c - p);
        const bool inside = dot(c - p, n) >= 0.0;
        if (inside)
            e += 0.0003;
        const uint word = (uint)(min(e, 3.5) * 4793490.5) * 16 + (inside ? 0 : 1);
        uint previous;
        InterlockedMin(RWSliceTexture[voxel], word, previous);
    }
    return float4(0.0, 0.0, 0.0, 0.0);
}

technique11 RenderGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderGeometryVS()));
        SetGeometryShader(CompileShader(gs_5_0, RenderGeometryGS()));
        SetPixelShader(CompileShader(ps_5_0, RenderGeometryPS()));
        SetDepthStencilState(SDFNoDepth, 0);
        SetRasterizerState(SDFNoCull);
        SetBlendState(SDFNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
    }
}

// ---------------------------------------------------------------------------------------
// Slice passes: the quad drawn once per slice, each instance into its slice of the volume.

struct QuadVSIn
{
    float3 m_position : POSITION;
};

GeometryVSOut SliceVS(QuadVSIn v, uint instance : SV_InstanceID)
{
    GeometryVSOut o;
    o.m_position = float4(v.m_position.xy, 0.5, 1.0);
    o.m_volume = float3(0.0, 0.0, 0.0);
    o.m_slice = instance;
    return o;
}

[maxvertexcount(3)]
void SliceGS(triangle GeometryVSOut input[3], inout TriangleStream<GeometryGSOut> stream)
{
    for (uint i = 0; i < 3; ++i) {
        GeometryGSOut o;
        o.m_position = input[i].m_position;
        o.m_a = float3(0.0, 0.0, 0.0);
        o.m_b = float3(0.0, 0.0, 0.0);
        o.m_c = float3(0.0, 0.0, 0.0);
        o.m_slices = float3(0.0, 0.0, 0.0);
        o.m_slice = input[0].m_slice;
        stream.Append(o);
    }
    stream.RestartStrip();
}

float CopySlicesToVolumePS(GeometryGSOut i) : SV_Target
{
    const uint word = SliceTexture.Load(int4(uint2(i.m_position.xy), i.m_slice, 0));
    const float distance = (float)(word >> 4) * 3.5 / 16777215.0;
    return (word & 15) != 0 ? distance : -distance;
}

float BlurOutSlicesPS(GeometryGSOut i) : SV_Target
{
    const int3 voxel = int3(uint2(i.m_position.xy), i.m_slice);
    const float own = SliceVolumeTexture.Load(int4(voxel, 0));
    float value = abs(own);
    float sign = own < 0.0 ? -1.0 : 1.0;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                const int3 offset = int3(x, y, z);
                if (all(offset == int3(0, 0, 0)))
                    continue;
                const int3 v = voxel + offset;
                if (any(v < int3(0, 0, 0)) || any(v >= int3(VolumeSize())))
                    continue;
                const float neighbour = SliceVolumeTexture.Load(int4(v, 0));
                const float offer = abs(neighbour) + length(float3(offset) * 2.0 * InvSDFSize);
                if (offer < value) {
                    value = offer;
                    sign = neighbour < 0.0 ? -1.0 : 1.0;
                }
            }
    return value * sign;
}

#define SLICE_PASS(PS) \
    pass P0 { SetVertexShader(CompileShader(vs_5_0, SliceVS())); SetGeometryShader(CompileShader(gs_5_0, SliceGS())); \
             SetPixelShader(CompileShader(ps_5_0, PS())); SetDepthStencilState(SDFNoDepth, 0); \
             SetRasterizerState(SDFNoCull); SetBlendState(SDFNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF); }

technique11 CopySlicesToVolume { SLICE_PASS(CopySlicesToVolumePS) }
technique11 BlurOutSlices { SLICE_PASS(BlurOutSlicesPS) }

// ---------------------------------------------------------------------------------------
// Sign validation along z with a threshold of one voxel diagonal.

void ValidateColumn(uint2 column, bool reverse)
{
    if (column.x >= SDFWidth || column.y >= SDFHeight)
        return;
    const float threshold = length(2.0 * InvSDFSize);
    bool inside = false;
    for (uint step = 0; step < SDFDepth; ++step) {
        const uint z = reverse ? SDFDepth - 1 - step : step;
        const uint3 voxel = uint3(column, z);
        const float v = SliceVolumeTexture.Load(int4(voxel, 0));
        if (!inside && v < 0.0 && abs(v) < threshold)
            inside = true;
        RWSliceVolumeTexture[voxel] = (!inside && v < 0.0) ? abs(v) : v;
    }
}

[numthreads(8, 8, 1)]
void ValidateDistanceFieldCS(uint3 id : SV_DispatchThreadID)
{
    ValidateColumn(id.xy, false);
}

[numthreads(8, 8, 1)]
void ValidateDistanceFieldReverseCS(uint3 id : SV_DispatchThreadID)
{
    ValidateColumn(id.xy, true);
}

technique11 ValidateDistanceField
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, ValidateDistanceFieldCS())); }
}

technique11 ValidateDistanceFieldReverse
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, ValidateDistanceFieldReverseCS())); }
}
