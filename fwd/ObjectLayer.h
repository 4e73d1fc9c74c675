#pragma once
// The renderer's object layer: a layer of a mesh object with the immutable GPU buffers that
// every drawing and deforming path of the object reads by vertex id. Made once per layer:
// the vertex buffers and the triangulated polygons (polygons of n >= 3 corners fanned into
// n - 2 triangles (corner 0, corner k - 1, corner k)), the topology tables (polygons, edges,
// winged edges, neighbour lists, connected chunks) and the polyline buffers. Deformers never
// write them; they borrow buffers of their own. Render thread only.
//
// Element layouts are read by compiled effects and are fixed; the records below give their
// sizes. Counts live in count buffers of four words, the count first.

#include "resource/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Core {
class Matrix4;
}
namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class Shader;

class ObjectLayer : public OrvaneResource::ObjectLayer {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kUVSets = 4;
    // Bit 31 of a wing: the edge runs from b to a in that polygon.
    static constexpr uint32_t kReversedWing = 0x80000000u;

    // --- element layouts ------------------------------------------------------------------
    struct CountRecord {
        uint32_t m_count = 0;
        uint32_t m_zero[3] = {0, 0, 0};
    };
    struct Float4 {
        float m_x, m_y, m_z, m_w;
    };
    struct Float2 {
        float m_u, m_v;
    };
    // (offset, count), (first, count) or (a, b).
    struct UInt2 {
        uint32_t m_first, m_second;
    };
    struct BoneIndices {
        int16_t m_index[4];
    };
    struct WingedEdge {
        uint32_t m_a, m_b, m_wing0, m_wing1;
    };

    // Every buffer of the layer; a slot is null until built, and stays null when there is
    // nothing to put in it.
    enum Buffer : uint32_t {
        kVertexCountBuffer,      // CountRecord
        kEdgeCountBuffer,        // CountRecord
        kPolygonCountBuffer,     // CountRecord
        kTriangleCountBuffer,    // CountRecord
        kTriangleIndexBuffer,    // uint32 per triangle corner: vertex
        kCornerUVBuffer0,        // Float2 per triangle corner, sets 0 to 3
        kCornerUVBuffer1,
        kCornerUVBuffer2,
        kCornerUVBuffer3,
        kCornerNormalBuffer,     // Float4 per triangle corner, w = 0
        kCornerTangentBuffer,    // Float4 per triangle corner
        kPositionBuffer,         // Float4 per vertex: x, y, z, max(scalar, 0) + 0.005
        kNormalBuffer,           // Float4 per vertex: normal, scalar
        kBoneIndexBuffer,        // BoneIndices per vertex
        kBoneWeightBuffer,       // uint32 per vertex: weight k in byte k
        kSubpatchWeightBuffer,   // 32 bits per vertex
        kVertexUVBuffer,         // Float2 per vertex
        kVertexColourBuffer,     // uint32 per vertex
        kEdgeVertexBuffer,       // UInt2 per edge: (a, b)
        kVertexNeighbourBuffer,  // UInt2 per vertex: (offset, count) into the entries
        kNeighbourEntryBuffer,   // uint32: vertices sharing a polygon with the vertex
        kVertexEdgeBuffer,       // UInt2 per vertex: (offset, count) into the entries
        kEdgeNeighbourBuffer,    // uint32, 2 per edge: the other vertex of each incident edge
        kVertexChunkBuffer,      // uint32 per vertex
        kChunkCentreBuffer,      // Float4 per chunk: mean position, 1
        kPolygonBuffer,          // UInt2 per polygon: (first corner, corner count)
        kPolygonMaterialBuffer,  // uint32 per polygon: part index
        kPolygonSmoothingBuffer, // uint32 per polygon
        kPolygonCornerBuffer,    // uint32 per polygon corner: vertex
        kPolygonEdgeBuffer,      // uint32 per polygon corner: edge leaving it
        kPolygonUVBuffer0,       // Float2 per polygon corner, sets 0 to 3
        kPolygonUVBuffer1,
        kPolygonUVBuffer2,
        kPolygonUVBuffer3,
        kWingedEdgeBuffer,       // WingedEdge per edge
        kWeightMapListBuffer,    // OrvaneResource::WeightMapList per vertex
        kWeightMapEntryBuffer,   // OrvaneResource::WeightMapEntry per entry
        kPolylineBuffer,         // UInt2 per polyline: (first point, point count)
        kPolylinePointBuffer,    // Float4 per point: x, y, z, index within its polyline
        kBufferCount
    };

