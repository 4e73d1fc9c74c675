#pragma once
// The loader-side half of one mesh part's geometry: counts, the part's range in its layer's
// triangle and polygon lists and the part-local index tables. The readers fill it; the
// renderer's mesh geometry draws from it.
#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

class MeshGeometry {
public:
    // Every geometry takes the next id of one process-wide counter (from 1, never reused).
    MeshGeometry() : m_uniqueId(NextUniqueId()) {}
    virtual ~MeshGeometry() = default;
    // (Re)makes the part's GPU data; the renderer's mesh geometry does the work.
    virtual void CreateGPUData() {}

    static uint32_t NextUniqueId();

    // Refills the fan-order triangle list from the polygon sizes and corners (corner 0,
    // corner k - 1, corner k for k from 2); polygons running past the corners end it.
    void RebuildTriangleIndices();

    uint32_t m_numTriangles = 0;      // sum over the part's polygons of (corners - 2)
    uint32_t m_numPolygons = 0;
    uint32_t m_numVertices = 0;       // vertices the part references
    uint32_t m_numPolygonIndices = 0; // polygon corners of the part
    uint32_t m_vertexBaseIndex = 0;   // added to the vertex numbers the shaders read
    uint32_t m_firstTriangle = 0;     // first triangle in the layer's triangle index list
    uint32_t m_bufferIndex = 0;       // part index: element of per-part count and offset buffers
    uint32_t m_uniqueId;              // process-wide, never reused
    std::vector<uint32_t> m_triangleIndices;  // part-local vertex of each corner, fan order
    std::vector<uint32_t> m_polygonIndices;   // part-local vertex of each polygon corner
    std::vector<uint32_t> m_polygonSizes;     // corners of each polygon
    std::vector<uint32_t> m_vertexMap;        // part-local vertex to layer vertex
    std::vector<uint32_t> m_smoothingGroups;  // one per polygon; empty when absent
    uint32_t m_firstPolygon = 0;      // first polygon in the layer's polygon buffers
};

} // namespace Orvane::OrvaneResource
