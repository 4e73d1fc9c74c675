// The object deform effect: the compute passes that change a mesh's vertex data on the GPU
// (point caches, morphs, folding, skinning, smoothing, normals and bounds). One thread per
// element, 64 per group along x; a thread past its pass's count does nothing. Position
// passes read the rest positions from VertexBuffer and write x, y and z to RWVertexBuffer,
// keeping the rest position's w. Matrices multiply row vectors from the left.
//
// Every write checks the element count of its target: what does not fit is dropped.
// Elements of 12 bytes (three floats) are read and written as plain float arrays.

// ---- buffers -----------------------------------------------------------------------------

StructuredBuffer<float4> VertexBuffer : VERTEXBUFFER;
RWStructuredBuffer<float4> RWVertexBuffer : RWVERTEXBUFFER;
StructuredBuffer<float> PointBuffer : POINTBUFFER;          // 3 floats a point, frame after frame
StructuredBuffer<float4> MorphPointBuffer : MORPHPOINTBUFFER;

StructuredBuffer<uint> ChunkIndexBuffer : CHUNKINDEXBUFFER;
StructuredBuffer<float4> ChunkTransformBuffer : CHUNKTRANSFORMBUFFER; // 4 float4 a chunk
StructuredBuffer<float> BindPoseBuffer : BINDPOSEBUFFER;     // 3 floats a point

StructuredBuffer<uint2> PLAPolygonOffsetCountBuffer : PLAPOLYGONOFFSETCOUNTBUFFER;
StructuredBuffer<uint> PLAPolygonIndexBuffer : PLAPOLYGONINDEXBUFFER;
StructuredBuffer<float2> PLAPolygonUVBuffer : PLAPOLYGONUVBUFFER;
RWStructuredBuffer<uint2> RWPolygonOffsetCountBuffer : RWPOLYGONOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWPolygonIndexBuffer : RWPOLYGONINDEXBUFFER;
RWStructuredBuffer<float2> RWPolygonUVBuffer : RWPOLYGONUVBUFFER;
RWStructuredBuffer<uint> RWPolygonCountBuffer : RWPOLYGONCOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexCountBuffer : RWVERTEXCOUNTBUFFER;

StructuredBuffer<uint2> BoneIndexBuffer : BONEINDEXBUFFER;   // four 16-bit binding indices
StructuredBuffer<uint> BoneWeightBuffer : BONEWEIGHTBUFFER;  // four 8-bit weights
StructuredBuffer<float4> SkinBoneTransforms : SKINBONETRANSFORMS; // 4 float4 a record
StructuredBuffer<float4> FalloffBones : FALLOFFBONES;             // 12 float4 a record
StructuredBuffer<uint2> WeightMapCountOffsetBuffer : WEIGHTMAPCOUNTOFFSETBUFFER;
StructuredBuffer<uint2> WeightMapIndexValueBuffer : WEIGHTMAPINDEXVALUEBUFFER;
RWStructuredBuffer<uint> RWColourBuffer : RWCOLOURBUFFER;

StructuredBuffer<uint2> SmoothingListBuffer : SMOOTHINGLISTBUFFER;
StructuredBuffer<uint> SmoothingIndexBuffer : SMOOTHINGINDEXBUFFER;
StructuredBuffer<float> SubpatchWeightBuffer : SUBPATCHWEIGHTBUFFER;

StructuredBuffer<float4> NormalBuffer : NORMALBUFFER;        // polygon normals, w = weight
StructuredBuffer<float> TangentBinormalBuffer : TANGENTBINORMALBUFFER; // 6 floats a polygon
StructuredBuffer<uint2> VertexPolygonListBuffer : VERTEXPOLYGONLISTBUFFER;
StructuredBuffer<uint> VertexPolygonIndexBuffer : VERTEXPOLYGONINDEXBUFFER;
StructuredBuffer<uint> PolygonSmoothGroupBuffer : POLYGONSMOOTHGROUPBUFFER;
StructuredBuffer<uint> PolygonMaterialIndexBuffer : POLYGONMATERIALINDEXBUFFER;
StructuredBuffer<uint> RemapIndexBuffer : REMAPINDEXBUFFER;
StructuredBuffer<uint> IndexCountBuffer : INDEXCOUNTBUFFER;
StructuredBuffer<uint> IndexOffsetBuffer : INDEXOFFSETBUFFER;
RWStructuredBuffer<float4> RWTangentBuffer : RWTANGENTBUFFER;
StructuredBuffer<uint> VertexCountBuffer : VERTEXCOUNTBUFFER;

