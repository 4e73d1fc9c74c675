// Traces the contours of an image with marching squares on its luminance at the iso value
// 0.5 and turns them into an indexed line list.
//
// The samples are the pixel centres of the whole 8 x 8 tiles; cell (x, y) has the corners (x, y), (x + 1, y),
// (x, y + 1) and (x + 1, y + 1). Every pixel owns two sample edges: its horizontal edge to
// (x + 1, y) (bit 0) and its vertical edge to (x, y + 1) (bit 1). An edge key is
// 2 (y W + x) + bit. A contour vertex sits where the luminance crosses 0.5 on an edge, and
// every crossed edge has one vertex shared by the lines of both cells beside it.
//
// Buffer layouts:
//   line (16 bytes):           edge key A, edge key B, cell x, cell y
//   line vertex (8 bytes):     edge key, 0
//   indexed line (8 bytes):    vertex index A, vertex index B
//   vertex line lists:         up to 8 indexed-line numbers per vertex
//   vertex index texture:      low 16 bits the vertex of the horizontal edge, high 16 bits
//                              the vertex of the vertical edge; 0xFFFF for none
//
// Every counted or appended write checks the buffer's capacity first; elements past the
// capacity are dropped, and lines whose vertices were dropped are not indexed.

#define MAX_LINES 65536
#define MAX_VERTICES 65535 // 0xFFFF marks a missing vertex in the index texture
#define MAX_VERTEX_LINES 8
#define NO_VERTEX 0xFFFF

Texture2D ImageTexture : IMAGETEXTURE;
float2 ImageTextureInvSize : IMAGETEXTUREINVSIZE;

RWStructuredBuffer<uint4> RWLineBuffer : RWLINEBUFFER;
StructuredBuffer<uint4> LineBuffer : LINEBUFFER;
RWTexture2D<uint> RWLineIndexTexture : RWLINEINDEXTEXTURE;
Texture2D<uint> LineUsedTexture : LINEUSEDTEXTURE;
Texture2D<uint> LineIndexTexture : LINEINDEXTEXTURE;

RWStructuredBuffer<float4> RWPositionBuffer : RWPOSITIONBUFFER;
StructuredBuffer<float4> PositionBuffer : POSITIONBUFFER;
RWStructuredBuffer<float4> RWNormalBuffer : RWNORMALBUFFER;
RWStructuredBuffer<float2> RWUVBuffer : RWUVBUFFER;
RWStructuredBuffer<uint> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<uint2> RWLineVertexBuffer : RWLINEVERTEXBUFFER;
StructuredBuffer<uint2> LineVertexBuffer : LINEVERTEXBUFFER;
StructuredBuffer<uint> LineCountBuffer : LINECOUNTBUFFER;

RWStructuredBuffer<uint2> RWIndexedLineBuffer : RWINDEXEDLINEBUFFER;
StructuredBuffer<uint2> IndexedLineBuffer : INDEXEDLINEBUFFER;
RWStructuredBuffer<uint> RWVertexLineCountBuffer : RWVERTEXLINECOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexLineIndexBuffer : RWVERTEXLINEINDEXBUFFER;
StructuredBuffer<uint> VertexLineCountBuffer : VERTEXLINECOUNTBUFFER;
StructuredBuffer<uint> VertexLineIndexBuffer : VERTEXLINEINDEXBUFFER;

RWByteAddressBuffer RWIndexBuffer : RWINDEXBUFFER;

uint2 ImageSize() { return uint2(round(1.0 / ImageTextureInvSize)); }
// The pixels of whole 8 x 8 tiles: the last partial row and column of tiles stay untraced.
uint2 TracedSize() { return ImageSize() / 8 * 8; }

float Luminance(uint2 p)
{
    const float3 c = ImageTexture.Load(int3(p, 0)).rgb;
    return dot(c, float3(0.2126, 0.7152, 0.0722));
}

uint EdgeKey(uint2 p, uint bit, uint width) { return 2 * (p.y * width + p.x) + bit; }

// ---- 1. one thread per cell: the crossed edge pairs of the cell ---------------------------

