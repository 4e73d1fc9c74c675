#pragma once
// Rebuilds mesh topology on the GPU for meshes whose polygons or vertices were made or
// changed by GPU work: per-vertex polygon lists, edges and winged edges, smoothing and
// spring connections, polygon normals and tangents, triangle and line index buffers,
// polygon neighbours and one level of subdivision. Every pass is a compute technique of
// the built-in effect "DeformerTopologyGeneratorShader"; counts made on the GPU stay there
// and drive indirect dispatches. Nothing is read back.
//
// Inputs: a polygon list of (first corner, corner count) pairs and the corner vertex
// indices; optional count buffers (element 0 the count) for polygons and vertices. Every
// result buffer is borrowed from the render-target cache and belongs to the caller, who
// gives it back (the records' Release). The effect and the two dispatch argument buffers
// are shared by every generator of the process. Render thread only.
#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;

// Per-vertex lists: (offset, count) per vertex into the entries.
struct VertexPolygonData {
    D3D11::StructuredBuffer* m_vertexLists = nullptr;
    D3D11::StructuredBuffer* m_entries = nullptr;
    // Gives both back to the render-target cache.
    void Release();
};

struct WingedEdgeData {
    D3D11::StructuredBuffer* m_vertexEdgeLists = nullptr; // (first, count) per vertex
    D3D11::StructuredBuffer* m_edges = nullptr;           // 32-byte edges
    D3D11::StructuredBuffer* m_wingedEdges = nullptr;     // (a, b, wing 0, wing 1) per edge
    D3D11::StructuredBuffer* m_edgeCounter = nullptr;     // 4 x uint32, element 0 the edge count
    // Gives all four back to the render-target cache.
    void Release();
};

struct IndexBufferData {
    D3D11::StructuredBuffer* m_indices = nullptr;
    D3D11::StructuredBuffer* m_indexCounts = nullptr;  // per material, or element 0 the count
    D3D11::StructuredBuffer* m_firstIndices = nullptr; // per material (several materials only)
    D3D11::StructuredBuffer* m_counter = nullptr;      // element 0 the triangle (line) count
    D3D11::StructuredBuffer* m_uvs = nullptr;          // per index, UV set 0
    D3D11::StructuredBuffer* m_uvs2 = nullptr;         // per index, UV set 1
    void Release();
};

struct SubdivisionData {
    D3D11::StructuredBuffer* m_polygons = nullptr;
    D3D11::StructuredBuffer* m_polygonIndices = nullptr;
    D3D11::StructuredBuffer* m_polygonCounter = nullptr;
    D3D11::StructuredBuffer* m_vertexCounter = nullptr;
    D3D11::StructuredBuffer* m_vertices = nullptr;   // 4 x float32
    D3D11::StructuredBuffer* m_colours = nullptr;    // packed bytes, with colour input only
    D3D11::StructuredBuffer* m_vertexUVs = nullptr;  // 2 x float32 per vertex
    D3D11::StructuredBuffer* m_cornerUVs = nullptr;  // 2 x float32 per polygon corner
    void Release();
};

// 32 bytes: the edge's vertices in the direction polygon 0 runs it, the polygons on either
// side (kNone when absent) and per side the vertex following the edge in that polygon; bit
// 31 of wing 1 is set when polygon 1 runs the edge from b to a.
struct TopologyEdge {
    uint32_t m_a, m_b, m_polygon0, m_polygon1, m_unused0, m_unused1, m_wing0, m_wing1;
};

class DeformerTopologyGenerator {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kReversedWing = 0x80000000u;
    static constexpr uint32_t kGroupSize = 64;
    // The per-material tables hold this many entries; higher material indices share the last.
    static constexpr uint32_t kMaxMaterials = 256;

    // The next multiple of 64 or 1,024 strictly above n.
    static constexpr uint32_t R64(uint32_t n) { return (n & ~63u) + 64u; }
    static constexpr uint32_t R1024(uint32_t n) { return (n & ~1023u) + 1024u; }

