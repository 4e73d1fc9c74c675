// Mesh to distance volume. The triangles are rasterised from three axis directions at once
// into a volume of 32-bit surface words (bits 0-19 the nearest triangle, 0xFFFFF for none;
// after rasterisation bits 20-31 the quantised distance to it), which jump flooding or a
// down- and up-sampling pyramid spreads over the whole volume; the final pass turns the
// nearest triangle of every voxel into a float distance (signed by the interpolated vertex
// normal), a UV and a colour, and two column sweeps correct signs far from the surface.
//
// Voxel (x, y, z) of a volume of size s sits at (x, y, z) / s x 2 - 1 in volume space and
// at that point through SDFTOWORLDTRANSFORM in world space. Triangle t is made of the
// vertices of elements 3t .. 3t + 2 of INDEXBUFFER, taken through WORLDTOSDFTRANSFORM and
// then SDFTOWORLDTRANSFORM.

StructuredBuffer<float4> VertexPositionBuffer : VERTEXPOSITIONBUFFER;
StructuredBuffer<float4> VertexNormalBuffer : VERTEXNORMALBUFFER;
StructuredBuffer<uint> PackedVertexNormalBuffer : PACKEDVERTEXNORMALBUFFER;
StructuredBuffer<uint> IndexBuffer : INDEXBUFFER;
StructuredBuffer<float2> UVBuffer : UVBUFFER;
uint PerIndexUVs : PERINDEXUVS = 0;
Texture2D<float4> MeshColourTexture : MESHCOLOURTEXTURE;
float MeshColourTextureWeight : MESHCOLOURTEXTUREWEIGHT = 0.0;

uint SDFWidth : SDFWIDTH = 64;
uint SDFHeight : SDFHEIGHT = 64;
uint SDFDepth : SDFDEPTH = 64;
float3 InvSDFSize : INVSDFSIZE = float3(1.0 / 64.0, 1.0 / 64.0, 1.0 / 64.0);
float3 SDFSize : SDFSIZE = float3(64.0, 64.0, 64.0);
float4x4 WorldToSDFTransform : WORLDTOSDFTRANSFORM;
float4x4 SDFToWorldTransform : SDFTOWORLDTRANSFORM;

[[spv::format_r32ui]] RWTexture3D<uint> RWDistanceVolumeTexture : RWDISTANCEVOLUMETEXTURE;
Texture3D<uint> DistanceVolumeTexture : DISTANCEVOLUMETEXTURE;
Texture3D<uint> PrevDistanceVolumeTexture : PREVDISTANCEVOLUMETEXTURE;
uint StepWidth : STEPWIDTH = 1;

[[spv::format_r32f]] RWTexture3D<float> RWSDFTexture : RWSDFTEXTURE;
[[spv::format_rgba32f]] RWTexture3D<float4> RWSDFPositionTexture : RWSDFPOSITIONTEXTURE;
[[spv::format_rg16f]] RWTexture3D<float2> RWSDFUVTexture : RWSDFUVTEXTURE;
[[spv::format_rgba8]] RWTexture3D<float4> RWSDFColourTexture : RWSDFCOLOURTEXTURE;
Texture3D<float> SDFTexture : SDFTEXTURE;
uint UseSignedDistances : USESIGNEDDISTANCES = 0;
float Threshold : THRESHOLD = 0.1;

SamplerState SDFMeshLinearWrap
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

DepthStencilState SDFMeshNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};
RasterizerState SDFMeshNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};
BlendState SDFMeshNoBlend
{
    BlendEnable[0] = FALSE;
};

static const uint kNoTriangle = 0xFFFFF;

uint3 VolumeSize()
{
    return uint3(SDFWidth, SDFHeight, SDFDepth);
}

bool InVolume(int3 v)
{
    return all(v >= int3(0, 0, 0)) && all(v < int3(VolumeSize()));
}