    // The CPU tables the topology buffers are made from.
    struct Topology {
        std::vector<UInt2> m_polygons;
        std::vector<uint32_t> m_polygonMaterials;
        std::vector<uint32_t> m_polygonSmoothing;
        std::vector<uint32_t> m_polygonCorners;
        std::vector<uint32_t> m_polygonEdges;
        std::vector<UInt2> m_edgeVertices;
        std::vector<uint32_t> m_edgeLineIndices; // two triangle-list places per edge
        std::vector<WingedEdge> m_wingedEdges;
        std::vector<UInt2> m_vertexEdges;
        std::vector<uint32_t> m_edgeNeighbours;
        std::vector<uint32_t> m_vertexChunks;
        std::vector<Float4> m_chunkCentres;
        std::vector<UInt2> m_vertexNeighbours;
        std::vector<uint32_t> m_neighbourEntries;
        std::vector<uint32_t> m_subpatchWeights;
    };

    // Called by the destructor with the layer, so the process-wide caches that key entries
    // on layers (particle mesh emission, layer distance volumes) drop them. Null: nothing.
    using RemovalHook = void (*)(const ObjectLayer* layer);
    static void SetMeshEmissionCacheRemoval(RemovalHook hook);
    static void SetDistanceVolumeCacheRemoval(RemovalHook hook);

    ObjectLayer();
    ~ObjectLayer() override;

    // Once after loading: the resource part's finalise (bounds, materials, the parts' GPU
    // data), then the polyline buffers, then the GPU data.
    void Finalise() override;

    // Builds the vertex, triangle and topology buffers on first call; later calls do
    // nothing. Nothing either while there is no render device (tried again next call).
    void EnsureGPUData();
    bool HasGPUData() const { return m_gpuDataBuilt; }

    void BuildVertexBuffers();
    void BuildLineBuffers();
    void BuildTopologyData();

    // The topology tables of the layer's parts; false when the layer has no vertices or
    // parts, or its parts no polygons, corners or vertices. Also gives each part's mesh
    // geometry its first polygon.
    bool ComputeTopology(Topology& topology);

    D3D11::StructuredBuffer* GetBuffer(Buffer buffer) const { return m_buffers[buffer]; }
    uint32_t GetTriangleCount() const { return m_numTriangles; }
    uint32_t GetEdgeCount() const { return m_numEdges; }
    uint32_t GetChunkCount() const { return m_numChunks; }
    // Line list over the edges, drawn through the triangle index list of the deform context.
    BaseGeometry* GetEdgeLineGeometry() const { return m_edgeLineGeometry; }
    BaseGeometry* GetDeformLineGeometry() const { return m_deformLineGeometry; }

    // The layer's parts are its material groups.
    uint32_t GetMaterialGroupCount() const { return static_cast<uint32_t>(m_meshes.size()); }
    // The index of group's material among the object's materials, -1 when it has none.
    int32_t GetMaterialGroupMaterial(uint32_t group, const OrvaneResource::Object& object) const;

    // --- per-frame drawing (ObjectLayerPasses.cpp) ---------------------------------------
    // Every operation below reads the mesh as currently deformed from the render context's
    // deform record, an empty slot standing for the layer's own buffer.

    // The topology passes a layer asks of the GPU topology generator. Buffers a call hands
    // out are borrowed from the render-target cache; the layer gives them back. A call that
    // makes nothing answers false and leaves its outputs null.
    class TopologyGenerator {
    public:
        using Buffer = D3D11::StructuredBuffer;
        // The mesh a subdivision level reads and the one it makes.
        struct SubdivisionMesh {
            Buffer* m_positions = nullptr;
            Buffer* m_colours = nullptr;
            Buffer* m_vertexUVs = nullptr;
            Buffer* m_polygonList = nullptr;    // (first corner, corner count)
            Buffer* m_polygonIndices = nullptr;
            Buffer* m_polygonUVs = nullptr;
            Buffer* m_polygonCount = nullptr;
            Buffer* m_vertexCount = nullptr;
        };
        // The polygon slots topology is made from.
        struct Polygons {
            Buffer* m_polygonList = nullptr;
            Buffer* m_polygonIndices = nullptr;
            Buffer* m_polygonCount = nullptr;
            Buffer* m_polygonUVs = nullptr;
            Buffer* m_vertexCount = nullptr;
            uint32_t m_numPolygons = 0; // element count of the polygon list
        };
        // Per-vertex lists: (first entry, count) per vertex and the entries.
        struct VertexLists {
            Buffer* m_lists = nullptr;
            Buffer* m_entries = nullptr;
        };