    DeformerTopologyGenerator();
    ~DeformerTopologyGenerator();
    DeformerTopologyGenerator(const DeformerTopologyGenerator&) = delete;
    DeformerTopologyGenerator& operator=(const DeformerTopologyGenerator&) = delete;

    void GenerateVertexPolygons(VertexPolygonData& result, RenderContext& context, D3D11::StructuredBuffer* polygons,
                                D3D11::StructuredBuffer* corners, D3D11::StructuredBuffer* polygonCountBuffer,
                                uint32_t polygonCount, uint32_t vertexCount,
                                D3D11::StructuredBuffer* vertexCountBuffer);
    void GenerateWingedEdges(WingedEdgeData& result, RenderContext& context, D3D11::StructuredBuffer* polygons,
                             D3D11::StructuredBuffer* corners, D3D11::StructuredBuffer* polygonCountBuffer,
                             D3D11::StructuredBuffer* vertexCountBuffer, uint32_t polygonCount, uint32_t vertexCount);
    // Reorders the edges by vertex, each vertex's edges by their other vertex, polygon 0
    // being the lower polygon number: the result no longer depends on thread arrival.
    void SortEdges(WingedEdgeData& edges, RenderContext& context);
    // Two indices (a, b) per edge; null without an effect.
    D3D11::StructuredBuffer* GenerateLineEdgeIndices(RenderContext& context, D3D11::StructuredBuffer* wingedEdges,
                                                     D3D11::StructuredBuffer* edgeCounter);
    // Per vertex its neighbours along its edges in vertex order (border edges only on a
    // border).
    void GenerateVertexSmoothingConnections(VertexPolygonData& result, RenderContext& context,
                                            const WingedEdgeData& edges, uint32_t vertexCount);
    // Per vertex the other ends of its edges, then, for polygons of four or more corners,
    // the vertex two corners ahead of each of its corners.
    void GenerateSprings(VertexPolygonData& result, RenderContext& context, const WingedEdgeData& edges,
                         uint32_t vertexCount, D3D11::StructuredBuffer* polygons, D3D11::StructuredBuffer* corners,
                         D3D11::StructuredBuffer* polygonCountBuffer, uint32_t polygonCount);
    // (normal, m) per polygon, m the L1 length of the unnormalised cross product.
    D3D11::StructuredBuffer* GeneratePolygonNormals(RenderContext& context, D3D11::StructuredBuffer* polygons,
                                                    D3D11::StructuredBuffer* corners,
                                                    D3D11::StructuredBuffer* polygonCountBuffer,
                                                    uint32_t polygonCount, D3D11::StructuredBuffer* positions);
    D3D11::StructuredBuffer* GeneratePolygonTangentsBinormals(RenderContext& context,
                                                              D3D11::StructuredBuffer* polygons,
                                                              D3D11::StructuredBuffer* corners,
                                                              D3D11::StructuredBuffer* polygonCountBuffer,
                                                              uint32_t polygonCount,
                                                              D3D11::StructuredBuffer* positions,
                                                              D3D11::StructuredBuffer* cornerUVs);
    // Triangle fans of every polygon, grouped by material when there are two or more.
    // More than 256 materials: the ones past 255 draw with 255, logged once per generator.
    void GenerateIndexBuffer(IndexBufferData& result, RenderContext& context, D3D11::StructuredBuffer* polygons,
                             D3D11::StructuredBuffer* corners, D3D11::StructuredBuffer* polygonCountBuffer,
                             D3D11::StructuredBuffer* materials, uint32_t polygonCount, D3D11::StructuredBuffer* uvs,
                             D3D11::StructuredBuffer* uvs2, uint32_t materialCount);
    // The outline of every polygon as a line list.
    void GenerateIndexBufferLines(IndexBufferData& result, RenderContext& context, D3D11::StructuredBuffer* polygons,
                                  D3D11::StructuredBuffer* corners, D3D11::StructuredBuffer* polygonCountBuffer,
                                  D3D11::StructuredBuffer* materials, uint32_t polygonCount,
                                  D3D11::StructuredBuffer* uvs);
    // Per polygon corner the polygon across the side leaving it (kNone on a border).
    D3D11::StructuredBuffer* GeneratePolygonNeighbours(RenderContext& context, D3D11::StructuredBuffer* polygons,
                                                       D3D11::StructuredBuffer* corners,
                                                       D3D11::StructuredBuffer* polygonCountBuffer,
                                                       D3D11::StructuredBuffer* vertexCountBuffer,
                                                       uint32_t polygonCount, uint32_t vertexCount);
    // One linear level: every polygon of n corners becomes n quadrilaterals over the old
    // vertices, one new vertex per edge and one per polygon.
    void Subdivide(SubdivisionData& result, RenderContext& context, D3D11::StructuredBuffer* polygons,
                   D3D11::StructuredBuffer* corners, D3D11::StructuredBuffer* polygonCountBuffer,
                   D3D11::StructuredBuffer* positions, D3D11::StructuredBuffer* colours,
                   D3D11::StructuredBuffer* vertexUVs, D3D11::StructuredBuffer*& cornerUVs,
                   D3D11::StructuredBuffer* vertexCountBuffer, uint32_t polygonCount, uint32_t vertexCount);
    // Exclusive prefix sum of the uint32 counts into a borrowed buffer of the same element
    // count; null without an effect or input.
    D3D11::StructuredBuffer* Scan(RenderContext& context, D3D11::StructuredBuffer* counts);

