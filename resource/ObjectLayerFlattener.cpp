#include "resource/ObjectLayerFlattener.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectNode.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <map>

namespace Orvane::OrvaneResource {

namespace LayerFlattener {

constexpr const char* kModule = "ObjectLayerFlattener";

// One collected node: its layer, its world matrix and the matrix its normals take.
struct SourceLayer {
    const ObjectLayer* m_layer = nullptr;
    Core::Matrix4 m_world;
    Core::Matrix4 m_normalMatrix;
    uint32_t m_vertexOffset = 0;
};

// A polygon of a source layer waiting for its place in the merged store.
struct PendingPolygon {
    const SourceLayer* m_source = nullptr;
    uint32_t m_polygon = 0;
};

// What the merge keeps per source material in use.
struct MaterialEntry {
    Mesh* m_mesh = nullptr;
    Material* m_material = nullptr;
    int32_t m_materialNumber = -1; // position in the new object's material list
    std::vector<PendingPolygon> m_polygons;
};

// A layer's polygons are retained when it has any.
bool HasPolygonStore(const ObjectLayer& layer) { return layer.m_polygons.GetPolygonCount() > 0; }

// One past the highest UV set the layer's polygons carry.
uint32_t UVSetCount(const ObjectLayer& layer)
{
    uint32_t count = 0;
    for (uint32_t set = 0; set < PolygonContainer::kMaxUVSets; ++set)
        if (layer.m_polygons.HasUVSet(set))
            count = set + 1;
    return count;
}

int32_t MaterialNumber(const MaterialList& surfaces, const Material* material)
{
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (&surfaces[i] == material)
            return static_cast<int32_t>(i);
    return -1;
}

// v x the normal matrix's 3x3, normalised when its length is not 0.
Core::Vector3 TransformDirection(const float* v, const Core::Matrix4& normalMatrix)
{
    Core::Vector3 r = Core::TransformNormal(Core::Vector3(v[0], v[1], v[2]), normalMatrix);
    if (r.Length() != 0.0f)
        r.Normalise();
    return r;
}

void Store(const Core::Vector3& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The material of a source polygon, as the source object lists it; null when the number
// lies outside the list.
const Material* PolygonMaterial(const Object& source, const PolygonContainer::Polygon& polygon)
{
    const MaterialList& surfaces = source.GetSurfaces();
    if (polygon.m_material < 0 || static_cast<size_t>(polygon.m_material) >= surfaces.size())
        return nullptr;
    return &surfaces[static_cast<size_t>(polygon.m_material)];
}

// Places one pending polygon in the merged store and answers its index.
uint32_t PlacePolygon(ObjectLayer& layer, const MaterialEntry& entry, const PendingPolygon& pending,
                      uint32_t setCount)
{
    const ObjectLayer& sourceLayer = *pending.m_source->m_layer;
    const PolygonContainer& from = sourceLayer.m_polygons;
    const uint32_t n = from.GetPolygon(pending.m_polygon).m_numVertices;
    PolygonContainer& to = layer.m_polygons;
    const uint32_t index = to.AddPolygon(n, entry.m_materialNumber);
    if (n == 0)
        return index;

    const Core::Matrix4& normalMatrix = pending.m_source->m_normalMatrix;
    const uint32_t* sourceIndices = from.GetIndices(pending.m_polygon);
    const float* sourceNormals = from.GetNormals(pending.m_polygon);
    const float* sourceTangents = from.GetTangents(pending.m_polygon);
    uint32_t* indices = to.GetIndices(index);
    float* normals = to.GetNormals(index);
    float* tangents = to.GetTangents(index);
    for (uint32_t c = 0; c < n; ++c) {
        indices[c] = pending.m_source->m_vertexOffset + sourceIndices[c];
        Store(TransformDirection(sourceNormals + c * 3, normalMatrix), normals + c * 3);
        Store(TransformDirection(sourceTangents + c * 4, normalMatrix), tangents + c * 4);
        tangents[c * 4 + 3] = sourceTangents[c * 4 + 3];
    }
    for (uint32_t set = 0; set < setCount; ++set) {
        const float* sourceUVs = from.GetUVs(pending.m_polygon, set);
        float* uvs = to.GetUVs(index, set);
        if (sourceUVs && uvs)
            std::copy(sourceUVs, sourceUVs + n * 2, uvs);
    }
    return index;
}

// The mesh part of one material: its corners in part-local numbering, its vertex map,
// triangles and bounds.
void BuildMeshGeometry(const ObjectLayer& layer, Mesh& mesh, uint32_t firstPolygon, uint32_t polygonCount,
                       uint32_t& runningTriangles, std::vector<uint32_t>& localIndex)
{
    MeshGeometry& geometry = *mesh.m_meshGeometry;
    geometry.m_polygonIndices.clear();
    geometry.m_polygonSizes.clear();
    geometry.m_vertexMap.clear();
    std::fill(mesh.m_boundsMin, mesh.m_boundsMin + 3, FLT_MAX);
    std::fill(mesh.m_boundsMax, mesh.m_boundsMax + 3, -FLT_MAX);
    uint32_t triangles = 0;
    for (uint32_t p = firstPolygon; p < firstPolygon + polygonCount; ++p) {
        const uint32_t n = layer.m_polygons.GetPolygon(p).m_numVertices;
        const uint32_t* corners = layer.m_polygons.GetIndices(p);
        for (uint32_t c = 0; c < n; ++c) {
            const uint32_t vertex = corners[c];
            if (localIndex[vertex] == UINT32_MAX) {
                localIndex[vertex] = static_cast<uint32_t>(geometry.m_vertexMap.size());
                geometry.m_vertexMap.push_back(vertex);
                const float* position = layer.m_vertices[vertex].m_position;
                for (int axis = 0; axis < 3; ++axis) {
                    mesh.m_boundsMin[axis] = std::min(mesh.m_boundsMin[axis], position[axis]);
                    mesh.m_boundsMax[axis] = std::max(mesh.m_boundsMax[axis], position[axis]);
                }
            }
            geometry.m_polygonIndices.push_back(localIndex[vertex]);
        }
        geometry.m_polygonSizes.push_back(n);
        if (n >= 2)
            triangles += n - 2;
    }
    for (const uint32_t vertex : geometry.m_vertexMap)
        localIndex[vertex] = UINT32_MAX;

    geometry.m_numPolygons = static_cast<uint32_t>(geometry.m_polygonSizes.size());
    geometry.m_numPolygonIndices = static_cast<uint32_t>(geometry.m_polygonIndices.size());
    geometry.m_numVertices = static_cast<uint32_t>(geometry.m_vertexMap.size());
    geometry.m_numTriangles = triangles;
    geometry.m_vertexBaseIndex = 0;
    geometry.m_firstPolygon = firstPolygon;
    geometry.m_firstTriangle = runningTriangles;
    geometry.RebuildTriangleIndices();
    runningTriangles += triangles;
}

} // namespace LayerFlattener


void CollectObjectNodes(Scenegraph::BaseNode* node, std::vector<ObjectNode*>& out)
{
    if (!node)
        return;
    if (node->IsKindOf(ObjectNode::kTypeId)) {
        auto* objectNode = static_cast<ObjectNode*>(node);
        if (objectNode->GetCurrentLayer())
            out.push_back(objectNode);
    }
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
        CollectObjectNodes(node->GetChild(i), out);
}

void FlattenObjectLayers(FlattenedObject& out, Object* source, Scenegraph::BaseNode* root,
                         BaseObjectLoaderHandler& handler)
{
    out = FlattenedObject(nullptr, nullptr);
    if (!source || !root)
        return;

    // World transforms of the whole tree.
    Scenegraph::RenderContext context;
    root->EvaluateTransformHierarchy(nullptr, context);

    Object* object = handler.CreateObject();
    if (!object)
        return;
    ObjectLayer* layer = handler.CreateObjectLayer(object);
    if (!layer) {
        object->Release();
        return;
    }
    layer->SetParentObject(object);

    std::vector<ObjectNode*> nodes;
    CollectObjectNodes(root, nodes);

    // Counts, and the uses of each source material by the parts of retained layers (one
    // counter per material of the source object, however many it has).
    const MaterialList& sourceSurfaces = source->GetSurfaces();
    std::vector<int64_t> uses(sourceSurfaces.size(), 0);
    std::vector<LayerFlattener::SourceLayer> sources(nodes.size());
    uint32_t totalVertices = 0;
    uint32_t setCount = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        LayerFlattener::SourceLayer& s = sources[i];
        s.m_layer = nodes[i]->GetCurrentLayer();
        s.m_world = nodes[i]->m_world;
        // Normals take the transpose of the inverse (its 3x3 part).
        s.m_normalMatrix = Core::Matrix4::Inverse(s.m_world).Transposed();
        s.m_vertexOffset = totalVertices;
        totalVertices += static_cast<uint32_t>(s.m_layer->m_vertices.size());
        if (!LayerFlattener::HasPolygonStore(*s.m_layer))
            continue;
        setCount = std::max(setCount, LayerFlattener::UVSetCount(*s.m_layer));
        for (const Mesh* mesh : s.m_layer->m_meshes) {
            if (!mesh || !mesh->m_meshGeometry)
                continue;
            const int32_t number = LayerFlattener::MaterialNumber(sourceSurfaces, mesh->m_material);
            if (number >= 0)
                uses[static_cast<size_t>(number)] += static_cast<int64_t>(mesh->m_meshGeometry->m_polygonSizes.size());
        }
    }

    // One new material and one part per source material in use, in the source's order. The
    // object keeps its materials by value: all are placed before any is pointed at.
    std::vector<size_t> used;
    for (size_t m = 0; m < uses.size(); ++m)
        if (uses[m] > 0)
            used.push_back(m);
    MaterialList& surfaces = object->GetSurfaces();
    surfaces.reserve(surfaces.size() + used.size());
    const size_t firstNewMaterial = surfaces.size();
    for (const size_t m : used) {
        surfaces.push_back(sourceSurfaces[m]);
        // Its own effect is chosen when it is drawn.
        surfaces.back().m_effect = nullptr;
    }
    std::map<const Material*, LayerFlattener::MaterialEntry> materialMap;
    std::vector<LayerFlattener::MaterialEntry*> entries; // in the source's order
    for (size_t k = 0; k < used.size(); ++k) {
        Material* material = &surfaces[firstNewMaterial + k];
        layer->AddMaterial(material);
        Mesh* mesh = handler.CreateMesh(layer);
        MeshGeometry* geometry = mesh ? handler.CreateMeshGeometry() : nullptr;
        if (!geometry) {
            delete mesh;
            continue;
        }
        delete mesh->m_meshGeometry;
        mesh->m_meshGeometry = geometry;
        mesh->m_layer = layer;
        mesh->m_material = material;
        mesh->m_partIndex = static_cast<uint32_t>(layer->m_meshes.size());
        geometry->m_bufferIndex = mesh->m_partIndex;
        layer->m_meshes.push_back(mesh);
        LayerFlattener::MaterialEntry& entry = materialMap[&sourceSurfaces[used[k]]];
        entry.m_mesh = mesh;
        entry.m_material = material;
        entry.m_materialNumber = static_cast<int32_t>(firstNewMaterial + k);
        entries.push_back(&entry);
    }

    // Vertices: each node's copy in its world space.
    if (totalVertices > 0) {
        layer->m_vertices.reserve(totalVertices);
        for (const LayerFlattener::SourceLayer& s : sources)
            for (const ObjectVertex& vertex : s.m_layer->m_vertices) {
                ObjectVertex copy = vertex;
                const Core::Vector3 p = Core::TransformPoint(
                    Core::Vector3(vertex.m_position[0], vertex.m_position[1], vertex.m_position[2]), s.m_world);
                LayerFlattener::Store(p, copy.m_position);
                LayerFlattener::Store(LayerFlattener::TransformDirection(vertex.m_normal, s.m_normalMatrix), copy.m_normal);
                layer->m_vertices.push_back(copy);
            }
    }
    layer->m_numVertices = totalVertices;
    layer->m_pointCount = totalVertices;

    // Polygons: sorted to their material's entry in node and polygon order. A polygon
    // without an entry, or naming a vertex its layer lacks, is reported and left out.
    for (const LayerFlattener::SourceLayer& s : sources) {
        if (!LayerFlattener::HasPolygonStore(*s.m_layer))
            continue;
        const PolygonContainer& polygons = s.m_layer->m_polygons;
        const uint32_t numVertices = static_cast<uint32_t>(s.m_layer->m_vertices.size());
        for (uint32_t p = 0; p < polygons.GetPolygonCount(); ++p) {
            const auto it = materialMap.find(LayerFlattener::PolygonMaterial(*source, polygons.GetPolygon(p)));
            if (it == materialMap.end()) {
                ORV_LOG_AT(2, LayerFlattener::kModule, __LINE__, "it != materialMap.end()");
                continue;
            }
            const uint32_t n = polygons.GetPolygon(p).m_numVertices;
            const uint32_t* corners = polygons.GetIndices(p);
            bool inside = true;
            for (uint32_t c = 0; c < n && inside; ++c) {
                const uint32_t vidx = corners[c];
                ORV_ASSERT_AT(LayerFlattener::kModule, __LINE__, vidx < numVertices);
                inside = vidx < numVertices;
            }
            if (inside)
                it->second.m_polygons.push_back({&s, p});
        }
    }
    if (!entries.empty()) {
        for (uint32_t set = 0; set < setCount; ++set)
            layer->m_polygons.AddUVSet(set);
        std::vector<uint32_t> localIndex(totalVertices, UINT32_MAX);
        uint32_t runningTriangles = 0;
        for (const LayerFlattener::MaterialEntry* entry : entries) {
            const uint32_t firstPolygon = layer->m_polygons.GetPolygonCount();
            for (const LayerFlattener::PendingPolygon& pending : entry->m_polygons)
                LayerFlattener::PlacePolygon(*layer, *entry, pending, setCount);
            LayerFlattener::BuildMeshGeometry(*layer, *entry->m_mesh, firstPolygon,
                              static_cast<uint32_t>(entry->m_polygons.size()), runningTriangles, localIndex);
        }
    }

    layer->m_number = 0;
    object->AddLayer(layer);
    layer->Finalise();
    out = FlattenedObject(object, layer);
}

} // namespace Orvane::OrvaneResource
