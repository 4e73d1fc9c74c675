// The graph geometry generator.
//
// The graph's history is a ring of 8-byte samples: the value and its time stamp in
// hundredths of a second of the graph clock. The ring starts with all bits set, so a
// sample whose time stamp is negative is empty. Sample 0 is always the newest.
//
// "UpdateGraphBufferHead" shifts the ring by one and puts the new sample first.
// "GenerateGeometryLinear" and "GenerateGeometryRadial" join each sample to the next older
// one by a quad (taken from the vertex counter) whose top edge follows the values and whose
// bottom edge lies on the base line; the radial form bends the strip round the origin.
// Each quad appends its two triangles as polygons and its top edge as a winged edge; every
// counted or appended write is checked against the capacity of its buffer first.
// "GenerateLineIndexBuffer" and "GenerateTriangleIndexBuffer" turn those records into the
// index buffers of the line list and the triangle list; unused entries stay 0 (degenerate).

struct GraphSample
{
    float Value;
    int Time;
};

StructuredBuffer<GraphSample> GraphBuffer : GRAPHBUFFER;
RWStructuredBuffer<GraphSample> RWGraphBuffer : RWGRAPHBUFFER;
RWStructuredBuffer<uint> RWGraphCounterBuffer : RWGRAPHCOUNTERBUFFER;

RWStructuredBuffer<float4> RWPositionBuffer : RWPOSITIONBUFFER;
RWStructuredBuffer<float4> RWNormalBuffer : RWNORMALBUFFER;
RWStructuredBuffer<float2> RWUVBuffer : RWUVBUFFER;
RWStructuredBuffer<uint> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<uint> RWVertexCountBuffer : RWVERTEXCOUNTBUFFER;
RWStructuredBuffer<uint> RWPolygonIndexBuffer : RWPOLYGONINDEXBUFFER;
RWStructuredBuffer<uint2> RWPolygonOffsetCountBuffer : RWPOLYGONOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint4> RWWingedEdgeBuffer : RWWINGEDEDGEBUFFER;

StructuredBuffer<uint4> WingedEdgeBuffer : WINGEDEDGEBUFFER;
StructuredBuffer<uint> PolygonIndexBuffer : POLYGONINDEXBUFFER;
StructuredBuffer<uint2> PolygonOffsetCountBuffer : POLYGONOFFSETCOUNTBUFFER;
RWByteAddressBuffer RWIndexBuffer : RWINDEXBUFFER;

Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

float NewValue : NEWVALUE = 0.0;
int NewTime : NEWTIME = 0;
uint GraphBufferSize : GRAPHBUFFERSIZE = 0;
float MaxValue : MAXVALUE = 1.0;
float MinValue : MINVALUE = -1.0;
uint GraphAddMode : GRAPHADDMODE = 0;
float AmplitudeScale : AMPLITUDESCALE = 1.0;
float MaxDisplayTime : MAXDISPLAYTIME = 10.0;
float4 BottomColour : BOTTOMCOLOUR = float4(1.0, 1.0, 1.0, 1.0);
int UseColourRampTexture : USECOLOURRAMPTEXTURE = 0;

// ---- ring ------------------------------------------------------------------------------------

[numthreads(64, 1, 1)]
void UpdateGraphBufferHeadCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    uint capacity, stride;
    RWGraphBuffer.GetDimensions(capacity, stride);
    if (i >= GraphBufferSize || i >= capacity)
        return;
    GraphSample s;
    if (i == 0) {
        s.Value = NewValue;
        s.Time = NewTime;
        // The write position: samples written, modulo the ring's size.
        RWGraphCounterBuffer[0] = (RWGraphCounterBuffer[0] + 1) % max(GraphBufferSize, 1u);
    } else {
        s = GraphBuffer[i - 1];
    }
    RWGraphBuffer[i] = s;
}

// ---- geometry --------------------------------------------------------------------------------