        virtual ~TopologyGenerator() = default;
        virtual bool Subdivide(RenderContext& context, const SubdivisionMesh& input, uint32_t polygonCount,
                               uint32_t vertexCount, SubdivisionMesh& output) = 0;
        // Winged edges of the polygons, then each vertex's smoothing neighbours.
        virtual bool GenerateSmoothingConnections(RenderContext& context, const Polygons& polygons,
                                                  uint32_t vertexCount, VertexLists& output) = 0;
        // Each vertex's polygons.
        virtual bool GenerateVertexPolygons(RenderContext& context, const Polygons& polygons, Buffer* positions,
                                            uint32_t vertexCount, Buffer* vertexCountBuffer, VertexLists& output) = 0;
        // Polygon normals (xyz, weight) and tangents then binormals (6 floats a polygon).
        virtual Buffer* GeneratePolygonNormals(RenderContext& context, const Polygons& polygons, Buffer* positions) = 0;
        virtual Buffer* GeneratePolygonTangentsBinormals(RenderContext& context, const Polygons& polygons,
                                                         Buffer* positions) = 0;
    };

    // The generator the topology passes run through: the layer's own GPU topology generator
    // (made on the first pass that needs it, on the render thread) unless another is set
    // here; null goes back to the layer's own.
    void SetTopologyGenerator(TopologyGenerator* generator) { m_topologyGenerator = generator; }
    TopologyGenerator* GetTopologyGenerator();

    // The deferred path: world matrix, empty slots filled, then one mesh drawcall per part.
    virtual void Submit(RenderContext& context, const Core::Matrix4& world, RenderManager& manager);
    // The forward path: each part with a material and an uber-shader variant for the pass,
    // drawn at once (pass -15 dispatches the triangle capture).
    void RenderForward(RenderContext& context, const Core::Matrix4& world, int32_t passId);
    // Draws every part with the effect's selected technique.
    void RenderWithEffect(RenderContext& context, const Core::Matrix4& world, BaseShader& effect);
    // The editor's form: as above, the context's deform record restored afterwards.
    void RenderWithEffect(RenderContext& context, const Core::Matrix4& world, BaseShader& effect,
                          OrvaneResource::Object& object);
    // Registers each part's material record with the render manager once.
    void CollectMaterialParameters(RenderContext& context);
    // Records the edges as a line drawcall of the line shader ("LinesExpandedDefault" when
    // expanded, else "LinesDefault").
    void RenderEdgeLines(RenderContext& context, const Core::Matrix4& world, Shader* lineShader, bool expanded);

    // The GPU mesh passes of the deformed copy (deform effect "ObjectDeformShader").
    static constexpr int32_t kMaxSubdivisionLevel = 6;
    void SubdivideStep(RenderContext& context, BaseShader* subdivisionEffect);
    void SmoothVertices(RenderContext& context, BaseShader* deformEffect, float iterations);
    // thresholds: a cosine per material; at most 32 reach the effect.
    void GenerateIndexedNormals(RenderContext& context, BaseShader* deformEffect, uint32_t materialCount,
                                const float* thresholds);
    void GenerateNormals(RenderContext& context, BaseShader* deformEffect);
    void GenerateFlatNormals(RenderContext& context, BaseShader* deformEffect);
    void GenerateBounds(RenderContext& context, BaseShader* deformEffect);

    // The pass filter of the forward path: opaque parts (blend mode 0) are skipped in pass
    // 1, others in passes 0 and -15.
    static bool DrawsInPass(int32_t blendMode, int32_t passId);
    // Fertilizer: the part takes part in growing at the context's grow times.
    static bool IsFertilizing(float time, float backTime, const float range[2]);

private:
    // Drops, once, every polygon naming a vertex at or past the vertex count (from the
    // polygon container and from the parts), with a warning.
    void ValidateCorners();
    void MakeBuffer(Buffer buffer, uint32_t count, uint32_t stride, const void* data);
    // True for one of the layer's own buffers (never given back to the cache).
    bool IsOwnBuffer(const D3D11::StructuredBuffer* buffer) const;
    // Gives a pass's output slot back to the cache (not when it names a layer buffer) and
    // empties it.
    void ClearOutputSlot(D3D11::StructuredBuffer*& slot) const;
    // The deform record's polygon slots, the layer's own where a slot is empty.
    TopologyGenerator::Polygons PolygonSlots(const struct ObjectDeformContext& deform) const;
    void ReleaseBuffer(Buffer buffer);
    uint32_t VertexCount() const;

    D3D11::StructuredBuffer* m_buffers[kBufferCount] = {};
    TopologyGenerator* m_topologyGenerator = nullptr;
    std::unique_ptr<TopologyGenerator> m_ownTopologyGenerator;
    D3D11::GenerateDrawCall* m_dispatchGenerator = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArguments = nullptr;
    uint32_t m_numTriangles = 0;
    uint32_t m_numEdges = 0;
    uint32_t m_numChunks = 0;
    BaseGeometry* m_edgeLineGeometry = nullptr;
    BaseGeometry* m_deformLineGeometry = nullptr;
    bool m_gpuDataBuilt = false;
    bool m_cornersValidated = false;

    static RemovalHook s_meshEmissionCacheRemoval;
    static RemovalHook s_distanceVolumeCacheRemoval;
};

} // namespace Orvane::Fwd