float3 VoxelWorldPosition(uint3 v)
{
    const float3 p = float3(v) * InvSDFSize * 2.0 - 1.0;
    return mul(float4(p, 1.0), SDFToWorldTransform).xyz;
}

uint TriangleVertex(uint t, uint corner)
{
    return IndexBuffer[t * 3 + corner];
}

float3 TriangleWorldPosition(uint t, uint corner)
{
    const float3 p = VertexPositionBuffer[TriangleVertex(t, corner)].xyz;
    return mul(mul(float4(p, 1.0), WorldToSDFTransform), SDFToWorldTransform).xyz;
}

// The point of triangle abc nearest to p, with its barycentric weights.
float3 NearestPointOnTriangle(float3 p, float3 a, float3 b, float3 c, out float3 weights)
{
    const float3 ab = b - a;
    const float3 ac = c - a;
    const float3 ap = p - a;
    const float d1 = dot(ab, ap);
    const float d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) {
        weights = float3(1.0, 0.0, 0.0);
        return a;
    }
    const float3 bp = p - b;
    const float d3 = dot(ab, bp);
    const float d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) {
        weights = float3(0.0, 1.0, 0.0);
        return b;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        const float v = d1 / (d1 - d3);
        weights = float3(1.0 - v, v, 0.0);
        return a + v * ab;
    }
    const float3 cp = p - c;
    const float d5 = dot(ab, cp);
    const float d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) {
        weights = float3(0.0, 0.0, 1.0);
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        const float w = d2 / (d2 - d6);
        weights = float3(1.0 - w, 0.0, w);
        return a + w * ac;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        weights = float3(0.0, 1.0 - w, w);
        return b + w * (c - b);
    }
    const float denom = 1.0 / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    weights = float3(1.0 - v - w, v, w);
    return a + ab * v + ac * w;
}

float DistanceToTriangle(float3 p, uint t)
{
    float3 weights;
    const float3 c = NearestPointOnTriangle(p, TriangleWorldPosition(t, 0), TriangleWorldPosition(t, 1),
                                           TriangleWorldPosition(t, 2), weights);
    return length(p - c);
}

// Offers the triangle of a word to a running nearest search: strictly nearer wins.
void OfferWord(uint word, float3 p, inout uint best, inout float bestDistance)
{
    const uint t = word & kNoTriangle;
    if (t == kNoTriangle)
        return;
    const float d = DistanceToTriangle(p, t);
    if (d < bestDistance) {
        bestDistance = d;
        best = t;
    }
}

// ---------------------------------------------------------------------------------------
// Rasterisation. Each triangle goes to the viewport of its dominant normal axis (0: x, D by
// H, z across and y down; 1: y, W by D, x across and z down; 2: z, W by H, x across and y
// down), enlarged by a pixel diagonal so that every voxel column it touches is drawn.

struct TriangleVSOut
{
    float4 m_position : SV_Position;
};

struct TriangleGSOut
{
    float4 m_position : SV_Position;
    nointerpolation uint4 m_range : TEXCOORD0;     // axis, first slice, last slice, triangle
    nointerpolation float3 m_a : TEXCOORD1;
    nointerpolation float3 m_b : TEXCOORD2;
    nointerpolation float3 m_c : TEXCOORD3;
    uint m_viewport : SV_ViewportArrayIndex;
};

TriangleVSOut RenderTrianglesVS(uint id : SV_VertexID)
{
    TriangleVSOut o;
    o.m_position = float4(0.0, 0.0, 0.0, 1.0);
    return o;
}

float2 ProjectToViewport(float3 p, uint axis)
{
    if (axis == 0)
        return float2(p.z, -p.y);
    if (axis == 1)
        return float2(p.x, -p.z);
    return float2(p.x, -p.y);
}

float2 OutwardNormal(float2 from, float2 to, float orientation)
{
    const float2 e = normalize(to - from);
    return float2(e.y, -e.x) * orientation;
}

