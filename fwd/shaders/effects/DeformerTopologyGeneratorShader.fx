// Mesh topology on the GPU: per-vertex polygon lists, edges and winged edges, smoothing
// and spring connections, polygon normals and tangents, triangle and line index buffers,
// polygon neighbours, one level of linear subdivision and the ordered prefix sum the other
// passes take their output offsets from.
//
// Polygons are (first corner, corner count) pairs over a list of corner vertex indices.
// Counts produced on the GPU live in element 0 of small count buffers. Every kernel runs
// 64 threads per group; indirect dispatches may fold their groups into rows of
// MaxGroupsPerDimension groups, so kernels take y * MaxGroupsPerDimension + x as their
// group index. Every write into a counted or appended range is checked against the
// target's element count: what does not fit is dropped. Material indices of 256 and above
// share the last per-material entry.

#define TOPOLOGY_GROUP_SIZE 64
#define TOPOLOGY_NONE 0xFFFFFFFF
#define TOPOLOGY_REVERSED_WING 0x80000000
#define TOPOLOGY_MAX_MATERIAL 255

// An edge: its two vertices in the direction polygon 0 runs it, the polygons on either
// side (TOPOLOGY_NONE when absent) and per side the vertex that follows the edge in that
// polygon (bit 31 of wing 1 set when polygon 1 runs the edge from b to a).
struct TopologyEdge {
    uint m_a;
    uint m_b;
    uint m_polygon0;
    uint m_polygon1;
    uint m_unused0;
    uint m_unused1;
    uint m_wing0;
    uint m_wing1;
};

// Tangent and binormal of a polygon, not normalised.
struct TopologyTangentBinormal {
    float m_tx;
    float m_ty;
    float m_tz;
    float m_bx;
    float m_by;
    float m_bz;
};

uint NumPolygons : NUMPOLYGONS;
uint UsePolygonCountBuffer : USEPOLYGONCOUNTBUFFER;
uint NumVertices : NUMVERTICES;
uint UseVertexCountBuffer : USEVERTEXCOUNTBUFFER;
uint UseVertexColourBuffer : USEVERTEXCOLOURBUFFER;
uint MaxGroupsPerDimension : MAXGROUPSPERDIMENSION;

StructuredBuffer<uint2> PolygonOffsetCountBuffer : POLYGONOFFSETCOUNTBUFFER;
StructuredBuffer<uint> PolygonIndexBuffer : POLYGONINDEXBUFFER;
StructuredBuffer<uint> PolygonCountBuffer : POLYGONCOUNTBUFFER;
StructuredBuffer<uint> VertexCountBuffer : VERTEXCOUNTBUFFER;
StructuredBuffer<uint> PolygonMaterialIndexBuffer : POLYGONMATERIALINDEXBUFFER;

StructuredBuffer<uint> VertexEdgeCountBuffer : VERTEXEDGECOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexEdgeCountBuffer : RWVERTEXEDGECOUNTBUFFER;
StructuredBuffer<uint2> VertexEdgeOffsetCountBuffer : VERTEXEDGEOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint2> RWVertexEdgeOffsetCountBuffer : RWVERTEXEDGEOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWCountBuffer : RWCOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexPolygonBuffer : RWVERTEXPOLYGONBUFFER;

StructuredBuffer<TopologyEdge> EdgeBuffer : EDGEBUFFER;
RWStructuredBuffer<TopologyEdge> RWEdgeBuffer : RWEDGEBUFFER;
StructuredBuffer<uint4> WingedEdgeBuffer : WINGEDEDGEBUFFER;
RWStructuredBuffer<uint4> RWWingedEdgeBuffer : RWWINGEDEDGEBUFFER;
StructuredBuffer<uint> EdgeCountBuffer : EDGECOUNTBUFFER;

StructuredBuffer<uint> ScanCountBuffer : SCANCOUNTBUFFER;
StructuredBuffer<uint> ScanCountBuffer2 : SCANCOUNTBUFFER2;
RWStructuredBuffer<uint> RWScanCountBuffer : RWSCANCOUNTBUFFER;

StructuredBuffer<uint> VertexConnectionBuffer : VERTEXCONNECTIONBUFFER;
RWStructuredBuffer<uint> RWVertexConnectionBuffer : RWVERTEXCONNECTIONBUFFER;

StructuredBuffer<float4> VertexBuffer : VERTEXBUFFER;
RWStructuredBuffer<float4> RWVertexBuffer : RWVERTEXBUFFER;
StructuredBuffer<float2> UVBuffer : UVBUFFER;
StructuredBuffer<float2> UV2Buffer : UV2BUFFER;
RWStructuredBuffer<float2> RWUVBuffer : RWUVBUFFER;
RWStructuredBuffer<float2> RWUV2Buffer : RWUV2BUFFER;
StructuredBuffer<uint> VertexColourBuffer : VERTEXCOLOURBUFFER;
RWStructuredBuffer<uint> RWVertexColourBuffer : RWVERTEXCOLOURBUFFER;

RWStructuredBuffer<float4> RWNormalBuffer : RWNORMALBUFFER;
RWStructuredBuffer<TopologyTangentBinormal> RWTangentBinormalBuffer : RWTANGENTBINORMALBUFFER;

