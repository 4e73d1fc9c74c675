// The 2D curve path's ribbon. One group per curve segment k, 64 threads each.
// "GenerateVertices" places NUMSUBDIVISIONS + 1 pairs of vertices along the cubic Hermite
// segment of record k, each pair THICKNESS either side of the curve across its direction,
// in the plane z = 0. "GenerateIndices" writes one quad per subdivision: its polygon record
// (offset and count), its four corners and its two triangles.
struct SplinePoint
{
    float2 Position;
    float2 NextPosition;
    float2 Tangent;
    float2 NextTangent;
    float2 Normal;
    float2 NextNormal;
};

StructuredBuffer<SplinePoint> SplinePointBuffer : SPLINEPOINTBUFFER;
RWStructuredBuffer<float4> RWPositionBuffer : RWPOSITIONBUFFER;
RWStructuredBuffer<float4> RWVertexNormalBuffer : RWVERTEXNORMALBUFFER;
RWStructuredBuffer<uint> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<float2> RWVertexUVBuffer : RWVERTEXUVBUFFER;
RWStructuredBuffer<uint2> RWPolygonOffsetCountBuffer : RWPOLYGONOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWPolygonIndexBuffer : RWPOLYGONINDEXBUFFER;
RWStructuredBuffer<uint> RWTriangleIndexBuffer : RWTRIANGLEINDEXBUFFER;
uint NumSplinePoints : NUMSPLINEPOINTS = 0;
uint NumSubdivisions : NUMSUBDIVISIONS = 1;
float Thickness : THICKNESS = 0.1;

[numthreads(64, 1, 1)]
void GenerateVerticesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    const uint k = group.x;
    if (k >= NumSplinePoints)
        return;
    const uint b = NumSubdivisions;
    const SplinePoint s = SplinePointBuffer[k];
    for (uint i = thread.x; i <= b; i += 64) {
        const float t = (float)i / (float)b;
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
        const float h01 = -2.0 * t3 + 3.0 * t2;
        const float h10 = t3 - 2.0 * t2 + t;
        const float h11 = t3 - t2;
        const float2 p = h00 * s.Position + h01 * s.NextPosition + h10 * s.Tangent + h11 * s.NextTangent;
        float2 d = (6.0 * t2 - 6.0 * t) * s.Position + (6.0 * t - 6.0 * t2) * s.NextPosition +
                   (3.0 * t2 - 4.0 * t + 1.0) * s.Tangent + (3.0 * t2 - 2.0 * t) * s.NextTangent;
        if (b <= 1)
            d = s.NextPosition - s.Position;
        const float len = length(d);
        if (len > 0.0)
            d /= len;
        const float2 across = Thickness * float2(d.y, -d.x);
        const uint v = k * (b + 1) + i;
        RWPositionBuffer[2 * v] = float4(p - across, 0.0, 0.0);
        RWPositionBuffer[2 * v + 1] = float4(p + across, 0.0, 0.0);
        RWVertexUVBuffer[2 * v] = float2(k + t, 0.0);
        RWVertexUVBuffer[2 * v + 1] = float2(k + t, 1.0);
        RWVertexNormalBuffer[2 * v] = float4(0.0, 0.0, 1.0, 0.0);
        RWVertexNormalBuffer[2 * v + 1] = float4(0.0, 0.0, 1.0, 0.0);
        RWColourBuffer[2 * v] = 0xFFFFFFFFu;
        RWColourBuffer[2 * v + 1] = 0xFFFFFFFFu;
    }
}

[numthreads(64, 1, 1)]
void GenerateIndicesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    const uint k = group.x;
    if (k >= NumSplinePoints)
        return;
    const uint b = NumSubdivisions;
    for (uint j = thread.x; j < b; j += 64) {
        const uint q = k * b + j;
        const uint v = k * (b + 1) + j;
        RWPolygonOffsetCountBuffer[q] = uint2(4 * q, 4);
        RWPolygonIndexBuffer[4 * q + 0] = 2 * v;
        RWPolygonIndexBuffer[4 * q + 1] = 2 * v + 1;
        RWPolygonIndexBuffer[4 * q + 2] = 2 * v + 3;
        RWPolygonIndexBuffer[4 * q + 3] = 2 * v + 2;
        RWTriangleIndexBuffer[6 * q + 0] = 2 * v;
        RWTriangleIndexBuffer[6 * q + 1] = 2 * v + 1;
        RWTriangleIndexBuffer[6 * q + 2] = 2 * v + 2;
        RWTriangleIndexBuffer[6 * q + 3] = 2 * v + 2;
        RWTriangleIndexBuffer[6 * q + 4] = 2 * v + 1;
        RWTriangleIndexBuffer[6 * q + 5] = 2 * v + 3;
    }
}

technique11 GenerateVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVerticesCS())); } }
technique11 GenerateIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndicesCS())); } }
