#pragma once
// The intermediate records of a model conversion: one point record per source point of the
// layer being built, corner records (one per polygon corner), map links, neighbour links,
// weight blocks, vertex instances (the welded corner variants that become vertices) and the
// polygon list. Corner records, links, weight blocks and vertex instances come from the
// paged pools of ObjectLoadTemporaryBuffers and are garbage after its next Reset. The
// in-memory layouts are our own; only the limits (20 weights a block) are fixed.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class Material;
struct ImportPoint;
struct LwoPoint;
struct LwoPolygon;
struct LwoVertexMap;

// The kinds of map-link lists of points and corners.
enum ImportMapKind : uint32_t {
    kImportMapWeight = 0,
    kImportMapColour = 1,
    kImportMapTexture = 2,
    kImportMapMorph = 3, // corners only
    kImportMapDiscontinuous = 4,
    kImportMapNormal = 5,
    kImportMapOther = 6,
    kImportMapKinds = 7,
};

// One value of a vertex map for a point or corner.
struct MapLink {
    const LwoVertexMap* m_map;
    uint32_t m_index; // the map's value record
    MapLink* m_next;
};

struct NeighbourLink {
    ImportPoint* m_pAdjacency;
    NeighbourLink* m_next;
};

// A weight map or joint as the weights name it: the bone records of the layer are made from
// these.
struct ImportMapRecord {
    std::string m_name;
    const LwoVertexMap* m_map = nullptr;
    float m_floats[3] = {0.0f, 0.0f, 0.0f};
    float m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct WeightEntry {
    ImportMapRecord* m_record; // may be null
    float m_weight;
    float m_weightCopy;
};

struct WeightBlock {
    static constexpr int32_t kMaxEntries = 20;
    int32_t m_count;
    WeightEntry m_entries[kMaxEntries];
};

// One polygon corner.
struct ImportCorner {
    float m_normal[3];
    float m_tangent[3];
    float m_bitangent[3];
    float m_uvs[4][2];
    float m_colour[4];
    const LwoPolygon* m_sourcePolygon; // null for OBJ and shapes
    int32_t m_smoothingGroup;
    uint32_t m_polygonId;
    MapLink* m_mapLinks[kImportMapKinds];
    ImportCorner* m_next; // next corner of the same point (older)

    // The smoothing group that the smoothing passes compare: the source polygon's when there
    // is one, else the corner's own.
    int32_t GetSmoothingGroup() const;
};

// One welded output vertex.
struct MeshVertex {
    float m_normal[3];
    uint32_t m_poolIndex; // its number: the position in the vertex-instance pool
    uint64_t m_reserved;
    float m_colour[4];
    float m_uvs[4][2];
    int32_t m_smoothingGroup;
    uint32_t m_materialValue; // welding scope
    int32_t m_polygonPosition; // the polygon that made it
    float m_tangent[4];
    MeshVertex* m_next; // next (older) instance of the same point
    ImportPoint* m_point;
    int32_t m_materialSlot; // 0, or -1 when the object has no material

    // The welding test: equal normals, colours, smoothing group and material slot (exact),
    // and each texture-coordinate pair within 0.0001 of the other's.
    bool IsEqual(const MeshVertex& other) const;
};

// One source point of the layer being built. A fresh record has no source point, no
// weights, fertilizer weight and time -1 and "X" value 1.
struct ImportPoint {
    const LwoPoint* m_sourcePoint = nullptr;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    float m_sourceNormal[3] = {0.0f, 0.0f, 0.0f};
    float m_pointNormal[3] = {0.0f, 0.0f, 0.0f};
    MapLink* m_mapLinks[kImportMapKinds] = {};
    ImportCorner* m_corners = nullptr; // newest first
    NeighbourLink* m_neighbours = nullptr;
    MeshVertex* m_vertexInstances = nullptr; // newest first
    float m_growth = -1.0f;     // fertilizer weight
    float m_growthTime = -1.0f; // fertilizer time
    ImportPoint* m_predecessor = nullptr;
    uint32_t m_reserved = 0;
    uint32_t m_flags = 0;
    float m_hairSpawn = 0.0f;
    float m_xValue = 1.0f;
    float m_discontinuousWeight = 0.0f;
    uint32_t m_reserved2 = 0;
    WeightBlock* m_weights = nullptr;
};

// One polygon of a polygon list: its slices of the list's per-corner arrays and what the
// mesh assembly needs of it.
struct ImportPolygon {
    uint32_t* m_pointIndices;
    uint32_t* m_vertexIndices; // vertex-instance numbers
    MeshVertex** m_vertices;
    void** m_extra;
    uint32_t m_numVertices;
    const LwoPolygon* m_sourcePolygon;
    uint64_t m_reserved[2];
    Material* m_material;
    int32_t m_group; // -1
    int32_t m_value; // copied into the mesh geometry

    // Corner count - 2; a polygon of two corners or fewer is reported and gives 0.
    uint32_t GetTriangleCount() const;
    // normalise((p1 - p0) x (pL - p0)) over corner 0, corner 1 and the last corner.
    Core::Vector3 GetFaceNormal(const ImportPoint* points) const;
};

// The polygons of one conversion run. m_numPolygons is the capacity until a pass sets the
// number it made; the per-corner arrays hold one entry per corner of the capacity and are
// written by the passes as they make polygons (entries past the polygons made are never
// read, so they are not cleared beforehand).
struct ImportPolygonList {
    std::vector<ImportPolygon> m_polygons;
    std::unique_ptr<uint32_t[]> m_pointIndices;
    std::unique_ptr<uint32_t[]> m_vertexIndices;
    std::unique_ptr<MeshVertex*[]> m_vertexPointers;
    std::unique_ptr<void*[]> m_extraPointers;
    uint32_t m_cornerCapacity = 0;
    uint32_t m_cornerAllocated = 0; // entries the per-corner arrays have room for
    uint32_t m_numPolygons = 0;

    uint32_t GetPolygonCapacity() const { return static_cast<uint32_t>(m_polygons.size()); }
    uint32_t GetCornerCapacity() const { return m_cornerCapacity; }
};

// Sizes the list for polygonCount polygons of cornerCount corners in all: zeroed polygons
// (group -1) and per-corner arrays; the count is the capacity. A list kept from an earlier
// run reuses its storage when it is large enough, so a conversion that keeps one list for
// its runs and layers allocates only for the largest.
void AllocatePolygonList(ImportPolygonList& list, uint32_t polygonCount, uint32_t cornerCount);

} // namespace Orvane::OrvaneResource