RWStructuredBuffer<uint> RWPolygonMaterialCountsBuffer : RWPOLYGONMATERIALCOUNTSBUFFER;
StructuredBuffer<uint> PolygonMaterialCountsBuffer : POLYGONMATERIALCOUNTSBUFFER;
RWStructuredBuffer<uint> RWPolygonMaterialOffsetsBuffer : RWPOLYGONMATERIALOFFSETSBUFFER;
StructuredBuffer<uint> PolygonMaterialOffsetsBuffer : POLYGONMATERIALOFFSETSBUFFER;
RWStructuredBuffer<uint> RWPolygonIndexBuffer : RWPOLYGONINDEXBUFFER;
RWStructuredBuffer<uint2> RWPolygonOffsetCountBuffer : RWPOLYGONOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWConnectedPolygonIndexBuffer : RWCONNECTEDPOLYGONINDEXBUFFER;

StructuredBuffer<uint> EdgeVertexOffsetBuffer : EDGEVERTEXOFFSETBUFFER;
StructuredBuffer<uint> PolygonVertexOffsetBuffer : POLYGONVERTEXOFFSETBUFFER;
StructuredBuffer<uint> PolygonOutputOffsetBuffer : POLYGONOUTPUTOFFSETBUFFER;

groupshared uint SharedValues[TOPOLOGY_GROUP_SIZE];

// ---- counts and indices ------------------------------------------------------------------

uint ThreadIndex(uint3 group, uint3 thread)
{
    return (group.y * max(MaxGroupsPerDimension, 1u) + group.x) * TOPOLOGY_GROUP_SIZE + thread.x;
}

uint PolygonListCount()
{
    uint count, stride;
    PolygonOffsetCountBuffer.GetDimensions(count, stride);
    return count;
}

// Polygons to process: the GPU count or the CPU count, never past the polygon list.
uint PolygonCount()
{
    uint count = UsePolygonCountBuffer != 0 ? PolygonCountBuffer[0] : NumPolygons;
    return min(count, PolygonListCount());
}

uint CornerIndexCount()
{
    uint count, stride;
    PolygonIndexBuffer.GetDimensions(count, stride);
    return count;
}

// The polygon's (first corner, corner count), its corners cut to the corner list.
uint2 PolygonCorners(uint p)
{
    uint2 polygon = PolygonOffsetCountBuffer[p];
    uint corners = CornerIndexCount();
    if (polygon.x >= corners)
        return uint2(0, 0);
    return uint2(polygon.x, min(polygon.y, corners - polygon.x));
}

uint VertexCount()
{
    return UseVertexCountBuffer != 0 ? VertexCountBuffer[0] : NumVertices;
}

uint EdgeCount()
{
    uint count, stride;
    EdgeBuffer.GetDimensions(count, stride);
    return min(EdgeCountBuffer[0], count);
}

uint MaterialOf(uint p)
{
    return min(PolygonMaterialIndexBuffer[p], (uint)TOPOLOGY_MAX_MATERIAL);
}

// Element counts of the buffers (bound views), one function per buffer.
#define TOPOLOGY_LENGTH(name, buffer)       \
    uint name()                             \
    {                                       \
        uint count, stride;                 \
        buffer.GetDimensions(count, stride); \
        return count;                       \
    }
TOPOLOGY_LENGTH(VertexEdgeCountLength, RWVertexEdgeCountBuffer)
TOPOLOGY_LENGTH(VertexEdgeListLength, RWVertexEdgeOffsetCountBuffer)
TOPOLOGY_LENGTH(VertexPolygonLength, RWVertexPolygonBuffer)
TOPOLOGY_LENGTH(RWEdgeLength, RWEdgeBuffer)
TOPOLOGY_LENGTH(RWWingedEdgeLength, RWWingedEdgeBuffer)
TOPOLOGY_LENGTH(ScanOutputLength, RWScanCountBuffer)
TOPOLOGY_LENGTH(ConnectionLength, RWVertexConnectionBuffer)
TOPOLOGY_LENGTH(NewVertexLength, RWVertexBuffer)
TOPOLOGY_LENGTH(NewUVLength, RWUVBuffer)
TOPOLOGY_LENGTH(NewUV2Length, RWUV2Buffer)
TOPOLOGY_LENGTH(NewColourLength, RWVertexColourBuffer)
TOPOLOGY_LENGTH(NormalLength, RWNormalBuffer)
TOPOLOGY_LENGTH(TangentLength, RWTangentBinormalBuffer)
TOPOLOGY_LENGTH(MaterialCountLength, RWPolygonMaterialCountsBuffer)
TOPOLOGY_LENGTH(MaterialOffsetLength, RWPolygonMaterialOffsetsBuffer)
TOPOLOGY_LENGTH(IndexLength, RWPolygonIndexBuffer)
TOPOLOGY_LENGTH(NewPolygonLength, RWPolygonOffsetCountBuffer)
TOPOLOGY_LENGTH(NeighbourLength, RWConnectedPolygonIndexBuffer)
TOPOLOGY_LENGTH(VertexListLength, VertexEdgeCountBuffer)
TOPOLOGY_LENGTH(VertexListInputLength, VertexEdgeOffsetCountBuffer)
TOPOLOGY_LENGTH(WingedEdgeLength, WingedEdgeBuffer)
TOPOLOGY_LENGTH(ConnectionInputLength, VertexConnectionBuffer)
TOPOLOGY_LENGTH(ScanLength, ScanCountBuffer)

void AddVertexCount(uint v, uint amount)
{
    if (v < VertexEdgeCountLength())
        InterlockedAdd(RWVertexEdgeCountBuffer[v], amount);
}