[maxvertexcount(6)]
void RenderTrianglesGS(triangle TriangleVSOut input[3], uint primitive : SV_PrimitiveID,
                       inout TriangleStream<TriangleGSOut> stream)
{
    float3 v[3];
    for (uint k = 0; k < 3; ++k) {
        const float3 p = VertexPositionBuffer[TriangleVertex(primitive, k)].xyz;
        v[k] = mul(float4(p, 1.0), WorldToSDFTransform).xyz;
    }
    const float3 n = abs(cross(v[1] - v[0], v[2] - v[0]));
    uint axis = 1;
    if (n.z > max(n.x, n.y))
        axis = 2;
    else if (n.x > n.y)
        axis = 0;

    float2 q[3];
    for (uint i = 0; i < 3; ++i)
        q[i] = ProjectToViewport(v[i], axis);
    const float area = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x);
    if (area == 0.0)
        return;
    const float orientation = area > 0.0 ? 1.0 : -1.0;
    const float grow = 2.8284 / (float)min(SDFWidth, min(SDFHeight, SDFDepth));
    float2 edgeNormal[3];
    for (uint e = 0; e < 3; ++e)
        edgeNormal[e] = OutwardNormal(q[e], q[(e + 1) % 3], orientation);
    float2 corner[3];
    for (uint c = 0; c < 3; ++c) {
        // The moved edges into and out of the corner meet here.
        const float2 a = edgeNormal[(c + 2) % 3];
        const float2 b = edgeNormal[c];
        corner[c] = q[c] + grow * (a + b) / max(1.0 + dot(a, b), 1e-4);
    }

    const uint sizes[3] = {SDFWidth, SDFHeight, SDFDepth};
    const uint size = sizes[axis];
    const float lowest = min(v[0][axis], min(v[1][axis], v[2][axis]));
    const float highest = max(v[0][axis], max(v[1][axis], v[2][axis]));
    const int first = max((int)(size * (lowest * 0.5 + 0.5)), 0);
    const int last = min((int)(size * (highest * 0.5 + 0.5)) + 1, (int)size - 1);

    TriangleGSOut o;
    o.m_range = uint4(axis, (uint)first, (uint)max(last, -1 + first), primitive);
    o.m_a = TriangleWorldPosition(primitive, 0);
    o.m_b = TriangleWorldPosition(primitive, 1);
    o.m_c = TriangleWorldPosition(primitive, 2);
    o.m_viewport = axis == 0 ? 0 : (axis == 1 ? 1 : 2);
    // The enlarged triangle, then three repeats of its corners that add nothing.
    const uint order[6] = {0, 1, 2, 2, 0, 0};
    for (uint s = 0; s < 6; ++s) {
        o.m_position = float4(corner[order[s]], 0.0, 1.0);
        stream.Append(o);
    }
    stream.RestartStrip();
}

float4 RenderTrianglesPS(TriangleGSOut i) : SV_Target
{
    if ((int)i.m_range.z < (int)i.m_range.y)
        return float4(0.0, 0.0, 0.0, 0.0);
    const uint2 pixel = uint2(i.m_position.xy);
    const float scale = max(length(SDFToWorldTransform[0].xyz),
                            max(length(SDFToWorldTransform[1].xyz), length(SDFToWorldTransform[2].xyz)));
    for (uint s = i.m_range.y; s <= i.m_range.z; ++s) {
        uint3 voxel = uint3(pixel.x, pixel.y, s);
        if (i.m_range.x == 0)
            voxel = uint3(s, pixel.y, pixel.x);
        else if (i.m_range.x == 1)
            voxel = uint3(pixel.x, s, pixel.y);
        if (!InVolume(int3(voxel)))
            continue;
        const float3 p = VoxelWorldPosition(voxel);
        float3 weights;
        const float e = length(p - NearestPointOnTriangle(p, i.m_a, i.m_b, i.m_c, weights));
        const uint q = (uint)min(e / scale * 2047.5, 4095.0);
        uint previous;
        InterlockedMin(RWDistanceVolumeTexture[voxel], (q << 20) | i.m_range.w, previous);
    }
    return float4(0.0, 0.0, 0.0, 0.0);
}