StructuredBuffer<uint2> PolygonListBuffer : POLYGONLISTBUFFER;
StructuredBuffer<uint> PolygonIndexBuffer : POLYGONINDEXBUFFER;
StructuredBuffer<uint> DestPolygonIndexBuffer : DESTPOLYGONINDEXBUFFER;
StructuredBuffer<uint> PolygonCountBuffer : POLYGONCOUNTBUFFER;
RWStructuredBuffer<int> RWNormalUintBuffer : RWNORMALUINTBUFFER;   // 4 words a vertex
StructuredBuffer<int> NormalUintBuffer : NORMALUINTBUFFER;
RWStructuredBuffer<float4> RWNormalBuffer : RWNORMALBUFFER;

StructuredBuffer<uint> PointCountBuffer : POINTCOUNTBUFFER;
StructuredBuffer<float> MinMaxBuffer : MINMAXBUFFER;         // pairs of 3-float corners
RWStructuredBuffer<float> RWMinMaxBuffer : RWMINMAXBUFFER;
RWStructuredBuffer<float4> RWBoundsBuffer : RWBOUNDSBUFFER;

Texture2D<float4> WeightTexture : WEIGHTTEXTURE;

SamplerState WeightTextureSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

// ---- parameters --------------------------------------------------------------------------

uint PointCount : POINTCOUNT;
uint FrameIndex0 : FRAMEINDEX0;
uint FrameIndex1 : FRAMEINDEX1;
float FrameInterpolate : FRAMEINTERPOLATE;
float MDDBlendDestCoeff : MDDBLENDDESTCOEFF;
float4x4 MDDSpaceTransform : MDDSPACETRANSFORM;
float4x4 MDDWeightTransform : MDDWEIGHTTRANSFORM;
uint PLAPolygonCount : PLAPOLYGONCOUNT;
uint PLAPolygonOffset : PLAPOLYGONOFFSET;
uint PLAPolygonIndexOffset : PLAPOLYGONINDEXOFFSET;
float MorphWeight : MORPHWEIGHT;
float4x4 WeightTextureTransform : WEIGHTTEXTURETRANSFORM;
uint FalloffBoneTransformCount : FALLOFFBONETRANSFORMCOUNT;
uint SkinBoneTransformCount : SKINBONETRANSFORMCOUNT;
uint WeightMapIndex : WEIGHTMAPINDEX;
float SmoothInterpolation : SMOOTHINTERPOLATION;
uint UseRemappedVertices : USEREMAPPEDVERTICES;
uint NumPolygons : NUMPOLYGONS;
uint UsePolygonCountBuffer : USEPOLYGONCOUNTBUFFER;
uint IndexCountIndex : INDEXCOUNTINDEX;
uint UseIndexCountBuffer : USEINDEXCOUNTBUFFER;
float SmoothingThreshold : SMOOTHINGTHRESHOLD;
float SmoothingAngleTable[32] : SMOOTHINGANGLETABLE;
uint UsePointCountBuffer : USEPOINTCOUNTBUFFER;
uint MaxNumBounds : MAXNUMBOUNDS;

static const uint kMaxListEntries = 100;
static const float kBoundsLimit = 1000000.0;

// ---- helpers -----------------------------------------------------------------------------

uint RWVertexCapacity()
{
    uint count, stride;
    RWVertexBuffer.GetDimensions(count, stride);
    return count;
}

void WritePosition(uint i, float3 p, float w)
{
    if (i < RWVertexCapacity())
        RWVertexBuffer[i] = float4(p, w);
}

float3 LoadPoint(uint frame, uint i)
{
    uint at = (frame * PointCount + i) * 3;
    return float3(PointBuffer[at], PointBuffer[at + 1], PointBuffer[at + 2]);
}

float3 CachedPoint(uint i)
{
    return lerp(LoadPoint(FrameIndex0, i), LoadPoint(FrameIndex1, i), FrameInterpolate);
}