// A slot of the vertex's list, or TOPOLOGY_NONE when the list (or the target) is full.
uint TakeVertexSlot(uint v, uint targetLength)
{
    if (v >= VertexEdgeCountLength())
        return TOPOLOGY_NONE;
    uint slot;
    InterlockedAdd(RWVertexEdgeCountBuffer[v], 1, slot);
    uint2 list = VertexEdgeOffsetCountBuffer[v];
    if (slot >= list.y || list.x + slot >= targetLength)
        return TOPOLOGY_NONE;
    return list.x + slot;
}

// Per-vertex counts into (offset, count) ranges taken from the counter.
void MakeVertexOffsets(uint i)
{
    uint count = VertexEdgeCountBuffer[i];
    uint first;
    InterlockedAdd(RWCountBuffer[0], count, first);
    if (i < VertexEdgeListLength())
        RWVertexEdgeOffsetCountBuffer[i] = uint2(first, count);
}

// ---- vertex polygon lists ----------------------------------------------------------------

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CountVertexPolygonsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    for (uint k = 0; k < polygon.y; k++)
        AddVertexCount(PolygonIndexBuffer[polygon.x + k], 1);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateVertexEdgeOffsetsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    if (i >= min(VertexCount(), VertexListLength()))
        return;
    MakeVertexOffsets(i);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateVertexPolygonsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    uint length = VertexPolygonLength();
    for (uint k = 0; k < polygon.y; k++) {
        uint at = TakeVertexSlot(PolygonIndexBuffer[polygon.x + k], length);
        if (at != TOPOLOGY_NONE)
            RWVertexPolygonBuffer[at] = p;
    }
}

// ---- edges -------------------------------------------------------------------------------

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CountVertexEdgesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    for (uint k = 0; k < polygon.y; k++) {
        uint a = PolygonIndexBuffer[polygon.x + k];
        uint b = PolygonIndexBuffer[polygon.x + (k + 1) % polygon.y];
        if (a != b)
            AddVertexCount(min(a, b), 1);
    }
}

// One raw edge per polygon side, listed under its lower vertex.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateEdgesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    uint length = RWEdgeLength();
    for (uint k = 0; k < polygon.y; k++) {
        uint a = PolygonIndexBuffer[polygon.x + k];
        uint b = PolygonIndexBuffer[polygon.x + (k + 1) % polygon.y];
        if (a == b)
            continue;
        uint at = TakeVertexSlot(min(a, b), length);
        if (at == TOPOLOGY_NONE)
            continue;
        TopologyEdge edge;
        edge.m_a = a;
        edge.m_b = b;
        edge.m_polygon0 = p;
        edge.m_polygon1 = TOPOLOGY_NONE;
        edge.m_unused0 = 0;
        edge.m_unused1 = 0;
        edge.m_wing0 = PolygonIndexBuffer[polygon.x + (k + 2) % polygon.y];
        edge.m_wing1 = TOPOLOGY_NONE;
        RWEdgeBuffer[at] = edge;
    }
}

bool SamePair(TopologyEdge x, TopologyEdge y)
{
    return (x.m_a == y.m_a && x.m_b == y.m_b) || (x.m_a == y.m_b && x.m_b == y.m_a);
}

uint RawEdgeCount(uint m, uint2 list)
{
    return min(list.y, VertexEdgeCountBuffer[m]);
}

// One edge per vertex pair among the vertex's raw edges; a later raw edge of the same pair
// gives polygon 1 and wing 1.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CompactEdgesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint m = ThreadIndex(group, thread);
    if (m >= min(VertexCount(), VertexListLength()))
        return;
    uint2 list = VertexEdgeOffsetCountBuffer[m];
    uint raw = RawEdgeCount(m, list);
    uint distinct = 0;
    for (uint i = 0; i < raw; i++) {
        TopologyEdge edge = EdgeBuffer[list.x + i];
        bool first = true;
        for (uint j = 0; j < i && first; j++)
            first = !SamePair(EdgeBuffer[list.x + j], edge);
        if (first)
            distinct++;
    }
    uint base;
    InterlockedAdd(RWCountBuffer[0], distinct, base);
    uint length = min(RWEdgeLength(), RWWingedEdgeLength());
    uint kept = base < length ? min(distinct, length - base) : 0;
    if (m < VertexEdgeListLength())
        RWVertexEdgeOffsetCountBuffer[m] = uint2(base, kept);
    uint written = 0;
    for (uint i2 = 0; i2 < raw && written < kept; i2++) {
        TopologyEdge edge = EdgeBuffer[list.x + i2];
        bool first = true;
        for (uint j = 0; j < i2 && first; j++)
            first = !SamePair(EdgeBuffer[list.x + j], edge);
        if (!first)
            continue;
        for (uint l = i2 + 1; l < raw; l++) {
            TopologyEdge later = EdgeBuffer[list.x + l];
            if (SamePair(later, edge)) {
                edge.m_polygon1 = later.m_polygon0;
                edge.m_wing1 = later.m_wing0 | (later.m_a == edge.m_b ? TOPOLOGY_REVERSED_WING : 0);
            }
        }
        RWEdgeBuffer[base + written] = edge;
        RWWingedEdgeBuffer[base + written] = uint4(edge.m_a, edge.m_b, edge.m_wing0, edge.m_wing1);
        written++;
    }
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void BeginCountVertexEdgesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    uint count, stride;
    VertexEdgeOffsetCountBuffer.GetDimensions(count, stride);
    if (i < count && i < ScanOutputLength())
        RWScanCountBuffer[i] = VertexEdgeOffsetCountBuffer[i].y;
}