    // The shared objects (null while no generator holds them).
    static BaseShader* GetSharedEffect();
    static D3D11::DrawIndirectArgumentBuffer* GetSharedArgumentsA();
    static D3D11::DrawIndirectArgumentBuffer* GetSharedArgumentsB();

private:
    // Takes the shared effect and makes the draw-call generator; false without an effect.
    bool Begin();
    // Runs the technique when the effect has it: indirectly from `arguments` when a count
    // buffer was given, else in ceil(elements / 64) groups.
    void Run(RenderContext& context, const char* technique, D3D11::DrawIndirectArgumentBuffer* arguments,
             uint32_t elements);
    // Writes the arguments from element 0 of the count buffer; null when there is none.
    D3D11::DrawIndirectArgumentBuffer* Arguments(D3D11::DrawIndirectArgumentBuffer* target,
                                                 D3D11::StructuredBuffer* countBuffer, uint32_t maxElements);
    void BindPolygonInputs(D3D11::StructuredBuffer* polygons, D3D11::StructuredBuffer* corners,
                           D3D11::StructuredBuffer* polygonCountBuffer, uint32_t polygonCount);
    void BindVertexCount(D3D11::StructuredBuffer* vertexCountBuffer, uint32_t vertexCount);
    // Counts each vertex's entries with `countTechnique` (one thread a polygon), turns the
    // counts into offsets and a total ("GenerateVertexEdgeOffsets"), then clears the counts
    // and binds counts and offsets for the pass that fills the per-vertex lists.
    void CountAndOffsetPerVertex(RenderContext& context, const char* countTechnique, D3D11::StructuredBuffer* counts,
                                 D3D11::StructuredBuffer* offsets, D3D11::StructuredBuffer* counter,
                                 D3D11::StructuredBuffer* polygonCountBuffer, uint32_t polygonElements,
                                 D3D11::StructuredBuffer* vertexCountBuffer, uint32_t vertexCount);

    BaseShader* m_effect = nullptr;
    BaseShader* m_sharedEffect = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_argumentsA = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_argumentsB = nullptr;
    D3D11::GenerateDrawCall* m_drawCallGenerator = nullptr;
    bool m_materialLimitLogged = false;
};

} // namespace Orvane::Fwd