// The point-cache blend shared by the MDD passes, from the cached position c.
float3 BlendCached(float3 rest, float3 current, float3 c)
{
    float3 d = mul(float4(c - rest, 1.0), MDDSpaceTransform).xyz;
    float f = 1.0 - min(length(mul(float4(rest, 1.0), MDDWeightTransform).xyz), 1.0);
    float k = clamp(1.0 + MDDBlendDestCoeff - f, 0.0, 1.0);
    return rest + k * (current - rest) + f * d;
}

// The weight of the point's last entry for map k, 0 without one.
float WeightMapWeight(uint i, uint k)
{
    uint lists, stride;
    WeightMapCountOffsetBuffer.GetDimensions(lists, stride);
    if (i >= lists)
        return 0.0;
    uint2 list = WeightMapCountOffsetBuffer[i];
    float weight = 0.0;
    for (uint e = 0; e < list.x; e++) {
        uint2 entry = WeightMapIndexValueBuffer[list.y + e];
        if (entry.x == k)
            weight = asfloat(entry.y);
    }
    return weight;
}

// Element count of a per-vertex or per-polygon pass.
uint PassCount()
{
    if (PointCount & 0x80000000u)
        return VertexCountBuffer[0];
    return PointCount;
}

float FalloffValue(uint r, uint k)
{
    return FalloffBones[r * 12 + k / 4][k % 4];
}

// ---- vertex animation --------------------------------------------------------------------

[numthreads(64, 1, 1)]
void ApplyPLADeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount)
        return;
    float4 rest = VertexBuffer[i];
    float3 c = CachedPoint(i);
    WritePosition(i, rest.xyz + MDDBlendDestCoeff * (c - rest.xyz), rest.w);
}

[numthreads(64, 1, 1)]
void ApplyPLAIndexDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint j = id.x;
    if (j >= PLAPolygonCount)
        return;
    uint polygonCapacity, cornerCapacity, uvCapacity, stride;
    RWPolygonOffsetCountBuffer.GetDimensions(polygonCapacity, stride);
    RWPolygonIndexBuffer.GetDimensions(cornerCapacity, stride);
    RWPolygonUVBuffer.GetDimensions(uvCapacity, stride);
    uint2 polygon = PLAPolygonOffsetCountBuffer[j + PLAPolygonOffset];
    if (j < polygonCapacity)
        RWPolygonOffsetCountBuffer[j] = polygon;
    uint largest = 0;
    for (uint k = 0; k < polygon.y; k++) {
        uint from = polygon.x + k + PLAPolygonIndexOffset;
        uint to = polygon.x + k;
        uint vertex = PLAPolygonIndexBuffer[from];
        largest = max(largest, vertex + 1);
        if (to < cornerCapacity)
            RWPolygonIndexBuffer[to] = vertex;
        if (to < uvCapacity)
            RWPolygonUVBuffer[to] = PLAPolygonUVBuffer[from];
    }
    uint ignored;
    InterlockedAdd(RWPolygonCountBuffer[0], 1, ignored);
    InterlockedMax(RWVertexCountBuffer[0], largest, ignored);
}

[numthreads(64, 1, 1)]
void ApplyMDDDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount)
        return;
    float4 rest = VertexBuffer[i];
    float3 current = RWVertexBuffer[i].xyz;
    WritePosition(i, BlendCached(rest.xyz, current, CachedPoint(i)), rest.w);
}

[numthreads(64, 1, 1)]
void ApplyMDDChunkAnimationDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount)
        return;
    float4 rest = VertexBuffer[i];
    float3 current = RWVertexBuffer[i].xyz;
    float4 b = float4(BindPoseBuffer[i * 3], BindPoseBuffer[i * 3 + 1], BindPoseBuffer[i * 3 + 2], 1.0);
    uint chunk = ChunkIndexBuffer[i] * 4;
    float3 c = float3(dot(b, ChunkTransformBuffer[chunk]), dot(b, ChunkTransformBuffer[chunk + 1]),
                      dot(b, ChunkTransformBuffer[chunk + 2]));
    WritePosition(i, BlendCached(rest.xyz, current, c), rest.w);
}

[numthreads(64, 1, 1)]
void ApplyFoldDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount)
        return;
    float3 fold = float3(PointBuffer[i * 3], PointBuffer[i * 3 + 1], PointBuffer[i * 3 + 2]);
    WritePosition(i, fold, VertexBuffer[i].w);
}