uint OtherVertex(TopologyEdge edge, uint m)
{
    return edge.m_a == m ? edge.m_b : edge.m_a;
}

// The edge with its sides swapped: polygon 0 becomes the lower polygon number, and the
// edge then runs in that polygon's direction.
TopologyEdge CanonicalSides(TopologyEdge edge)
{
    if (edge.m_polygon1 == TOPOLOGY_NONE || edge.m_polygon1 >= edge.m_polygon0)
        return edge;
    TopologyEdge swapped = edge;
    bool reversed = (edge.m_wing1 & TOPOLOGY_REVERSED_WING) != 0;
    swapped.m_polygon0 = edge.m_polygon1;
    swapped.m_polygon1 = edge.m_polygon0;
    if (reversed) {
        swapped.m_a = edge.m_b;
        swapped.m_b = edge.m_a;
    }
    swapped.m_wing0 = edge.m_wing1 & ~TOPOLOGY_REVERSED_WING;
    swapped.m_wing1 = edge.m_wing0 | (reversed ? TOPOLOGY_REVERSED_WING : 0);
    return swapped;
}

// The vertex's edges in the order of their other vertex, at the vertex's place in vertex
// order, so nothing depends on the order threads reached the counters.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CompactEdgesSortedCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint m = ThreadIndex(group, thread);
    uint lists, stride;
    VertexEdgeOffsetCountBuffer.GetDimensions(lists, stride);
    if (m >= lists)
        return;
    uint2 list = VertexEdgeOffsetCountBuffer[m];
    uint first = ScanCountBuffer[m];
    uint length = min(RWEdgeLength(), RWWingedEdgeLength());
    uint kept = first < length ? min(list.y, length - first) : 0;
    if (m < VertexEdgeListLength())
        RWVertexEdgeOffsetCountBuffer[m] = uint2(first, kept);
    for (uint i = 0; i < list.y; i++) {
        TopologyEdge edge = EdgeBuffer[list.x + i];
        uint key = OtherVertex(edge, m);
        uint rank = 0;
        for (uint j = 0; j < list.y; j++) {
            uint other = OtherVertex(EdgeBuffer[list.x + j], m);
            if (other < key || (other == key && j < i))
                rank++;
        }
        if (rank >= kept)
            continue;
        edge = CanonicalSides(edge);
        RWEdgeBuffer[first + rank] = edge;
        RWWingedEdgeBuffer[first + rank] = uint4(edge.m_a, edge.m_b, edge.m_wing0, edge.m_wing1);
    }
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateLineEdgeIndicesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint e = ThreadIndex(group, thread);
    uint count, stride;
    WingedEdgeBuffer.GetDimensions(count, stride);
    if (e >= min(EdgeCountBuffer[0], count))
        return;
    uint4 edge = WingedEdgeBuffer[e];
    if (2 * e + 1 < IndexLength()) {
        RWPolygonIndexBuffer[2 * e] = edge.x;
        RWPolygonIndexBuffer[2 * e + 1] = edge.y;
    }
}

// ---- smoothing and spring connections ----------------------------------------------------

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CountConnectedVerticesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint e = ThreadIndex(group, thread);
    if (e >= EdgeCount())
        return;
    TopologyEdge edge = EdgeBuffer[e];
    AddVertexCount(edge.m_a, 1);
    AddVertexCount(edge.m_b, 1);
}

// Polygons of four or more corners add a spring from each corner to the corner two ahead.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CountConnectedPolygonSpringsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    if (polygon.y < 4)
        return;
    for (uint k = 0; k < polygon.y; k++)
        AddVertexCount(PolygonIndexBuffer[polygon.x + k], 1);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateConnectedVertexOffsetsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    if (i >= min(NumVertices, VertexListLength()))
        return;
    MakeVertexOffsets(i);
}

// Each edge listed, by edge number, under both of its vertices.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateVertexEdgesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint e = ThreadIndex(group, thread);
    if (e >= EdgeCount())
        return;
    TopologyEdge edge = EdgeBuffer[e];
    uint length = ConnectionLength();
    uint at = TakeVertexSlot(edge.m_a, length);
    if (at != TOPOLOGY_NONE)
        RWVertexConnectionBuffer[at] = e;
    at = TakeVertexSlot(edge.m_b, length);
    if (at != TOPOLOGY_NONE)
        RWVertexConnectionBuffer[at] = e;
}

// Each edge's other vertex listed under both of its vertices.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateEdgeSpringsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint e = ThreadIndex(group, thread);
    if (e >= EdgeCount())
        return;
    TopologyEdge edge = EdgeBuffer[e];
    uint length = ConnectionLength();
    uint at = TakeVertexSlot(edge.m_a, length);
    if (at != TOPOLOGY_NONE)
        RWVertexConnectionBuffer[at] = edge.m_b;
    at = TakeVertexSlot(edge.m_b, length);
    if (at != TOPOLOGY_NONE)
        RWVertexConnectionBuffer[at] = edge.m_a;
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateConnectedPolygonSpringsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    if (polygon.y < 4)
        return;
    uint length = ConnectionLength();
    for (uint k = 0; k < polygon.y; k++) {
        uint at = TakeVertexSlot(PolygonIndexBuffer[polygon.x + k], length);
        if (at != TOPOLOGY_NONE)
            RWVertexConnectionBuffer[at] = PolygonIndexBuffer[polygon.x + (k + 2) % polygon.y];
    }
}