void AppendLine(uint a, uint b, uint2 cell, uint width)
{
    const uint slot = RWLineBuffer.IncrementCounter();
    if (slot < MAX_LINES)
        RWLineBuffer[slot] = uint4(a, b, cell);
    // Both edges are used whether or not the line fitted: their vertices are still made.
    const uint keys[2] = {a, b};
    for (uint i = 0; i < 2; ++i) {
        const uint pixel = keys[i] / 2;
        uint previous;
        InterlockedOr(RWLineIndexTexture[uint2(pixel % width, pixel / width)], 1u << (keys[i] & 1), previous);
    }
}

[numthreads(8, 8, 1)]
void MarchingSquaresCS(uint3 id : SV_DispatchThreadID)
{
    const uint2 size = ImageSize();
    const uint2 traced = TracedSize();
    const uint2 p = id.xy;
    if (p.x + 1 >= traced.x || p.y + 1 >= traced.y)
        return;
    const uint w = size.x;
    // Corners: a = (x, y), b = (x + 1, y), c = (x, y + 1), d = (x + 1, y + 1).
    const bool a = Luminance(p) >= 0.5;
    const bool b = Luminance(p + uint2(1, 0)) >= 0.5;
    const bool c = Luminance(p + uint2(0, 1)) >= 0.5;
    const bool d = Luminance(p + uint2(1, 1)) >= 0.5;
    const uint top = EdgeKey(p, 0, w);                 // a - b
    const uint bottom = EdgeKey(p + uint2(0, 1), 0, w); // c - d
    const uint left = EdgeKey(p, 1, w);                // a - c
    const uint right = EdgeKey(p + uint2(1, 0), 1, w);  // b - d
    const bool crossTop = a != b;
    const bool crossBottom = c != d;
    const bool crossLeft = a != c;
    const bool crossRight = b != d;
    const uint crossings = (crossTop ? 1 : 0) + (crossBottom ? 1 : 0) + (crossLeft ? 1 : 0) + (crossRight ? 1 : 0);
    if (crossings == 2) {
        uint e[2] = {0, 0};
        uint n = 0;
        if (crossTop) e[n++] = top;
        if (crossLeft) e[n++] = left;
        if (crossRight) e[n++] = right;
        if (crossBottom) e[n++] = bottom;
        AppendLine(e[0], e[1], p, w);
    } else if (crossings == 4) {
        // A saddle: the cell's mean decides which corners join.
        const float mean = (Luminance(p) + Luminance(p + uint2(1, 0)) + Luminance(p + uint2(0, 1)) +
                            Luminance(p + uint2(1, 1))) * 0.25;
        if ((mean >= 0.5) == a) {
            AppendLine(top, right, p, w);
            AppendLine(left, bottom, p, w);
        } else {
            AppendLine(top, left, p, w);
            AppendLine(right, bottom, p, w);
        }
    }
}

// ---- 2. one thread per pixel: a vertex on each used edge of the pixel ----------------------

uint MakeVertex(uint2 p, uint bit, uint2 size)
{
    const uint slot = RWPositionBuffer.IncrementCounter();
    if (slot >= MAX_VERTICES)
        return NO_VERTEX;
    const uint2 q = p + (bit == 0 ? uint2(1, 0) : uint2(0, 1));
    const float l0 = Luminance(p);
    const float l1 = Luminance(q);
    const float t = abs(l1 - l0) > 1e-6 ? saturate((0.5 - l0) / (l1 - l0)) : 0.5;
    const float2 pixel = lerp(float2(p) + 0.5, float2(q) + 0.5, t);
    const float2 uv = pixel * ImageTextureInvSize;
    // The image's top row is at +y.
    RWPositionBuffer[slot] = float4(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, 0.0, 1.0);
    RWNormalBuffer[slot] = float4(0.0, 0.0, 1.0, 0.0);
    RWUVBuffer[slot] = uv;
    RWColourBuffer[slot] = 0xFFFFFFFF;
    RWLineVertexBuffer[slot] = uint2(EdgeKey(p, bit, size.x), 0);
    return slot;
}

[numthreads(8, 8, 1)]
void CreateMarchingSquaresVerticesCS(uint3 id : SV_DispatchThreadID)
{
    const uint2 size = ImageSize();
    const uint2 traced = TracedSize();
    const uint2 p = id.xy;
    if (p.x >= traced.x || p.y >= traced.y)
        return;
    const uint used = LineUsedTexture.Load(int3(p, 0));
    if (used == 0)
        return;
    uint horizontal = NO_VERTEX;
    uint vertical = NO_VERTEX;
    if (used & 1)
        horizontal = MakeVertex(p, 0, size);
    if (used & 2)
        vertical = MakeVertex(p, 1, size);
    RWLineIndexTexture[p] = horizontal | (vertical << 16);
}