uint PackColour(float4 c)
{
    const uint4 b = (uint4)round(saturate(c) * 255.0);
    return b.x | (b.y << 8) | (b.z << 16) | (b.w << 24);
}

// Position along the graph, 0 .. 1, of a sample with time stamp s.
float GraphU(int s)
{
    if (GraphAddMode != 0)
        return frac(max(0.01 * (float)s, 0.0) / MaxDisplayTime);
    return frac(-0.01 * (float)(NewTime - s) / MaxDisplayTime);
}

float4 TopColour(GraphSample s, float windowStart)
{
    float4 c = float4(1.0, 1.0, 1.0, 1.0);
    if (UseColourRampTexture != 0) {
        uint width, height;
        ColourRampTexture.GetDimensions(width, height);
        const float a = saturate(abs(s.Value));
        const uint x = min((uint)(a * (float)width), max(width, 1u) - 1u);
        c = ColourRampTexture.Load(int3(x, 0, 0));
    }
    const float t = 0.01 * (float)s.Time;
    const float age = (float)(NewTime - s.Time);
    float alpha = min(10.0 * (t - (windowStart - 0.1)), saturate(0.1 * age));
    if (s.Value < MinValue || s.Value > MaxValue)
        alpha = 0.0;
    c.a *= saturate(alpha);
    return c;
}

// Places a point of the strip at position u along the graph, height h above the base line.
float4 PlacePoint(float u, float h, bool radial)
{
    if (radial) {
        const float angle = u * 6.283185307179586;
        const float r = 1.0 + h;
        return float4(sin(angle) * r, cos(angle) * r, 0.0, 1.0);
    }
    return float4(u * 2.0 - 1.0, h, 0.0, 1.0);
}

// The height of a sample's top: linear, its value scaled; radial, as the labels sit.
float TopHeight(float value, bool radial)
{
    if (radial)
        return (value * 0.25 + 0.75) * AmplitudeScale;
    return value * AmplitudeScale;
}