[numthreads(64, 1, 1)]
void ApplyMorphCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount)
        return;
    float3 current = RWVertexBuffer[i].xyz;
    float4 m = MorphPointBuffer[i];
    WritePosition(i, current + MorphWeight * m.w * (m.xyz - current), VertexBuffer[i].w);
}

[numthreads(64, 1, 1)]
void ApplyMorphWeightTextureCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount)
        return;
    float3 current = RWVertexBuffer[i].xyz;
    float4 m = MorphPointBuffer[i];
    float3 q = mul(float4(current, 1.0), WeightTextureTransform).xyz;
    float2 uv = float2(0.5 + 0.5 * q.x, 1.0 - (0.5 + 0.5 * q.z));
    float t = WeightTexture.SampleLevel(WeightTextureSampler, uv, 0).x;
    t = saturate(t * saturate(10.0 * current.y));
    WritePosition(i, current + m.xyz * MorphWeight * m.w * t, VertexBuffer[i].w);
}

// ---- skinning ----------------------------------------------------------------------------

// (p . record row 0, row 1, row 2) of skin record r.
float3 SkinTransform(uint r, float4 p)
{
    return float3(dot(p, SkinBoneTransforms[r * 4]), dot(p, SkinBoneTransforms[r * 4 + 1]),
                  dot(p, SkinBoneTransforms[r * 4 + 2]));
}

[numthreads(64, 1, 1)]
void ApplySkinDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount)
        return;
    float4 rest = VertexBuffer[i];
    float4 p = float4(rest.xyz, 1.0);

    float3 F = 0.0;
    float G = 0.0;
    for (uint r = 0; r < FalloffBoneTransformCount; r++) {
        float4 row4 = FalloffBones[r * 12 + 4];
        float4 row5 = FalloffBones[r * 12 + 5];
        float4 row6 = FalloffBones[r * 12 + 6];
        float3 q = float3(dot(p, row4), dot(p, row5), dot(p, row6));
        float L = FalloffValue(r, 43);
        float z = q.z / L;
        float3 e = float3(q.x, q.y, z - clamp(z, 0.0, 1.0));
        float g = FalloffValue(r, 42) * pow(1.0 / (1.0 + length(e)), FalloffValue(r, 40));
        float map = FalloffValue(r, 44);
        if (map != -1.0)
            g *= WeightMapWeight(i, uint(map));
        F += g * float3(dot(p, FalloffBones[r * 12]), dot(p, FalloffBones[r * 12 + 1]), dot(p, FalloffBones[r * 12 + 2]));
        G += g;
    }

    // Influences whose binding lies past the transform records count as weight 0.
    uint2 packedIndices = BoneIndexBuffer[i];
    uint packedWeights = BoneWeightBuffer[i];
    uint indices[4] = {packedIndices.x & 0xFFFF, packedIndices.x >> 16, packedIndices.y & 0xFFFF, packedIndices.y >> 16};
    float3 S = 0.0;
    float A = 0.0;
    uint n = 0;
    for (uint j = 0; j < 4; j++) {
        uint byteWeight = (packedWeights >> (8 * j)) & 0xFF;
        if (byteWeight == 0 || indices[j] >= SkinBoneTransformCount)
            continue;
        n = j + 1;
        uint b = indices[j];
        float a = (byteWeight / 255.0) * SkinBoneTransforms[b * 4 + 3].w;
        S += a * SkinTransform(b, p);
        A += a;
    }
    if (!(A > 0.0 && n > 0 && SkinBoneTransformCount > 0)) {
        // Without a record 0 the rest position stands in for its product.
        S += 0.000001 * (SkinBoneTransformCount > 0 ? SkinTransform(0, p) : p.xyz);
        A += 0.000001;
    }
    if (!(G > 0.0)) {
        F = 0.000001 * p.xyz;
        G = 0.000001;
    }
    WritePosition(i, (S + F) / (A + G), rest.w);
}

[numthreads(64, 1, 1)]
void ShowWeightmapCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount)
        return;
    float w = saturate(WeightMapWeight(i, WeightMapIndex - 1));
    uint r = uint((0.5 + 0.5 * w) * 255.0);
    uint gb = uint((0.5 - 0.2 * w) * 255.0) | 0x40;
    uint capacity, stride;
    RWColourBuffer.GetDimensions(capacity, stride);
    if (i < capacity)
        RWColourBuffer[i] = r | (gb << 8) | (gb << 16) | (255u << 24);
}