// ---- 3. one thread per line: the line between its two vertices ------------------------------

uint VertexOfEdge(uint key, uint width)
{
    const uint pixel = key / 2;
    const uint packed = LineIndexTexture.Load(int3(pixel % width, pixel / width, 0));
    return (key & 1) ? (packed >> 16) : (packed & 0xFFFF);
}

void AddVertexLine(uint vertex, uint lineNumber)
{
    uint slot;
    InterlockedAdd(RWVertexLineCountBuffer[vertex], 1, slot);
    if (slot < MAX_VERTEX_LINES)
        RWVertexLineIndexBuffer[vertex * MAX_VERTEX_LINES + slot] = lineNumber;
}

[numthreads(64, 1, 1)]
void GenerateIndexedLinesCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= min(LineCountBuffer[0], MAX_LINES))
        return;
    const uint width = ImageSize().x;
    const uint4 traced = LineBuffer[i];
    const uint a = VertexOfEdge(traced.x, width);
    const uint b = VertexOfEdge(traced.y, width);
    if (a == NO_VERTEX || b == NO_VERTEX)
        return;
    const uint slot = RWIndexedLineBuffer.IncrementCounter();
    if (slot >= MAX_LINES)
        return;
    RWIndexedLineBuffer[slot] = uint2(a, b);
    AddVertexLine(a, slot);
    AddVertexLine(b, slot);
}

// ---- 4. one thread per vertex: each vertex's lines in ascending order -----------------------

[numthreads(64, 1, 1)]
void RegenerateLinesCS(uint3 id : SV_DispatchThreadID)
{
    const uint v = id.x;
    const uint count = min(VertexLineCountBuffer[v], MAX_VERTEX_LINES);
    uint lines[MAX_VERTEX_LINES];
    for (uint i = 0; i < MAX_VERTEX_LINES; ++i)
        lines[i] = i < count ? VertexLineIndexBuffer[v * MAX_VERTEX_LINES + i] : 0xFFFFFFFF;
    for (uint j = 1; j < MAX_VERTEX_LINES; ++j)
        for (uint k = j; k > 0 && lines[k - 1] > lines[k]; --k) {
            const uint swap = lines[k];
            lines[k] = lines[k - 1];
            lines[k - 1] = swap;
        }
    RWVertexLineCountBuffer[v] = count;
    for (uint n = 0; n < MAX_VERTEX_LINES; ++n)
        RWVertexLineIndexBuffer[v * MAX_VERTEX_LINES + n] = lines[n];
}

// ---- 5. one thread per vertex: the mean of the vertex and its line neighbours ---------------

[numthreads(64, 1, 1)]
void SmoothLinesCS(uint3 id : SV_DispatchThreadID)
{
    const uint v = id.x;
    const float4 own = PositionBuffer[v];
    const uint count = min(VertexLineCountBuffer[v], MAX_VERTEX_LINES);
    float3 sum = own.xyz;
    for (uint i = 0; i < count; ++i) {
        const uint2 ends = IndexedLineBuffer[VertexLineIndexBuffer[v * MAX_VERTEX_LINES + i]];
        sum += PositionBuffer[ends.x == v ? ends.y : ends.x].xyz;
    }
    RWPositionBuffer[v] = float4(sum / (count + 1), own.w);
}

// ---- 6. one thread per indexed line: its two indices ----------------------------------------

[numthreads(64, 1, 1)]
void GenerateIndicesCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= min(LineCountBuffer[0], MAX_LINES))
        return;
    RWIndexBuffer.Store2(i * 8, IndexedLineBuffer[i]);
}

technique11 MarchingSquares { pass P0 { SetComputeShader(CompileShader(cs_5_0, MarchingSquaresCS())); } }
technique11 CreateMarchingSquaresVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, CreateMarchingSquaresVerticesCS())); } }
technique11 GenerateIndexedLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexedLinesCS())); } }
technique11 RegenerateLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, RegenerateLinesCS())); } }
technique11 SmoothLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, SmoothLinesCS())); } }
technique11 GenerateIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndicesCS())); } }