// The vertex's neighbours along its edges in ascending vertex order; a vertex on an open
// border keeps only its border edges.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateVertexSmoothingConnectionsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    uint lists, stride;
    VertexEdgeOffsetCountBuffer.GetDimensions(lists, stride);
    if (i >= min(NumVertices, lists))
        return;
    uint2 list = VertexEdgeOffsetCountBuffer[i];
    uint connections;
    VertexConnectionBuffer.GetDimensions(connections, stride);
    uint count = list.x < connections ? min(list.y, connections - list.x) : 0;
    bool border = false;
    for (uint k = 0; k < count; k++)
        border = border || EdgeBuffer[VertexConnectionBuffer[list.x + k]].m_polygon1 == TOPOLOGY_NONE;
    uint length = ConnectionLength();
    uint kept = 0;
    for (uint k2 = 0; k2 < count; k2++) {
        TopologyEdge edge = EdgeBuffer[VertexConnectionBuffer[list.x + k2]];
        if (border && edge.m_polygon1 != TOPOLOGY_NONE)
            continue;
        uint other = OtherVertex(edge, i);
        uint rank = 0;
        for (uint j = 0; j < count; j++) {
            TopologyEdge e2 = EdgeBuffer[VertexConnectionBuffer[list.x + j]];
            if (border && e2.m_polygon1 != TOPOLOGY_NONE)
                continue;
            uint o2 = OtherVertex(e2, i);
            if (o2 < other || (o2 == other && j < k2))
                rank++;
        }
        if (list.x + rank < length)
            RWVertexConnectionBuffer[list.x + rank] = other;
        kept++;
    }
    if (i < VertexEdgeListLength())
        RWVertexEdgeOffsetCountBuffer[i] = uint2(list.x, kept);
}

// ---- polygon normals and tangents --------------------------------------------------------

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GeneratePolygonNormalsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount() || p >= NormalLength())
        return;
    uint2 polygon = PolygonCorners(p);
    float4 normal = float4(0, 0, 0, 0);
    if (polygon.y > 0) {
        float3 p0 = VertexBuffer[PolygonIndexBuffer[polygon.x]].xyz;
        float3 p1 = VertexBuffer[PolygonIndexBuffer[polygon.x + (1 % polygon.y)]].xyz;
        float3 p2 = VertexBuffer[PolygonIndexBuffer[polygon.x + (2 % polygon.y)]].xyz;
        float3 c = cross(p1 - p0, p2 - p0);
        float m = abs(c.x) + abs(c.y) + abs(c.z);
        if (m > 1e-30)
            normal = float4(normalize(cross(normalize(p1 - p0), normalize(p2 - p0))), m);
    }
    RWNormalBuffer[p] = normal;
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GeneratePolygonTangentsBinormalsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    uint length, stride;
    RWTangentBinormalBuffer.GetDimensions(length, stride);
    if (p >= PolygonCount() || p >= length)
        return;
    uint2 polygon = PolygonCorners(p);
    float3 t = float3(0, 0, 0);
    float3 b = float3(0, 0, 0);
    if (polygon.y > 0) {
        uint c0 = polygon.x;
        uint c1 = polygon.x + (1 % polygon.y);
        uint c2 = polygon.x + (2 % polygon.y);
        float3 e1 = VertexBuffer[PolygonIndexBuffer[c1]].xyz - VertexBuffer[PolygonIndexBuffer[c0]].xyz;
        float3 e2 = VertexBuffer[PolygonIndexBuffer[c2]].xyz - VertexBuffer[PolygonIndexBuffer[c0]].xyz;
        float2 d1 = UVBuffer[c1] - UVBuffer[c0];
        float2 d2 = UVBuffer[c2] - UVBuffer[c0];
        float det = d1.x * d2.y - d2.x * d1.y;
        float r = abs(det) > 0.00001 ? 1.0 / det : 1.0;
        t = r * (d2.y * e1 - d1.y * e2);
        b = r * (d1.x * e2 - d2.x * e1);
    }
    TopologyTangentBinormal result;
    result.m_tx = t.x;
    result.m_ty = t.y;
    result.m_tz = t.z;
    result.m_bx = b.x;
    result.m_by = b.y;
    result.m_bz = b.z;
    RWTangentBinormalBuffer[p] = result;
}

// ---- index buffers -----------------------------------------------------------------------

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CountTrisPerMaterialCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    uint material = MaterialOf(p);
    if (polygon.y >= 3 && material < MaterialCountLength())
        InterlockedAdd(RWPolygonMaterialCountsBuffer[material], 3 * (polygon.y - 2));
}

// Inclusive prefix sum of the group's 64 values in SharedValues, a barrier between steps.
void ScanShared(uint t)
{
    for (uint offset = 1; offset < TOPOLOGY_GROUP_SIZE; offset <<= 1) {
        GroupMemoryBarrierWithGroupSync();
        uint add = t >= offset ? SharedValues[t - offset] : 0;
        GroupMemoryBarrierWithGroupSync();
        SharedValues[t] += add;
    }
    GroupMemoryBarrierWithGroupSync();
}