// ---- blending and smoothing --------------------------------------------------------------

[numthreads(64, 1, 1)]
void BlendDeformFramesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint previous, stride;
    VertexBuffer.GetDimensions(previous, stride);
    if (i >= previous || i >= RWVertexCapacity())
        return;
    float4 current = RWVertexBuffer[i];
    RWVertexBuffer[i] = float4(current.xyz + FrameInterpolate * (VertexBuffer[i].xyz - current.xyz), current.w);
}

[numthreads(64, 1, 1)]
void SmoothVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= RWVertexCapacity())
        return;
    float4 p = VertexBuffer[i];
    uint2 list = SmoothingListBuffer[i];
    uint count = min(list.y, kMaxListEntries);
    float4 sum = 4.0 * p;
    for (uint k = 0; k < count; k++)
        sum += VertexBuffer[SmoothingIndexBuffer[list.x + k]];
    float4 a = sum / (4.0 + count);
    float s = SubpatchWeightBuffer[i];
    s = s * s * s * s;
    float4 b = a + s * (p - a);
    RWVertexBuffer[i] = p + SmoothInterpolation * (b - p);
}

// ---- normals -----------------------------------------------------------------------------

[numthreads(64, 1, 1)]
void GenerateNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PassCount() || i >= RWVertexCapacity())
        return;
    uint2 list = VertexPolygonListBuffer[i];
    uint count = min(list.y, kMaxListEntries);
    float3 N = 0.0;
    for (uint k = 0; k < count; k++) {
        float4 n = NormalBuffer[VertexPolygonIndexBuffer[list.x + k]];
        N += n.xyz * n.w;
    }
    RWVertexBuffer[i] = length(N) > 1e-30 ? float4(normalize(N), 0.0) : float4(0.0, 1.0, 0.0, 0.0);
}

[numthreads(64, 1, 1)]
void GenerateFlatNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint polygons, stride;
    PolygonListBuffer.GetDimensions(polygons, stride);
    if (i >= PassCount() || i >= polygons)
        return;
    uint2 polygon = PolygonListBuffer[i];
    if (polygon.y < 3)
        return;
    float3 a = VertexBuffer[PolygonIndexBuffer[polygon.x]].xyz;
    float3 b = VertexBuffer[PolygonIndexBuffer[polygon.x + 1]].xyz;
    float3 c = VertexBuffer[PolygonIndexBuffer[polygon.x + 2]].xyz;
    float3 n = normalize(cross(normalize(b - a), normalize(c - a)));
    uint capacity = RWVertexCapacity();
    for (uint k = 0; k < polygon.y; k++) {
        uint to = DestPolygonIndexBuffer[polygon.x + k];
        if (to < capacity)
            RWVertexBuffer[to] = float4(n, 0.0);
    }
}

[numthreads(64, 1, 1)]
void GenerateNormalsUintCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint count = UsePolygonCountBuffer ? PolygonCountBuffer[0] : NumPolygons;
    uint polygons, stride;
    PolygonListBuffer.GetDimensions(polygons, stride);
    if (i >= count || i >= polygons)
        return;
    uint2 polygon = PolygonListBuffer[i];
    if (polygon.y <= 2)
        return;
    uint corners[3] = {PolygonIndexBuffer[polygon.x], PolygonIndexBuffer[polygon.x + 1], PolygonIndexBuffer[polygon.x + 2]};
    float3 a = VertexBuffer[corners[0]].xyz;
    float3 b = VertexBuffer[corners[1]].xyz;
    float3 c = VertexBuffer[corners[2]].xyz;
    float3 n = normalize(cross(b - a, c - a));
    int3 fixedPoint = int3(4096.0 * n);
    uint words;
    RWNormalUintBuffer.GetDimensions(words, stride);
    int ignored;
    for (uint k = 0; k < 3; k++) {
        uint at = corners[k] * 4;
        if (at + 3 >= words)
            continue;
        InterlockedAdd(RWNormalUintBuffer[at], fixedPoint.x, ignored);
        InterlockedAdd(RWNormalUintBuffer[at + 1], fixedPoint.y, ignored);
        InterlockedAdd(RWNormalUintBuffer[at + 2], fixedPoint.z, ignored);
    }
}