technique11 RenderTriangles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderTrianglesVS()));
        SetGeometryShader(CompileShader(gs_5_0, RenderTrianglesGS()));
        SetPixelShader(CompileShader(ps_5_0, RenderTrianglesPS()));
        SetDepthStencilState(SDFMeshNoDepth, 0);
        SetRasterizerState(SDFMeshNoCull);
        SetBlendState(SDFMeshNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
    }
}

// ---------------------------------------------------------------------------------------
// Jump flooding: the nearest of the 27 triangles named at the step width's offsets. A
// position outside the volume reads as word 0 (triangle 0).

uint LoadOrZero(int3 v)
{
    uint3 size;
    DistanceVolumeTexture.GetDimensions(size.x, size.y, size.z);
    return (all(v >= int3(0, 0, 0)) && all(v < int3(size))) ? DistanceVolumeTexture.Load(int4(v, 0)) : 0;
}

[numthreads(4, 4, 4)]
void JumpFloodCS(uint3 id : SV_DispatchThreadID)
{
    if (!InVolume(int3(id)))
        return;
    const float3 p = VoxelWorldPosition(id);
    uint best = kNoTriangle;
    float bestDistance = 3.0e38;
    const int step = (int)StepWidth;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                OfferWord(LoadOrZero(int3(id) + int3(i, j, k) * step), p, best, bestDistance);
    RWDistanceVolumeTexture[id] = best;
}

technique11 JumpFlood
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, JumpFloodCS())); }
}

// ---------------------------------------------------------------------------------------
// The final pass: distance, UV and colour of the nearest point of each voxel's triangle.

float3 UnpackNormal(uint packed)
{
    const float3 n = float3(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF) * (2.0 / 255.0) - 1.0;
    return normalize(n);
}

void GenerateDistanceField(uint3 id, bool packedNormals)
{
    if (!InVolume(int3(id)))
        return;
    const uint t = LoadOrZero(int3(id)) & kNoTriangle;
    if (t == kNoTriangle) {
        RWSDFTexture[id] = 1000.0;
        RWSDFUVTexture[id] = float2(0.0, 0.0);
        RWSDFColourTexture[id] = float4(1.0, 1.0, 1.0, 1.0);
        return;
    }
    const float3 p = VoxelWorldPosition(id);
    float3 weights;
    const float3 c = NearestPointOnTriangle(p, TriangleWorldPosition(t, 0), TriangleWorldPosition(t, 1),
                                           TriangleWorldPosition(t, 2), weights);
    float distance = length(p - c);
    uint vertices[3];
    float3 normal = float3(0.0, 0.0, 0.0);
    for (uint k = 0; k < 3; ++k) {
        vertices[k] = TriangleVertex(t, k);
        const float3 n = packedNormals ? UnpackNormal(PackedVertexNormalBuffer[vertices[k]])
                                       : normalize(VertexNormalBuffer[vertices[k]].xyz);
        normal += n * weights[k];
    }
    normal = normalize(normal);
    if (UseSignedDistances != 0 && dot(p - c, normal) < 0.0)
        distance = -distance;

    float2 uv = float2(0.0, 0.0);
    for (uint u = 0; u < 3; ++u)
        uv += UVBuffer[PerIndexUVs != 0 ? t * 3 + u : vertices[u]] * weights[u];
    float4 colour = float4(0.0, 0.0, 0.0, 0.0);
    if (MeshColourTextureWeight > 0.0)
        colour = MeshColourTexture.SampleLevel(SDFMeshLinearWrap, uv, 0);

    RWSDFTexture[id] = distance;
    RWSDFPositionTexture[id] = float4(c * 0.5 + 0.5, distance);
    RWSDFUVTexture[id] = uv;
    RWSDFColourTexture[id] = colour;
}

[numthreads(4, 4, 4)]
void GenerateDistanceFieldFloatNormalsCS(uint3 id : SV_DispatchThreadID)
{
    GenerateDistanceField(id, false);
}