// One group: the first index of every material's range (exclusive sum of the counts),
// each thread handling four consecutive materials.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateMaterialTriOffsetsCS(uint3 thread : SV_GroupThreadID)
{
    uint t = thread.x;
    uint counts[4];
    uint sum = 0;
    for (uint k = 0; k < 4; k++) {
        counts[k] = PolygonMaterialCountsBuffer[4 * t + k];
        sum += counts[k];
    }
    SharedValues[t] = sum;
    ScanShared(t);
    uint offset = SharedValues[t] - sum;
    uint length = MaterialOffsetLength();
    for (uint k2 = 0; k2 < 4; k2++) {
        if (4 * t + k2 < length)
            RWPolygonMaterialOffsetsBuffer[4 * t + k2] = offset;
        offset += counts[k2];
    }
}

// Writes triangle k of the polygon's fan at index position `at` with, optionally, the
// corners' UVs.
void WriteFanTriangle(uint2 polygon, uint k, uint at, uint length, bool uvs)
{
    uint corners[3] = {polygon.x, polygon.x + k - 1, polygon.x + k};
    for (uint i = 0; i < 3; i++) {
        if (at + i >= length)
            return;
        RWPolygonIndexBuffer[at + i] = PolygonIndexBuffer[corners[i]];
        if (uvs) {
            if (at + i < NewUVLength())
                RWUVBuffer[at + i] = UVBuffer[corners[i]];
            if (at + i < NewUV2Length())
                RWUV2Buffer[at + i] = UV2Buffer[corners[i]];
        }
    }
}

void GenerateFans(uint p, bool uvs)
{
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    if (polygon.y < 3)
        return;
    uint firstTriangle;
    InterlockedAdd(RWCountBuffer[0], polygon.y - 2, firstTriangle);
    uint length = IndexLength();
    for (uint k = 2; k < polygon.y; k++)
        WriteFanTriangle(polygon, k, 3 * (firstTriangle + k - 2), length, uvs);
}

// The fans of each material inside that material's range (up to the next material's first
// index), so a range never spills into the next.
void GenerateFansMultiMaterial(uint p, bool uvs)
{
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    if (polygon.y < 3)
        return;
    uint material = MaterialOf(p);
    uint indices = 3 * (polygon.y - 2);
    uint position;
    InterlockedAdd(RWPolygonMaterialCountsBuffer[material], indices, position);
    InterlockedAdd(RWCountBuffer[0], polygon.y - 2);
    uint first = PolygonMaterialOffsetsBuffer[material];
    uint end = material < TOPOLOGY_MAX_MATERIAL ? PolygonMaterialOffsetsBuffer[material + 1] : IndexLength();
    uint length = min(IndexLength(), end);
    for (uint k = 2; k < polygon.y; k++)
        WriteFanTriangle(polygon, k, first + position + 3 * (k - 2), length, uvs);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateIndexBufferCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    GenerateFans(ThreadIndex(group, thread), false);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateIndexAndUvBufferCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    GenerateFans(ThreadIndex(group, thread), true);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateIndexBufferMultiMaterialCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    GenerateFansMultiMaterial(ThreadIndex(group, thread), false);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateIndexAndUvBufferMultiMaterialCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    GenerateFansMultiMaterial(ThreadIndex(group, thread), true);
}

// The outline of every polygon: one line per side (a polygon of two corners gives one).
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GenerateIndexBufferLinesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    if (polygon.y < 2)
        return;
    uint lines = polygon.y == 2 ? 1 : polygon.y;
    uint first;
    InterlockedAdd(RWCountBuffer[0], lines, first);
    uint length = IndexLength();
    for (uint k = 0; k < lines; k++) {
        uint at = 2 * (first + k);
        if (at + 1 >= length)
            return;
        RWPolygonIndexBuffer[at] = PolygonIndexBuffer[polygon.x + k];
        RWPolygonIndexBuffer[at + 1] = PolygonIndexBuffer[polygon.x + (k + 1) % polygon.y];
    }
}

// ---- polygon neighbours and subdivision --------------------------------------------------

// The edge {v, w} in the vertex edge list of the lower vertex, or TOPOLOGY_NONE.
uint FindEdge(uint v, uint w)
{
    uint m = min(v, w);
    uint lists, stride;
    VertexEdgeOffsetCountBuffer.GetDimensions(lists, stride);
    if (m >= lists || v == w)
        return TOPOLOGY_NONE;
    uint2 list = VertexEdgeOffsetCountBuffer[m];
    uint other = max(v, w);
    for (uint i = 0; i < list.y; i++) {
        TopologyEdge edge = EdgeBuffer[list.x + i];
        if (OtherVertex(edge, m) == other)
            return list.x + i;
    }
    return TOPOLOGY_NONE;
}

// Per corner, the polygon across the side that leaves it (TOPOLOGY_NONE on a border).
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void GeneratePolygonNeighboursCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    uint length = NeighbourLength();
    for (uint k = 0; k < polygon.y && polygon.x + k < length; k++) {
        uint e = FindEdge(PolygonIndexBuffer[polygon.x + k], PolygonIndexBuffer[polygon.x + (k + 1) % polygon.y]);
        uint neighbour = TOPOLOGY_NONE;
        if (e != TOPOLOGY_NONE) {
            TopologyEdge edge = EdgeBuffer[e];
            neighbour = edge.m_polygon0 == p ? edge.m_polygon1 : edge.m_polygon0;
        }
        RWConnectedPolygonIndexBuffer[polygon.x + k] = neighbour;
    }
}

// The mean of two packed colours, byte by byte.
uint MeanColour2(uint x, uint y)
{
    uint result = 0;
    for (uint i = 0; i < 32; i += 8)
        result |= ((((x >> i) & 0xFF) + ((y >> i) & 0xFF)) / 2) << i;
    return result;
}

