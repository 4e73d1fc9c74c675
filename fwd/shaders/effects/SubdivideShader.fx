// The subdivide node's effect: a GPU subdivision of a triangle mesh (each triangle split
// into four at its edge midpoints), the indirect draw arguments of the result and the
// vertex connectivity of the new mesh. The node itself runs none of these passes (none of
// its properties switches subdivision on); an "SDF Shader" resource that replaces this
// effect offers the same techniques and parameters.

uint PolygonCount : POLYGONCOUNT = 0;
uint VertexCount : VERTEXCOUNT = 0;
StructuredBuffer<uint> TriangleCountBuffer : TRIANGLECOUNTBUFFER;
StructuredBuffer<uint> VertexCountBuffer : VERTEXCOUNTBUFFER;
uint ReadCountsFromBuffers : READCOUNTSFROMBUFFERS = 0;
StructuredBuffer<float4> VertexPositionBuffer : VERTEXPOSITIONBUFFER;
RWStructuredBuffer<float4> RWVertexPositionBuffer : RWVERTEXPOSITIONBUFFER;
StructuredBuffer<uint> AppendIndexBuffer : APPENDINDEXBUFFER;
StructuredBuffer<uint> ConnectedVertexBuffer : CONNECTEDVERTEXBUFFER;
RWStructuredBuffer<uint> RWEdgeIndexBuffer : RWEDGEINDEXBUFFER;
RWStructuredBuffer<uint> RWTriangleIndexBuffer : RWTRIANGLEINDEXBUFFER;

StructuredBuffer<uint> AppendCountBuffer : APPENDCOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexCountBuffer : RWVERTEXCOUNTBUFFER;
RWStructuredBuffer<uint> RWDrawCallBuffer : RWDRAWCALLBUFFER;
RWStructuredBuffer<uint> RWVertexDrawCallBuffer : RWVERTEXDRAWCALLBUFFER;
RWStructuredBuffer<uint> RWIndexDrawCallBuffer : RWINDEXDRAWCALLBUFFER;

RWStructuredBuffer<uint> RWVertexTriangleCountBuffer : RWVERTEXTRIANGLECOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexTriangleIndexBuffer : RWVERTEXTRIANGLEINDEXBUFFER;
StructuredBuffer<uint> VertexTriangleCountBuffer : VERTEXTRIANGLECOUNTBUFFER;
StructuredBuffer<uint> VertexTriangleIndexBuffer : VERTEXTRIANGLEINDEXBUFFER;
RWStructuredBuffer<uint> RWConnectedVertexBuffer : RWCONNECTEDVERTEXBUFFER;

static const uint kTrianglesPerVertex = 12;
static const uint kEdgesPerVertex = 16;
static const uint kNone = 0xFFFFFFFF;

uint Triangles()
{
    return ReadCountsFromBuffers != 0 ? TriangleCountBuffer[0] : PolygonCount;
}

uint Vertices()
{
    return ReadCountsFromBuffers != 0 ? VertexCountBuffer[0] : VertexCount;
}

// The original vertices first.
[numthreads(64, 1, 1)]
void SubdivideCopyVerticesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < Vertices())
        RWVertexPositionBuffer[id.x] = VertexPositionBuffer[id.x];
}

// Three new vertices per triangle, at its edge midpoints, after the original ones.
[numthreads(64, 1, 1)]
void SubdivideEdgesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= Triangles())
        return;
    for (uint k = 0; k < 3; ++k) {
        const uint a = AppendIndexBuffer[id.x * 3 + k];
        const uint b = AppendIndexBuffer[id.x * 3 + (k + 1) % 3];
        const uint vertex = Vertices() + id.x * 3 + k;
        RWVertexPositionBuffer[vertex] = (VertexPositionBuffer[a] + VertexPositionBuffer[b]) * 0.5;
        RWEdgeIndexBuffer[id.x * 3 + k] = vertex;
    }
}

