#pragma once
// The renderer's object layer: a layer of a mesh object with the GPU buffers the object
// uber-shader reads by vertex id (positions and texture coordinates per point, normals and
// point indices per triangle corner), made once from the layer's polygons, and the draw of
// the layer surface by surface with a given effect. Render thread only.
//
// Beside the draw buffers the layer keeps the topology that nodes working on its geometry
// read: its polygons (offset and count into the polygon point list, the point list, the
// material group of each polygon), its edges as winged-edge records, the neighbours of
// every point, its chunks (sets of points connected through edges) and four count buffers
// (vertices, polygons, triangles, edges), each of four unsigned words with the count first
// so that deformers can change counts on the GPU.

#include "resource/Object.h"

#include <cstdint>
#include <vector>

namespace Orvane::Core {
class Matrix4;
}
namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class ObjectLayer : public OrvaneResource::ObjectLayer {
public:
    // The triangle corners of one surface: a run of the index buffer.
    struct SurfaceRange {
        int32_t m_surface = -1;
        uint32_t m_firstCorner = 0;
        uint32_t m_cornerCount = 0;
    };

    ObjectLayer() = default;
    ~ObjectLayer() override;

    // Makes the GPU buffers once: polygons of three or more points are fanned from their
    // first point (vertices - 2 triangles each), grouped by surface. False when the layer
    // has no triangles or a buffer cannot be made (tried again next call).
    bool EnsureGPUData();

    // Draws the layer with the effect's selected technique: the world matrix into the
    // context, then for every surface with triangles its working material record as the
    // context's material, the layer's buffers in the context's deform record, the forward
    // light buffer and "VERTEXINDEX0" at the surface's first corner. The context's material
    // and deform record are restored afterwards.
    void RenderWithEffect(RenderContext& context, const Core::Matrix4& world, BaseShader& effect,
                          OrvaneResource::Object& object);

    uint32_t GetTriangleCount() const { return m_triangleCount; }
    uint32_t GetEdgeCount() const { return m_edgeCount; }
    uint32_t GetChunkCount() const { return m_chunkCount; }
    const std::vector<SurfaceRange>& GetSurfaceRanges() const { return m_ranges; }

    // Material groups are the surfaces the layer's triangles use, in drawing order; a
    // group's material is its surface (-1 for polygons without one).
    uint32_t GetMaterialGroupCount() const { return static_cast<uint32_t>(m_ranges.size()); }
    int32_t GetMaterialGroupMaterial(uint32_t group) const { return m_ranges[group].m_surface; }

    // --- GPU buffers, null until EnsureGPUData succeeded ----------------------------------
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positions; }
    D3D11::StructuredBuffer* GetNormalBuffer() const { return m_normals; }
    // Float2 per point; set 0 holds the drawn texture coordinates.
    D3D11::StructuredBuffer* GetUVSetBuffer(uint32_t set) const { return set < kUVSets ? m_uvSets[set] : nullptr; }
    // Float2 per polygon point.
    D3D11::StructuredBuffer* GetPolygonUVBuffer(uint32_t set) const
    {
        return set < kUVSets ? m_polygonUVs[set] : nullptr;
    }
    D3D11::StructuredBuffer* GetIndexBuffer() const { return m_indices; }
    D3D11::StructuredBuffer* GetPolygonOffsetCountBuffer() const { return m_polygonOffsetCounts; }
    D3D11::StructuredBuffer* GetPolygonIndexBuffer() const { return m_polygonIndices; }
    D3D11::StructuredBuffer* GetPolygonMaterialIndexBuffer() const { return m_polygonMaterials; }
    // Four words an edge: its two points (lower first), then the polygons on either side
    // (0xFFFFFFFF where there is none).
    D3D11::StructuredBuffer* GetWingedEdgeBuffer() const { return m_wingedEdges; }
    D3D11::StructuredBuffer* GetVertexCountBuffer() const { return m_vertexCountBuffer; }
    D3D11::StructuredBuffer* GetPolygonCountBuffer() const { return m_polygonCountBuffer; }
    D3D11::StructuredBuffer* GetTriangleCountBuffer() const { return m_triangleCountBuffer; }
    D3D11::StructuredBuffer* GetEdgeCountBuffer() const { return m_edgeCountBuffer; }
    D3D11::StructuredBuffer* GetChunkIndexBuffer() const { return m_chunkIndices; }
    D3D11::StructuredBuffer* GetChunkPositionBuffer() const { return m_chunkPositions; }
    D3D11::StructuredBuffer* GetNeighbourOffsetCountBuffer() const { return m_neighbourOffsetCounts; }
    D3D11::StructuredBuffer* GetNeighbourIndexBuffer() const { return m_neighbourIndices; }

    static constexpr uint32_t kUVSets = 4;

private:
    void ReleaseGPUData();
    bool MakeTopologyBuffers();

    uint32_t m_triangleCount = 0;
    uint32_t m_edgeCount = 0;
    uint32_t m_chunkCount = 0;
    std::vector<SurfaceRange> m_ranges;
    D3D11::StructuredBuffer* m_positions = nullptr; // float4 per point
    D3D11::StructuredBuffer* m_normals = nullptr;   // float4 per corner: the normal, w 0
    D3D11::StructuredBuffer* m_uvSets[kUVSets] = {};      // float2 per point
    D3D11::StructuredBuffer* m_polygonUVs[kUVSets] = {};  // float2 per polygon point
    D3D11::StructuredBuffer* m_indices = nullptr;   // uint per corner
    D3D11::StructuredBuffer* m_polygonOffsetCounts = nullptr;
    D3D11::StructuredBuffer* m_polygonIndices = nullptr;
    D3D11::StructuredBuffer* m_polygonMaterials = nullptr;
    D3D11::StructuredBuffer* m_wingedEdges = nullptr;
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_polygonCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_triangleCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_edgeCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_chunkIndices = nullptr;    // uint per point
    D3D11::StructuredBuffer* m_chunkPositions = nullptr;  // float4 per chunk: mean position, 1
    D3D11::StructuredBuffer* m_neighbourOffsetCounts = nullptr; // uint2 per point
    D3D11::StructuredBuffer* m_neighbourIndices = nullptr;
    BaseGeometry* m_geometry = nullptr;             // no streams: the shader reads the buffers
};

} // namespace Orvane::Fwd