[numthreads(4, 4, 4)]
void GenerateDistanceFieldPackedNormalsCS(uint3 id : SV_DispatchThreadID)
{
    GenerateDistanceField(id, true);
}

technique11 GenerateDistanceFieldFloatNormals
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldFloatNormalsCS())); }
}

technique11 GenerateDistanceFieldPackedNormals
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDistanceFieldPackedNormalsCS())); }
}

// ---------------------------------------------------------------------------------------
// Sign validation along z: negative values before the first (or, walking back, after the
// last) negative value close to the surface are made positive.

void ValidateColumn(uint2 column, bool reverse)
{
    if (column.x >= SDFWidth || column.y >= SDFHeight)
        return;
    bool inside = false;
    for (uint step = 0; step < SDFDepth; ++step) {
        const uint z = reverse ? SDFDepth - 1 - step : step;
        const uint3 voxel = uint3(column, z);
        float v = SDFTexture.Load(int4(voxel, 0));
        if (!inside && v < 0.0 && abs(v) < Threshold)
            inside = true;
        RWSDFTexture[voxel] = (!inside && v < 0.0) ? abs(v) : v;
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

// ---------------------------------------------------------------------------------------
// The pyramid: down a level by taking the nearest of the eight finer voxels' triangles,
// grow each level by one voxel, and up again letting the coarser result replace a finer
// voxel's triangle when nearer. The size parameters are those of the level being written.

[numthreads(4, 4, 4)]
void DownsampleDistanceFieldCS(uint3 id : SV_DispatchThreadID)
{
    if (!InVolume(int3(id)))
        return;
    const float3 p = VoxelWorldPosition(id);
    uint3 finer;
    DistanceVolumeTexture.GetDimensions(finer.x, finer.y, finer.z);
    uint best = 0xFFFFFFFF;
    float bestDistance = 3.0e38;
    for (uint i = 0; i < 8; ++i) {
        const uint3 v = id * 2 + uint3(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        if (any(v >= finer))
            continue;
        OfferWord(DistanceVolumeTexture.Load(int4(v, 0)), p, best, bestDistance);
    }
    RWDistanceVolumeTexture[id] = best;
}

[numthreads(4, 4, 4)]
void GrowDistanceFieldCS(uint3 id : SV_DispatchThreadID)
{
    if (!InVolume(int3(id)))
        return;
    const float3 p = VoxelWorldPosition(id);
    const uint own = DistanceVolumeTexture.Load(int4(id, 0));
    uint best = kNoTriangle;
    float bestDistance = 3.0e38;
    for (int k = -1; k <= 1; ++k)
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const int3 v = int3(id) + int3(i, j, k);
                if (InVolume(v))
                    OfferWord(DistanceVolumeTexture.Load(int4(v, 0)), p, best, bestDistance);
            }
    RWDistanceVolumeTexture[id] = best == kNoTriangle ? own : best;
}

[numthreads(4, 4, 4)]
void UpsampleDistanceFieldCS(uint3 id : SV_DispatchThreadID)
{
    if (!InVolume(int3(id)))
        return;
    const float3 p = VoxelWorldPosition(id);
    uint3 finer;
    DistanceVolumeTexture.GetDimensions(finer.x, finer.y, finer.z);
    uint best = 0xFFFFFFFF;
    float bestDistance = 3.0e38;
    if (all(id < finer))
        OfferWord(DistanceVolumeTexture.Load(int4(id, 0)), p, best, bestDistance);
    OfferWord(PrevDistanceVolumeTexture.Load(int4(id / 2, 0)), p, best, bestDistance);
    RWDistanceVolumeTexture[id] = best;
}

technique11 DownsampleDistanceField
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, DownsampleDistanceFieldCS())); }
}

technique11 GrowDistanceField
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GrowDistanceFieldCS())); }
}

technique11 UpsampleDistanceField
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, UpsampleDistanceFieldCS())); }
}