// Four triangles per triangle: one at each corner and the middle one.
[numthreads(64, 1, 1)]
void SubdivideTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= Triangles())
        return;
    uint corner[3], middle[3];
    for (uint k = 0; k < 3; ++k) {
        corner[k] = AppendIndexBuffer[id.x * 3 + k];
        middle[k] = RWEdgeIndexBuffer[id.x * 3 + k];
    }
    const uint base = id.x * 12;
    const uint indices[12] = {corner[0], middle[0], middle[2], middle[0], corner[1], middle[1],
                              middle[2], middle[1], corner[2], middle[0], middle[1], middle[2]};
    for (uint i = 0; i < 12; ++i)
        RWTriangleIndexBuffer[base + i] = indices[i];
}

technique11 Subdivide
{
    pass SubdivideCopyVertices { SetComputeShader(CompileShader(cs_5_0, SubdivideCopyVerticesCS())); }
    pass SubdivideEdges { SetComputeShader(CompileShader(cs_5_0, SubdivideEdgesCS())); }
    pass SubdivideTriangles { SetComputeShader(CompileShader(cs_5_0, SubdivideTrianglesCS())); }
}

// The counts of the subdivided mesh as draw arguments: (vertices, 1, 0, 0) for drawing the
// index list and the vertex list, indexed (indices, 1, 0, 0, 0).
[numthreads(1, 1, 1)]
void GenerateSubdividedIndexDataDispatchCallCS()
{
    const uint triangles = AppendCountBuffer[0] * 4;
    const uint vertices = Vertices() + AppendCountBuffer[0] * 3;
    RWVertexCountBuffer[0] = vertices;
    RWDrawCallBuffer[0] = triangles * 3;
    RWDrawCallBuffer[1] = 1;
    RWDrawCallBuffer[2] = 0;
    RWDrawCallBuffer[3] = 0;
    RWVertexDrawCallBuffer[0] = vertices;
    RWVertexDrawCallBuffer[1] = 1;
    RWVertexDrawCallBuffer[2] = 0;
    RWVertexDrawCallBuffer[3] = 0;
    RWIndexDrawCallBuffer[0] = triangles * 3;
    RWIndexDrawCallBuffer[1] = 1;
    RWIndexDrawCallBuffer[2] = 0;
    RWIndexDrawCallBuffer[3] = 0;
    RWIndexDrawCallBuffer[4] = 0;
}

technique11 GenerateSubdividedIndexDataDispatchCall
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateSubdividedIndexDataDispatchCallCS())); }
}

// Each vertex's triangles, at most 12 kept (the count keeps counting).
[numthreads(64, 1, 1)]
void CountTrianglesPerVertexCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= Triangles())
        return;
    for (uint k = 0; k < 3; ++k) {
        const uint vertex = AppendIndexBuffer[id.x * 3 + k];
        uint slot;
        InterlockedAdd(RWVertexTriangleCountBuffer[vertex], 1, slot);
        if (slot < kTrianglesPerVertex)
            RWVertexTriangleIndexBuffer[vertex * kTrianglesPerVertex + slot] = id.x;
    }
}

technique11 CountTrianglesPerVertex
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CountTrianglesPerVertexCS())); }
}

// Each vertex's neighbours over its triangles, each once, at most 16, the rest none.
[numthreads(64, 1, 1)]
void GenerateConnectedEdgesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= Vertices())
        return;
    const uint base = id.x * kEdgesPerVertex;
    uint count = 0;
    const uint triangles = min(VertexTriangleCountBuffer[id.x], kTrianglesPerVertex);
    for (uint t = 0; t < triangles; ++t) {
        const uint owner = VertexTriangleIndexBuffer[id.x * kTrianglesPerVertex + t];
        for (uint k = 0; k < 3; ++k) {
            const uint other = AppendIndexBuffer[owner * 3 + k];
            bool known = other == id.x;
            for (uint e = 0; e < count && !known; ++e)
                known = RWConnectedVertexBuffer[base + e] == other;
            if (!known && count < kEdgesPerVertex)
                RWConnectedVertexBuffer[base + count++] = other;
        }
    }
    for (uint e = count; e < kEdgesPerVertex; ++e)
        RWConnectedVertexBuffer[base + e] = kNone;
}

technique11 GenerateConnectedEdges
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateConnectedEdgesCS())); }
}
