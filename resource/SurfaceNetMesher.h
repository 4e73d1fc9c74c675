#pragma once
// Turns one frame of a baked surface net into a smoothed triangle mesh (naive surface
// nets): one vertex per cell, smoothed towards its face neighbours, and one quad per
// surface crossing of the edges from corner 0 along x, y and z. Allocate sizes every
// array once per net; BuildMesh then meshes any frame of that net without allocating.

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

class BakedSurfaceNet;

// The twelve cube edges as corner pairs and the 256-entry edge table (bit e of entry m
// set when the corners of edge e differ in mask m). The same tables every time; the
// baker and the playing node call this before they mesh.
void InitSurfaceNetTables();
const int32_t* GetSurfaceNetCubeEdges(); // 24 values: 12 corner pairs
const int32_t* GetSurfaceNetEdgeTable(); // 256 values

class SurfaceNetMesher {
public:
    struct Span {
        uint32_t m_first = 0;
        uint32_t m_count = 0;
    };

    static constexpr int kSmoothingPasses = 8;

    // Takes the grid size from the net and sizes every per-vertex array for its largest
    // frame; the vertex grid starts empty (-1).
    void Allocate(const BakedSurfaceNet& net);
    // Meshes one frame's packed cells. False (and an empty mesh) when the frame holds
    // more cells than the allocation or a cell lies outside the grid.
    bool BuildMesh(const uint32_t* cells, uint32_t count);

    // The result: vertex count positions and normals (x, y, z each), triangle count
    // triangles of three indices.
    const float* GetPositions() const { return m_positions; }
    const float* GetNormals() const { return m_normals.data(); }
    const uint32_t* GetIndices() const { return m_indices.data(); }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetTriangleCount() const { return m_triangleCount; }
    const Span* GetNeighbourSpans() const { return m_spans.data(); }

private:
    void Smooth();
    void BuildFaces(const uint32_t* cells);
    void AccumulateNormals();

    float* m_positions = nullptr; // buffer A after smoothing
    std::vector<float> m_normals;
    std::vector<float> m_bufferA;
    std::vector<float> m_bufferB;
    std::vector<int32_t> m_vertexGrid;
    std::vector<uint32_t> m_indices;    // 18 per vertex
    std::vector<uint32_t> m_neighbours; // 6 per vertex
    std::vector<Span> m_spans;
    uint32_t m_vertexCount = 0;
    uint32_t m_triangleCount = 0;
    uint32_t m_gridSizeX = 0;
    uint32_t m_gridSizeY = 0;
    uint32_t m_gridSizeZ = 0;
    uint32_t m_capacity = 0; // vertices the arrays hold
};

} // namespace Orvane::OrvaneResource
