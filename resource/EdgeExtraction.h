#pragma once
// The edges of a polygon mesh: every pair of consecutive polygon corners once, with the one
// or two polygons beside it and the places of its two end corners in the mesh's triangle
// index list (polygons of n >= 3 corners fanned into triangles (0, k - 1, k), in polygon
// order). Edges are grouped by their lower vertex, in vertex order, and within a vertex in
// the order they are first met; a per-corner table names the edge leaving each corner.

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

struct MeshEdge {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    uint32_t m_a = 0; // lower vertex
    uint32_t m_b = 0; // higher vertex (equal to m_a for a repeated corner)
    uint32_t m_polygon0 = 0;
    uint32_t m_polygon1 = kNone;
    // Places in the triangle index list holding the corners of a and of b (kNone for
    // polygons without triangles).
    uint32_t m_cornerPosition0 = kNone;
    uint32_t m_cornerPosition1 = kNone;
};
static_assert(sizeof(MeshEdge) == 24, "an edge is six words");

struct MeshEdgeData {
    std::vector<MeshEdge> m_edges;
    // Per vertex: the edges whose lower vertex it is.
    std::vector<uint32_t> m_vertexEdgeCounts;
    std::vector<uint32_t> m_vertexEdgeOffsets;
    // Per polygon corner: the edge from it to the next corner.
    std::vector<uint32_t> m_polygonEdgeIndices;
    uint32_t m_numPolygonEdgeIndices = 0;
};

// False, with the tables empty, when a corner names a vertex at or past the vertex count.
bool ExtractEdges(const uint32_t* cornerIndices, const uint32_t* polygonSizes, uint32_t polygonCount,
                  uint32_t vertexCount, MeshEdgeData& edges);

} // namespace Orvane::OrvaneResource