void GenerateQuad(uint i, bool radial)
{
    if (i + 1 >= GraphBufferSize)
        return;
    const GraphSample a = GraphBuffer[i];     // newer
    const GraphSample b = GraphBuffer[i + 1]; // older
    if (a.Time < 0 || b.Time < 0)
        return;
    const float windowStart = 0.01 * (float)NewTime - MaxDisplayTime;
    const float ta = 0.01 * (float)a.Time;
    const float tb = 0.01 * (float)b.Time;
    if (ta < windowStart - 0.1 || tb < windowStart - 0.1)
        return;
    const float ua = GraphU(a.Time);
    const float ub = GraphU(b.Time);
    if (ua < ub)
        return; // the graph wraps between them

    uint vertexCapacity, stride;
    RWPositionBuffer.GetDimensions(vertexCapacity, stride);
    uint base;
    InterlockedAdd(RWVertexCountBuffer[0], 4u, base);
    if (base + 4u > vertexCapacity || base + 4u < base)
        return;

    // 0 top of the newer sample, 1 top of the older, 2 and 3 their feet.
    RWPositionBuffer[base + 0] = PlacePoint(ua, TopHeight(a.Value, radial), radial);
    RWPositionBuffer[base + 1] = PlacePoint(ub, TopHeight(b.Value, radial), radial);
    RWPositionBuffer[base + 2] = PlacePoint(ua, 0.0, radial);
    RWPositionBuffer[base + 3] = PlacePoint(ub, 0.0, radial);
    uint normalCapacity, uvCapacity, colourCapacity;
    RWNormalBuffer.GetDimensions(normalCapacity, stride);
    RWUVBuffer.GetDimensions(uvCapacity, stride);
    RWColourBuffer.GetDimensions(colourCapacity, stride);
    const float4 topA = TopColour(a, windowStart);
    const float4 topB = TopColour(b, windowStart);
    for (uint k = 0; k < 4; ++k) {
        const uint v = base + k;
        if (v < normalCapacity)
            RWNormalBuffer[v] = float4(0.0, 0.0, -1.0, 0.0);
        if (v < uvCapacity)
            RWUVBuffer[v] = float2((k % 2) == 0 ? ua : ub, k < 2 ? 0.0 : 1.0);
        if (v < colourCapacity)
            RWColourBuffer[v] = PackColour(k >= 2 ? BottomColour : ((k % 2) == 0 ? topA : topB));
    }

    // Two triangles, each one polygon of three corners.
    uint polygonCapacity, polygonIndexCapacity;
    RWPolygonOffsetCountBuffer.GetDimensions(polygonCapacity, stride);
    RWPolygonIndexBuffer.GetDimensions(polygonIndexCapacity, stride);
    const uint3 corners[2] = {uint3(base + 0, base + 2, base + 3), uint3(base + 0, base + 3, base + 1)};
    uint polygons[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    for (uint t = 0; t < 2; ++t) {
        const uint p = RWPolygonOffsetCountBuffer.IncrementCounter();
        if (p >= polygonCapacity || 3u * p + 3u > polygonIndexCapacity)
            continue;
        RWPolygonIndexBuffer[3 * p + 0] = corners[t].x;
        RWPolygonIndexBuffer[3 * p + 1] = corners[t].y;
        RWPolygonIndexBuffer[3 * p + 2] = corners[t].z;
        RWPolygonOffsetCountBuffer[p] = uint2(3 * p, 3);
        polygons[t] = p;
    }

    // The top edge, shared by nothing else.
    uint edgeCapacity;
    RWWingedEdgeBuffer.GetDimensions(edgeCapacity, stride);
    const uint e = RWWingedEdgeBuffer.IncrementCounter();
    if (e < edgeCapacity)
        RWWingedEdgeBuffer[e] = uint4(base + 0, base + 1, polygons[1], 0xFFFFFFFFu);
}

[numthreads(64, 1, 1)]
void GenerateGeometryLinearCS(uint3 id : SV_DispatchThreadID)
{
    GenerateQuad(id.x, false);
}

[numthreads(64, 1, 1)]
void GenerateGeometryRadialCS(uint3 id : SV_DispatchThreadID)
{
    GenerateQuad(id.x, true);
}

// ---- index buffers ---------------------------------------------------------------------------

[numthreads(64, 1, 1)]
void GenerateLineIndexBufferCS(uint3 id : SV_DispatchThreadID)
{
    const uint e = id.x;
    uint edges, stride, bytes;
    WingedEdgeBuffer.GetDimensions(edges, stride);
    RWIndexBuffer.GetDimensions(bytes);
    if (e >= edges || e * 8u + 8u > bytes)
        return;
    RWIndexBuffer.Store2(e * 8u, WingedEdgeBuffer[e].xy);
}

[numthreads(64, 1, 1)]
void GenerateTriangleIndexBufferCS(uint3 id : SV_DispatchThreadID)
{
    const uint p = id.x;
    uint polygons, indices, stride, bytes;
    PolygonOffsetCountBuffer.GetDimensions(polygons, stride);
    PolygonIndexBuffer.GetDimensions(indices, stride);
    RWIndexBuffer.GetDimensions(bytes);
    if (p >= polygons || p * 12u + 12u > bytes)
        return;
    const uint2 oc = PolygonOffsetCountBuffer[p];
    if (oc.y != 3u || oc.x + 3u > indices)
        return;
    RWIndexBuffer.Store3(p * 12u, uint3(PolygonIndexBuffer[oc.x], PolygonIndexBuffer[oc.x + 1], PolygonIndexBuffer[oc.x + 2]));
}

technique11 UpdateGraphBufferHead { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateGraphBufferHeadCS())); } }
technique11 GenerateGeometryLinear { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryLinearCS())); } }
technique11 GenerateGeometryRadial { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryRadialCS())); } }
technique11 GenerateLineIndexBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateLineIndexBufferCS())); } }
technique11 GenerateTriangleIndexBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateTriangleIndexBufferCS())); } }
