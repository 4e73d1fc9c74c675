#pragma once
// The loader-side half of one layer of a mesh object: its vertex records, its polygons with
// their per-corner data, its mesh parts (one per material), bounds, weight maps, polylines
// and point-level animation. The readers fill it; the renderer's layer derives from it and
// uploads what it holds. Main thread only.

#include "resource/CurveGroup.h"
#include "resource/MaterialReferences.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}
namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::OrvaneResource {

class BaseMorph;
class BaseObjectLoaderHandler;
struct ImportPoint;
struct ImportPolygonList;
struct LwoFile;
struct LwoPolygonRun;
class Material;
class Mesh;
class Object;
class PointLevelAnimation;
struct SvgShapeSet;
struct WavefrontObjData;

// One vertex of a layer, as the readers store it (64 bytes).
struct ObjectVertex {
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    float m_normal[3] = {0.0f, 0.0f, 0.0f};
    uint32_t m_colour = 0xFFFFFFFFu; // packed colour
    float m_scalar = 0.0f;
    uint32_t m_subpatchWeight = 0; // kept as its 32 bits
    uint32_t m_flags = 0;
    float m_boneWeights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int16_t m_boneIndices[4] = {-1, -1, -1, -1}; // -1: no bone
};
// The record is also the cache file's vertex layout.
static_assert(sizeof(ObjectVertex) == 64, "a vertex record is 64 bytes");
static_assert(offsetof(ObjectVertex, m_position) == 0 && offsetof(ObjectVertex, m_normal) == 12 &&
                  offsetof(ObjectVertex, m_colour) == 24 && offsetof(ObjectVertex, m_scalar) == 28 &&
                  offsetof(ObjectVertex, m_subpatchWeight) == 32 && offsetof(ObjectVertex, m_flags) == 36 &&
                  offsetof(ObjectVertex, m_boneWeights) == 40 && offsetof(ObjectVertex, m_boneIndices) == 56,
              "vertex record offsets");

// The polygons of a layer. Each polygon's corners lie contiguously, polygon after polygon,
// in one array per kind of corner data: vertex indices, up to four UV sets (a set the layer
// lacks has no array at all), normals (three floats) and tangents (four floats).
class PolygonContainer {
public:
    static constexpr uint32_t kMaxUVSets = 4;

    struct Polygon {
        uint32_t m_numVertices = 0;
        int32_t m_material = -1; // index into the object's materials; -1 when none
        uint32_t m_firstCorner = 0;
    };

    // Appends a polygon with zeroed corner data (the UV sets the container has get their
    // own zeroed corners) and answers its index.
    uint32_t AddPolygon(uint32_t numVertices, int32_t material);
    // Gives the container a UV set, zeroed for the corners there already are.
    void AddUVSet(uint32_t set);
    bool HasUVSet(uint32_t set) const { return set < kMaxUVSets && m_hasUVSet[set]; }
    void Clear();

    uint32_t GetPolygonCount() const { return static_cast<uint32_t>(m_polygons.size()); }
    uint32_t GetCornerCount() const { return static_cast<uint32_t>(m_indices.size()); }
    const Polygon& GetPolygon(uint32_t polygon) const { return m_polygons[polygon]; }

    // Per-corner data of one polygon (a polygon without corners may point past the end);
    // null for a UV set the container lacks.
    uint32_t* GetIndices(uint32_t polygon) { return m_indices.data() + m_polygons[polygon].m_firstCorner; }
    const uint32_t* GetIndices(uint32_t polygon) const { return m_indices.data() + m_polygons[polygon].m_firstCorner; }
    float* GetUVs(uint32_t polygon, uint32_t set);
    const float* GetUVs(uint32_t polygon, uint32_t set) const;
    float* GetNormals(uint32_t polygon) { return m_normals.data() + m_polygons[polygon].m_firstCorner * 3; }
    const float* GetNormals(uint32_t polygon) const { return m_normals.data() + m_polygons[polygon].m_firstCorner * 3; }
    float* GetTangents(uint32_t polygon) { return m_tangents.data() + m_polygons[polygon].m_firstCorner * 4; }
    const float* GetTangents(uint32_t polygon) const { return m_tangents.data() + m_polygons[polygon].m_firstCorner * 4; }

    // The contiguous per-corner arrays.
    const std::vector<uint32_t>& GetAllIndices() const { return m_indices; }
    const std::vector<float>& GetAllUVs(uint32_t set) const { return m_uvs[set]; }

private:
    std::vector<Polygon> m_polygons;
    std::vector<uint32_t> m_indices;
    std::vector<float> m_uvs[kMaxUVSets]; // two floats a corner
    bool m_hasUVSet[kMaxUVSets] = {false, false, false, false};
    std::vector<float> m_normals;  // three floats a corner
    std::vector<float> m_tangents; // four floats a corner
};

// Weight maps: per vertex a (count, offset) pair into the entries, each entry a map index
// and a weight.
struct WeightMapList {
    uint32_t m_count = 0;
    uint32_t m_offset = 0;
};
static_assert(sizeof(WeightMapList) == 8, "a weight-map list is 8 bytes");

struct WeightMapEntry {
    uint32_t m_map = 0;
    float m_weight = 0.0f;
};
static_assert(sizeof(WeightMapEntry) == 8, "a weight-map entry is 8 bytes");

// Polylines of a layer, in sets; each polyline a list of points of three floats.
struct Polyline {
    std::vector<float> m_points;
    uint32_t GetPointCount() const { return static_cast<uint32_t>(m_points.size() / 3); }
};

struct PolylineSet {
    std::vector<Polyline> m_polylines;
};

// A bone of a skinned layer: the bone's name, the weight map that binds points to it, its
// bind matrix and the bone node the mesh object node binds (null until then).
struct BoneRecord {
    std::string m_name;
    std::string m_weightMapName;
    float m_bindMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_extra[3] = {0.0f, 0.0f, 0.0f};
    Scenegraph::BaseNode* m_boneNode = nullptr; // not owned
};

class ObjectLayer {
public:
    // The binary layer record's version.
    static constexpr int32_t kRecordVersion = 1001;

    explicit ObjectLayer(Object* parent = nullptr);
    // Deletes the mesh parts (each with its mesh geometry), morphs and point-level animation.
    virtual ~ObjectLayer();
    ObjectLayer(const ObjectLayer&) = delete;
    ObjectLayer& operator=(const ObjectLayer&) = delete;

    // The object whose materials the layer's material numbers refer to (not owned).
    Object* GetParentObject() const { return m_parent; }
    void SetParentObject(Object* parent) { m_parent = parent; }

    // Run once after loading: the layer bounds from the parts' bounds, the parts' materials,
    // each part's buffer index (its position in the part list) and its mesh geometry's GPU
    // data, then the point-level animation's.
    virtual void Finalise();
    // The union of the parts' boxes, from (100000 x3) to (-100000 x3) without parts.
    void ComputeBounds();
    // Each part's material, once, in part order.
    void CollectMeshMaterials();
    void AddMaterial(Material* material);

    // The binary layer record (little-endian, version 1001).
    void WriteRecord(Core::Stream& stream) const;
    // Reads a record into this freshly made layer; parts, morphs and the point-level
    // animation come from the handler, material numbers are resolved against the parent
    // object's materials. False, with a warning, on a bad version, a bad material number,
    // an index out of range or a record that ends early; the caller then drops the layer.
    bool ReadRecord(Core::Stream& stream, BaseObjectLoaderHandler& handler);

    uint32_t GetPointCount() const { return m_pointCount; }

    const std::vector<std::string>& GetWeightMapNames() const { return m_weightMapNames; }
    // --- import passes (ObjectImportPasses.cpp, ObjectImportWeights.cpp) -------------
    // Fills the polygon list from one LightWave polygon run (material value = the run's
    // ordinal); false when the list could not hold every polygon (reported, the list stops
    // at its capacity).
    bool BuildPolygonsFromLightWave(const LwoFile* file, ImportPolygonList& polyList, const LwoPolygonRun& run,
                                    ImportPoint* points, uint32_t runOrdinal);
    // Fills the polygon list from triangulated shapes; flip turns the normals to -z.
    bool BuildPolygonsFromTriangles(ImportPolygonList& polyList, const SvgShapeSet& shapes, ImportPoint* points,
                                    bool flip);
    // Fills the polygon list from the faces of one material run of an OBJ record (material
    // value = the run's ordinal). Faces naming a point at or past pointCount are left out and
    // counted in skippedFaces. False when the list could not hold every polygon.
    bool BuildPolygonsFromObj(ImportPolygonList& polyList, const WavefrontObjData& data, uint32_t materialOrdinal,
                              ImportPoint* points, uint32_t pointCount, bool flipUVs, bool flipZ,
                              uint32_t& skippedFaces);
    // Per-vertex weight ranges and entries and the weight-map names from the points' weight
    // blocks; a layer that has ranges already keeps them.
    void BuildWeightMapData(uint32_t pointCount, const ImportPoint* points);
    // The first bone record whose weight-map name is the name (exact); -1 for none or an
    // empty name.
    int32_t FindBoneByWeightMap(const std::string& name) const;

    // The materials the layer's polygons use, in order of first use (-1 left out).
    std::vector<int32_t> CollectMaterialGroups() const;

    Object* m_parent = nullptr;
    uint32_t m_pointCount = 0; // source points the layer was built from
    int32_t m_number = 0; // the model file's layer number
    std::string m_name;
    float m_pivot[3] = {0.0f, 0.0f, 0.0f};

    uint32_t m_numVertices = 0;
    std::vector<ObjectVertex> m_vertices;
    PolygonContainer m_polygons;
    std::vector<Mesh*> m_meshes; // owned, one per material, in order
    MaterialReferences m_materials; // the parts' materials, each once, a reference held on each
    float m_boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};

    // Weight maps: names, one list per vertex (or none), entries.
    std::vector<std::string> m_weightMapNames;
    std::vector<WeightMapList> m_weightMapLists;
    std::vector<WeightMapEntry> m_weightMapEntries;

    std::vector<PolylineSet> m_polylineSets;
    // Curve groups of the model file's curve polygons, one per curve run (not in the record).
    std::vector<CurveGroup> m_curves;

    std::vector<BoneRecord> m_bones;
    std::vector<BaseMorph*> m_morphs; // owned

    // Names of the first four UV sets (empty for a set the layer lacks), and per texture
    // channel of the layer's materials the UV set it reads (the colour texture's first, the
    // diffuse texture's second).
    std::string m_uvSetNames[4];
    int32_t m_textureChannelSets[4] = {0, 0, 0, 0};

    // Point-level animation of the layer (point caches), null for none. Owned: the loader
    // hands it over, the finalise prepares it and the destructor deletes it.
    PointLevelAnimation* m_pointLevelAnimation = nullptr;

private:
    // The polygon part of a record: the polygon records, then the corner arrays.
    bool ReadPolygons(Core::Stream& stream, uint32_t polygonCount, uint32_t cornerCount, uint32_t setCount);
};

} // namespace Orvane::OrvaneResource