float4 UnpackColour(uint c)
{
    return float4(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, (c >> 24) & 0xFF) / 255.0;
}

uint PackColour(float4 c)
{
    uint4 bytes = (uint4)(saturate(c) * 255.0);
    return bytes.x | (bytes.y << 8) | (bytes.z << 16) | (bytes.w << 24);
}

bool HasColours()
{
    return UseVertexColourBuffer != 0;
}

// Counts the vertex into the new vertex counter and writes it when it fits.
void WriteNewVertex(uint at, float4 position, float2 uv, uint colour)
{
    InterlockedAdd(RWCountBuffer[0], 1);
    if (at >= NewVertexLength())
        return;
    RWVertexBuffer[at] = position;
    if (at < NewUVLength())
        RWUVBuffer[at] = uv;
    if (HasColours() && at < NewColourLength())
        RWVertexColourBuffer[at] = colour;
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CopyVerticesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint i = ThreadIndex(group, thread);
    uint count = VertexCountBuffer[0];
    if (count == 0)
        count = NumVertices;
    if (i >= count)
        return;
    WriteNewVertex(i, VertexBuffer[i], UVBuffer[i], HasColours() ? VertexColourBuffer[i] : 0);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void SubdivideEdgeVerticesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint e = ThreadIndex(group, thread);
    if (e >= EdgeCount())
        return;
    TopologyEdge edge = EdgeBuffer[e];
    float4 position = (VertexBuffer[edge.m_a] + VertexBuffer[edge.m_b]) * 0.5;
    float2 uv = (UVBuffer[edge.m_a] + UVBuffer[edge.m_b]) * 0.5;
    uint colour = HasColours() ? MeanColour2(VertexColourBuffer[edge.m_a], VertexColourBuffer[edge.m_b]) : 0;
    WriteNewVertex(EdgeVertexOffsetBuffer[0] + e, position, uv, colour);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void SubdividePolygonVerticesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    float4 position = float4(0, 0, 0, 0);
    float2 uv = float2(0, 0);
    float4 colour = float4(0, 0, 0, 0);
    bool colours = HasColours();
    for (uint k = 0; k < polygon.y; k++) {
        uint v = PolygonIndexBuffer[polygon.x + k];
        position += VertexBuffer[v];
        uv += UVBuffer[v];
        if (colours)
            colour += UnpackColour(VertexColourBuffer[v]);
    }
    float scale = polygon.y > 0 ? 1.0 / polygon.y : 0.0;
    WriteNewVertex(PolygonVertexOffsetBuffer[0] + p, position * scale, uv * scale,
                   colours ? PackColour(colour * scale) : 0);
}

// How many quadrilaterals polygon p becomes: one per corner whose two sides are edges.
uint SubdivPolygonCount(uint p)
{
    if (p >= PolygonCount())
        return 0;
    uint2 polygon = PolygonCorners(p);
    uint count = 0;
    for (uint k = 0; k < polygon.y; k++) {
        uint u = PolygonIndexBuffer[polygon.x + (k + polygon.y - 1) % polygon.y];
        uint v = PolygonIndexBuffer[polygon.x + k];
        uint w = PolygonIndexBuffer[polygon.x + (k + 1) % polygon.y];
        if (FindEdge(v, w) != TOPOLOGY_NONE && FindEdge(u, v) != TOPOLOGY_NONE)
            count++;
    }
    return count;
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void CountSubdivPolygonIndicesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p < ScanOutputLength())
        RWScanCountBuffer[p] = SubdivPolygonCount(p);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void SubdividePolygonsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint p = ThreadIndex(group, thread);
    if (p >= PolygonCount())
        return;
    uint2 polygon = PolygonCorners(p);
    // The counter grows by the quadrilaterals written, so it never names unwritten ones.
    InterlockedAdd(RWCountBuffer[0], SubdivPolygonCount(p));
    float2 centreUV = float2(0, 0);
    for (uint k = 0; k < polygon.y; k++)
        centreUV += UVBuffer[polygon.x + k];
    centreUV /= max(polygon.y, 1u);
    uint centre = PolygonVertexOffsetBuffer[0] + p;
    uint edgeBase = EdgeVertexOffsetBuffer[0];
    uint polygons = NewPolygonLength();
    uint indices = IndexLength();
    uint uvs = NewUVLength();
    uint q = PolygonOutputOffsetBuffer[p];
    for (uint k2 = 0; k2 < polygon.y; k2++) {
        uint previous = polygon.x + (k2 + polygon.y - 1) % polygon.y;
        uint corner = polygon.x + k2;
        uint next = polygon.x + (k2 + 1) % polygon.y;
        uint u = PolygonIndexBuffer[previous];
        uint v = PolygonIndexBuffer[corner];
        uint w = PolygonIndexBuffer[next];
        uint forward = FindEdge(v, w);
        uint backward = FindEdge(u, v);
        if (forward == TOPOLOGY_NONE || backward == TOPOLOGY_NONE)
            continue;
        if (q < polygons && 4 * q + 3 < indices) {
            RWPolygonOffsetCountBuffer[q] = uint2(4 * q, 4);
            RWPolygonIndexBuffer[4 * q] = v;
            RWPolygonIndexBuffer[4 * q + 1] = edgeBase + forward;
            RWPolygonIndexBuffer[4 * q + 2] = centre;
            RWPolygonIndexBuffer[4 * q + 3] = edgeBase + backward;
            if (4 * q + 3 < uvs) {
                RWUVBuffer[4 * q] = UVBuffer[corner];
                RWUVBuffer[4 * q + 1] = (UVBuffer[corner] + UVBuffer[next]) * 0.5;
                RWUVBuffer[4 * q + 2] = centreUV;
                RWUVBuffer[4 * q + 3] = (UVBuffer[corner] + UVBuffer[previous]) * 0.5;
            }
        }
        q++;
    }
}