[numthreads(64, 1, 1)]
void NormaliseNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint capacity, stride;
    RWNormalBuffer.GetDimensions(capacity, stride);
    if (i >= PassCount() || i >= capacity)
        return;
    float3 sums = float3(NormalUintBuffer[i * 4], NormalUintBuffer[i * 4 + 1], NormalUintBuffer[i * 4 + 2]);
    float3 n = all(sums == 0.0) ? float3(0.0, 0.0, 1.0) : normalize(sums);
    RWNormalBuffer[i] = float4(n, 0.0);
}

float3 LoadPolygonTangent(uint p, uint part)
{
    uint at = p * 6 + part * 3;
    return float3(TangentBinormalBuffer[at], TangentBinormalBuffer[at + 1], TangentBinormalBuffer[at + 2]);
}

[numthreads(64, 1, 1)]
void GenerateIndexedNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint count = PointCount;
    uint c = id.x;
    if (UseIndexCountBuffer) {
        count = IndexCountBuffer[IndexCountIndex];
        if (id.x >= count)
            return;
        c = IndexOffsetBuffer[IndexCountIndex] + id.x;
    } else if (c >= count) {
        return;
    }
    uint corners, stride;
    RemapIndexBuffer.GetDimensions(corners, stride);
    uint first = (c / 3) * 3;
    if (first + 2 >= corners)
        return;

    float3 pa = VertexBuffer[RemapIndexBuffer[first]].xyz;
    float3 pb = VertexBuffer[RemapIndexBuffer[first + 1]].xyz;
    float3 pc = VertexBuffer[RemapIndexBuffer[first + 2]].xyz;
    float3 tn = normalize(cross(normalize(pb - pa), normalize(pc - pa)));
    uint v = RemapIndexBuffer[c];

    uint2 list = VertexPolygonListBuffer[v];
    uint entries = min(list.y, kMaxListEntries);

    // The key polygon: the one facing most like the corner's triangle.
    float best = 0.0;
    float3 keyNormal = float3(0.0, 1.0, 0.0);
    uint keyGroup = 0;
    uint keyMaterial = 0;
    for (uint k = 0; k < entries; k++) {
        uint p = VertexPolygonIndexBuffer[list.x + k];
        float4 n = NormalBuffer[p];
        if (!(n.w > 1e-30))
            continue;
        float3 unit = normalize(n.xyz);
        float d = dot(unit, tn);
        if (d > best) {
            best = d;
            keyNormal = unit;
            keyGroup = PolygonSmoothGroupBuffer[p];
            keyMaterial = PolygonMaterialIndexBuffer[p];
        }
    }

    float h = SmoothingAngleTable[min(keyMaterial, 31u)] - 0.001;
    float3 N = 0.0;
    float3 T = 0.0;
    float3 B = 0.0;
    for (uint k2 = 0; k2 < entries; k2++) {
        uint p = VertexPolygonIndexBuffer[list.x + k2];
        float4 n = NormalBuffer[p];
        if (!(n.w > 1e-30) || PolygonSmoothGroupBuffer[p] != keyGroup)
            continue;
        float3 unit = normalize(n.xyz);
        float x = saturate((dot(unit, tn) - h) * 500.0);
        float s = max(x * x * (3.0 - 2.0 * x), 0.00001);
        N += s * unit;
        T += s * LoadPolygonTangent(p, 0);
        B += s * LoadPolygonTangent(p, 1);
    }
    N = length(N) > 1e-30 ? normalize(N) : keyNormal;
    if (length(T) > 1e-30)
        T = normalize(T);
    if (length(B) > 1e-30)
        B = normalize(B);
    float4 tangent = float4(normalize(T - N * dot(N, T)), dot(cross(N, T), B) < 0.0 ? -1.0 : 1.0);

    uint normalCapacity, tangentCapacity;
    RWVertexBuffer.GetDimensions(normalCapacity, stride);
    RWTangentBuffer.GetDimensions(tangentCapacity, stride);
    if (c < tangentCapacity)
        RWTangentBuffer[c] = tangent;
    if (c < normalCapacity)
        RWVertexBuffer[c] = float4(N, 0.0);
}

// ---- bounds ------------------------------------------------------------------------------

void WritePair(uint t, float3 low, float3 high)
{
    uint words, stride;
    RWMinMaxBuffer.GetDimensions(words, stride);
    uint at = t * 6;
    if (at + 5 >= words)
        return;
    RWMinMaxBuffer[at] = low.x;
    RWMinMaxBuffer[at + 1] = low.y;
    RWMinMaxBuffer[at + 2] = low.z;
    RWMinMaxBuffer[at + 3] = high.x;
    RWMinMaxBuffer[at + 4] = high.y;
    RWMinMaxBuffer[at + 5] = high.z;
}

[numthreads(64, 1, 1)]
void GetBoundsGatherCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint count = UsePointCountBuffer ? PointCountBuffer[0] : PointCount;
    uint points, stride;
    VertexBuffer.GetDimensions(points, stride);
    count = min(count, points);
    float3 low = kBoundsLimit;
    float3 high = -kBoundsLimit;
    for (uint k = 0; k < 64; k++) {
        uint i = t * 64 + k;
        if (i >= count)
            break;
        float3 p = clamp(VertexBuffer[i].xyz, -kBoundsLimit, kBoundsLimit);
        low = min(low, p);
        high = max(high, p);
    }
    WritePair(t, low, high);
}

[numthreads(64, 1, 1)]
void GetBoundsReduceLevelCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint words, stride;
    MinMaxBuffer.GetDimensions(words, stride);
    uint count = min(MaxNumBounds, words / 6);
    float3 low = kBoundsLimit;
    float3 high = -kBoundsLimit;
    for (uint k = 0; k < 64; k++) {
        uint pair = t * 64 + k;
        if (pair >= count)
            break;
        uint at = pair * 6;
        low = min(low, float3(MinMaxBuffer[at], MinMaxBuffer[at + 1], MinMaxBuffer[at + 2]));
        high = max(high, float3(MinMaxBuffer[at + 3], MinMaxBuffer[at + 4], MinMaxBuffer[at + 5]));
    }
    WritePair(t, low, high);
}

[numthreads(1, 1, 1)]
void CopyBoundsCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride;
    RWBoundsBuffer.GetDimensions(capacity, stride);
    if (capacity < 2)
        return;
    RWBoundsBuffer[0] = float4(MinMaxBuffer[0], MinMaxBuffer[1], MinMaxBuffer[2], 0.0);
    RWBoundsBuffer[1] = float4(MinMaxBuffer[3], MinMaxBuffer[4], MinMaxBuffer[5], 0.0);
}

technique11 ApplyPLADeformer { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyPLADeformerCS())); } }
technique11 ApplyPLAIndexDeformer { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyPLAIndexDeformerCS())); } }
technique11 ApplyMDDDeformer { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyMDDDeformerCS())); } }
technique11 ApplyMDDChunkAnimationDeformer { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyMDDChunkAnimationDeformerCS())); } }
technique11 ApplyFoldDeformer { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyFoldDeformerCS())); } }
technique11 ApplyMorph { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyMorphCS())); } }
technique11 ApplyMorphWeightTexture { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyMorphWeightTextureCS())); } }
technique11 ApplySkinDeformer { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplySkinDeformerCS())); } }
technique11 ShowWeightmap { pass P0 { SetComputeShader(CompileShader(cs_5_0, ShowWeightmapCS())); } }
technique11 BlendDeformFrames { pass P0 { SetComputeShader(CompileShader(cs_5_0, BlendDeformFramesCS())); } }
technique11 SmoothVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, SmoothVerticesCS())); } }
technique11 GenerateNormals { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateNormalsCS())); } }
technique11 GenerateFlatNormals { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateFlatNormalsCS())); } }
technique11 GenerateNormalsUint { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateNormalsUintCS())); } }
technique11 NormaliseNormals { pass P0 { SetComputeShader(CompileShader(cs_5_0, NormaliseNormalsCS())); } }
technique11 GenerateIndexedNormals { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexedNormalsCS())); } }
technique11 GetBoundsGather { pass P0 { SetComputeShader(CompileShader(cs_5_0, GetBoundsGatherCS())); } }
technique11 GetBoundsReduceLevel { pass P0 { SetComputeShader(CompileShader(cs_5_0, GetBoundsReduceLevelCS())); } }
technique11 CopyBounds { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyBoundsCS())); } }