// ---- ordered prefix sum ------------------------------------------------------------------

// Group g sums entries 64g .. 64g + 63 by a pairwise tree into entry g of the next level.
[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void ScanCountCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint t = thread.x;
    uint g = group.y * max(MaxGroupsPerDimension, 1u) + group.x;
    uint i = g * TOPOLOGY_GROUP_SIZE + t;
    SharedValues[t] = i < ScanLength() ? ScanCountBuffer[i] : 0;
    for (uint stride = 1; stride < TOPOLOGY_GROUP_SIZE; stride <<= 1) {
        GroupMemoryBarrierWithGroupSync();
        uint add = (t % (2 * stride)) == 0 ? SharedValues[t + stride] : 0;
        GroupMemoryBarrierWithGroupSync();
        SharedValues[t] += add;
    }
    GroupMemoryBarrierWithGroupSync();
    if (t == 0 && g < ScanOutputLength())
        RWScanCountBuffer[g] = SharedValues[0];
}

// The exclusive sum inside the run of 64 entries, plus `base`.
void ScanRun(uint3 group, uint3 thread, uint base)
{
    uint t = thread.x;
    uint i = ThreadIndex(group, thread);
    uint value = i < ScanLength() ? ScanCountBuffer[i] : 0;
    SharedValues[t] = value;
    ScanShared(t);
    if (i < ScanOutputLength())
        RWScanCountBuffer[i] = base + SharedValues[t] - value;
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void SumScanCountCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ScanRun(group, thread, 0);
}

[numthreads(TOPOLOGY_GROUP_SIZE, 1, 1)]
void AddScanCountCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ScanRun(group, thread, ScanCountBuffer2[group.y * max(MaxGroupsPerDimension, 1u) + group.x]);
}

technique11 ScanCount { pass P0 { SetComputeShader(CompileShader(cs_5_0, ScanCountCS())); } }
technique11 SumScanCount { pass P0 { SetComputeShader(CompileShader(cs_5_0, SumScanCountCS())); } }
technique11 AddScanCount { pass P0 { SetComputeShader(CompileShader(cs_5_0, AddScanCountCS())); } }
technique11 CountVertexPolygons { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountVertexPolygonsCS())); } }
technique11 GenerateVertexEdgeOffsets { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVertexEdgeOffsetsCS())); } }
technique11 GenerateVertexPolygons { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVertexPolygonsCS())); } }
technique11 CountVertexEdges { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountVertexEdgesCS())); } }
technique11 GenerateEdges { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateEdgesCS())); } }
technique11 CompactEdges { pass P0 { SetComputeShader(CompileShader(cs_5_0, CompactEdgesCS())); } }
technique11 BeginCountVertexEdges { pass P0 { SetComputeShader(CompileShader(cs_5_0, BeginCountVertexEdgesCS())); } }
technique11 CompactEdgesSorted { pass P0 { SetComputeShader(CompileShader(cs_5_0, CompactEdgesSortedCS())); } }
technique11 GenerateLineEdgeIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateLineEdgeIndicesCS())); } }
technique11 CountConnectedVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountConnectedVerticesCS())); } }
technique11 CountConnectedPolygonSprings { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountConnectedPolygonSpringsCS())); } }
technique11 GenerateConnectedVertexOffsets { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateConnectedVertexOffsetsCS())); } }
technique11 GenerateVertexEdges { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVertexEdgesCS())); } }
technique11 GenerateEdgeSprings { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateEdgeSpringsCS())); } }
technique11 GenerateConnectedPolygonSprings { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateConnectedPolygonSpringsCS())); } }
technique11 GenerateVertexSmoothingConnections { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVertexSmoothingConnectionsCS())); } }
technique11 GeneratePolygonNormals { pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePolygonNormalsCS())); } }
technique11 GeneratePolygonTangentsBinormals { pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePolygonTangentsBinormalsCS())); } }
technique11 CountTrisPerMaterial { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountTrisPerMaterialCS())); } }
technique11 GenerateMaterialTriOffsets { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateMaterialTriOffsetsCS())); } }
technique11 GenerateIndexBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexBufferCS())); } }
technique11 GenerateIndexAndUvBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexAndUvBufferCS())); } }
technique11 GenerateIndexBufferMultiMaterial { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexBufferMultiMaterialCS())); } }
technique11 GenerateIndexAndUvBufferMultiMaterial { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexAndUvBufferMultiMaterialCS())); } }
technique11 GenerateIndexBufferLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexBufferLinesCS())); } }
technique11 GeneratePolygonNeighbours { pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePolygonNeighboursCS())); } }
technique11 CopyVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyVerticesCS())); } }
technique11 SubdivideEdgeVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, SubdivideEdgeVerticesCS())); } }
technique11 SubdividePolygonVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, SubdividePolygonVerticesCS())); } }
technique11 CountSubdivPolygonIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountSubdivPolygonIndicesCS())); } }
technique11 SubdividePolygons { pass P0 { SetComputeShader(CompileShader(cs_5_0, SubdividePolygonsCS())); } }
