#include "resource/ObjectImportPasses.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/SvgShapeSet.h"
#include "resource/lightwave/LwoFile.h"
#include "resource/lightwave/LwoTextures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "ObjectLoadHelpers";
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
constexpr int32_t kUVProjection = 5;

void NormaliseInPlace(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

ObjectLoadTemporaryBuffers* Pools()
{
    ObjectLoadTemporaryBuffers* pools = ObjectLoadTemporaryBuffers::GetRegistered();
    ORV_ASSERT(kModule, pools) << "Error: no loader scratch buffers.";
    return pools;
}

// ---- polygon passes: shared pieces ----------------------------------------------------

ImportMapKind MapKindOf(uint32_t type)
{
    switch (type) {
    case LwoId("WGHT"): return kImportMapWeight;
    case LwoId("RGB "):
    case LwoId("RGBA"): return kImportMapColour;
    case LwoId("TXUV"): return kImportMapTexture;
    case LwoId("MORF"): return kImportMapMorph;
    case LwoId("MNVW"): return kImportMapDiscontinuous;
    case LwoId("NORM"): return kImportMapNormal;
    default: return kImportMapOther;
    }
}

// The link's value record, or null when the map has fewer than `dimension` values or the
// record lies past its end.
const float* MapValue(const MapLink* link, int32_t dimension)
{
    const LwoVertexMap* map = link->m_map;
    if (!map || !map->m_values || map->m_dimension < dimension || map->m_recordCount < 0 ||
        link->m_index >= static_cast<uint32_t>(map->m_recordCount))
        return nullptr;
    return map->m_values + static_cast<size_t>(link->m_index) * static_cast<size_t>(map->m_dimension);
}

// The last map and name compared, and the answer: the links of one map follow one another
// over a whole run, so most corners need no string compare. Lives for one pass.
struct MapNameCache {
    const LwoVertexMap* m_map = nullptr;
    const char* m_name = nullptr;
    bool m_answer = false;
};

bool MapNamed(const MapLink* link, const char* name, MapNameCache& cache)
{
    if (link->m_map != cache.m_map || name != cache.m_name) {
        cache.m_map = link->m_map;
        cache.m_name = name;
        cache.m_answer = link->m_map && link->m_map->m_name && Core::StrICmp(link->m_map->m_name, name) == 0;
    }
    return cache.m_answer;
}

void PushFront(ImportCorner* corner, ImportPoint& point)
{
    corner->m_next = point.m_corners;
    point.m_corners = corner;
}

void AddNeighbour(ObjectLoadTemporaryBuffers& pools, ImportPoint& point, ImportPoint* neighbour)
{
    for (const NeighbourLink* link = point.m_neighbours; link; link = link->m_next)
        if (link->m_pAdjacency == neighbour)
            return;
    NeighbourLink* link = pools.m_neighbourBuffer.AllocateItem();
    link->m_pAdjacency = neighbour;
    link->m_next = point.m_neighbours;
    point.m_neighbours = link;
}

// Welds the point's newest corner into a vertex instance of the point: an equal instance of
// the same material value, or a new one at the front of the point's list.
MeshVertex* WeldCorner(ObjectLoadTemporaryBuffers& pools, ImportPoint& point, int32_t smoothingGroup,
                       uint32_t materialValue, int32_t materialSlot, int32_t polygonPosition)
{
    MeshVertex candidate;
    if (const ImportCorner* corner = point.m_corners) {
        std::copy(corner->m_normal, corner->m_normal + 3, candidate.m_normal);
        std::copy(corner->m_colour, corner->m_colour + 4, candidate.m_colour);
        std::copy(&corner->m_uvs[0][0], &corner->m_uvs[0][0] + 8, &candidate.m_uvs[0][0]);
    } else {
        candidate = MeshVertex{};
    }
    candidate.m_smoothingGroup = smoothingGroup;
    candidate.m_materialValue = materialValue;
    candidate.m_materialSlot = materialSlot;
    for (MeshVertex* instance = point.m_vertexInstances; instance; instance = instance->m_next)
        if (instance->m_materialValue == materialValue && instance->IsEqual(candidate))
            return instance;
    candidate.m_reserved = 0;
    std::fill(candidate.m_tangent, candidate.m_tangent + 4, 0.0f);
    MeshVertex* instance = pools.m_vertexInstanceBuffer.AllocateItem();
    candidate.m_poolIndex = pools.m_vertexInstanceBuffer.GetNumItems() - 1;
    candidate.m_point = &point;
    candidate.m_polygonPosition = polygonPosition;
    candidate.m_next = point.m_vertexInstances;
    *instance = candidate;
    point.m_vertexInstances = instance;
    return instance;
}

// Room for one more polygon of n corners: its slices of the per-corner arrays. Null when the
// list is full.
ImportPolygon* TakePolygon(ImportPolygonList& polyList, uint32_t made, uint32_t& cornersUsed, uint32_t n)
{
    if (made >= polyList.GetPolygonCapacity() || n > polyList.GetCornerCapacity() - cornersUsed)
        return nullptr;
    ImportPolygon& polygon = polyList.m_polygons[made];
    polygon = ImportPolygon{};
    polygon.m_pointIndices = polyList.m_pointIndices.get() + cornersUsed;
    polygon.m_vertexIndices = polyList.m_vertexIndices.get() + cornersUsed;
    polygon.m_vertices = polyList.m_vertexPointers.get() + cornersUsed;
    polygon.m_extra = polyList.m_extraPointers.get() + cornersUsed;
    polygon.m_numVertices = n;
    polygon.m_group = -1;
    cornersUsed += n;
    return &polygon;
}

// Reports a pass that made more polygons than the list holds and sets the count made.
bool FinishPolygonList(ImportPolygonList& polyList, uint32_t made, uint32_t numPolys)
{
    polyList.m_numPolygons = made;
    if (made < numPolys) {
        ORV_LOG_AT(2, kModule, __LINE__, "polyList.m_numPolygons >= numPolys") << "error: polygon overflow";
        return false;
    }
    return true;
}

void NormaliseFrame(ImportCorner* corner)
{
    if (!corner)
        return;
    NormaliseInPlace(corner->m_tangent);
    NormaliseInPlace(corner->m_bitangent);
}

// The object's material made from the surface: the first in the object's material order.
Material* FindSurfaceMaterial(Object* object, const LwoSurface* surface)
{
    if (!object || !surface)
        return nullptr;
    for (Material& material : object->GetSurfaces())
        if (material.m_sourceSurface == surface)
            return &material;
    return nullptr;
}

int32_t MaterialIndexOf(const ObjectLayer& layer, const Material* material)
{
    if (!layer.m_parent || !material)
        return -1;
    const MaterialList& surfaces = layer.m_parent->GetSurfaces();
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (&surfaces[i] == material)
            return static_cast<int32_t>(i);
    return -1;
}

// Steps 2 to 5 of a LightWave corner: its corner record with the per-polygon map values, then
// texture coordinates, colour and normal from the maps the surface names.
ImportCorner* MakeLightWaveCorner(ObjectLoadTemporaryBuffers& pools, const LwoPolygon& polygon, const LwoCorner& source,
                                  uint32_t polygonId, ImportPoint& point, LwoTexture* const textures[4],
                                  MapNameCache& names)
{
    ImportCorner* corner = pools.m_cornerBuffer.AllocateItem();
    *corner = ImportCorner{};
    std::copy(source.m_normal, source.m_normal + 3, corner->m_normal);
    std::fill(corner->m_colour, corner->m_colour + 4, 1.0f);
    corner->m_sourcePolygon = &polygon;
    corner->m_smoothingGroup = polygon.m_smoothingGroup;
    corner->m_polygonId = polygonId;
    PushFront(corner, point);
    for (int32_t r = 0; r < source.m_mapRefCount; ++r) {
        const LwoMapRef& ref = source.m_mapRefs[r];
        if (!ref.m_map)
            continue;
        const ImportMapKind kind = MapKindOf(ref.m_map->m_type);
        MapLink* link = pools.m_mapLinkBuffer.AllocateItem();
        link->m_map = ref.m_map;
        link->m_index = static_cast<uint32_t>(ref.m_index);
        link->m_next = corner->m_mapLinks[kind];
        corner->m_mapLinks[kind] = link;
    }
    for (const MapLink* link = point.m_mapLinks[kImportMapDiscontinuous]; link; link = link->m_next)
        if (const float* value = MapValue(link, 1))
            point.m_discontinuousWeight = value[0];

    // The point's values first, then the corner's, so a per-polygon value wins.
    const MapLink* const lists[2][kImportMapKinds] = {
        {point.m_mapLinks[0], point.m_mapLinks[1], point.m_mapLinks[2], point.m_mapLinks[3], point.m_mapLinks[4],
         point.m_mapLinks[5], point.m_mapLinks[6]},
        {corner->m_mapLinks[0], corner->m_mapLinks[1], corner->m_mapLinks[2], corner->m_mapLinks[3],
         corner->m_mapLinks[4], corner->m_mapLinks[5], corner->m_mapLinks[6]}};
    for (int channel = 0; channel < 4; ++channel) {
        const LwoTexture* texture = textures[channel];
        if (!texture || texture->m_imageMap.m_projection != kUVProjection || !texture->m_imageMap.m_uvMapName)
            continue;
        for (const auto& list : lists)
            for (const MapLink* link = list[kImportMapTexture]; link; link = link->m_next)
                if (MapNamed(link, texture->m_imageMap.m_uvMapName, names))
                    if (const float* value = MapValue(link, 2)) {
                        corner->m_uvs[channel][0] = value[0];
                        corner->m_uvs[channel][1] = 1.0f - value[1];
                    }
    }
    const LwoSurface* surface = polygon.m_surface;
    if (surface && surface->m_vertexColourName)
        for (const auto& list : lists)
            for (const MapLink* link = list[kImportMapColour]; link; link = link->m_next) {
                if (!MapNamed(link, surface->m_vertexColourName, names))
                    continue;
                const bool rgba = link->m_map->m_type == LwoId("RGBA");
                if (const float* value = MapValue(link, rgba ? 4 : 3)) {
                    std::copy(value, value + 3, corner->m_colour);
                    corner->m_colour[3] = rgba ? value[3] : 1.0f;
                }
            }
    if (surface && surface->m_normalMapName)
        for (const auto& list : lists)
            for (const MapLink* link = list[kImportMapNormal]; link; link = link->m_next)
                if (MapNamed(link, surface->m_normalMapName, names))
                    if (const float* value = MapValue(link, 3))
                        std::copy(value, value + 3, corner->m_normal);
    return corner;
}

// Step 7 of a LightWave polygon: projected texture coordinates and the tangent frame of each
// fan triangle, then the corners' frames normalised.
void FanLightWaveTriangles(const LwoPolygon& polygon, ImportPoint* points, LwoTexture* const textures[4])
{
    const uint32_t n = static_cast<uint32_t>(polygon.m_cornerCount);
    for (uint32_t i = 1; i + 1 < n; ++i) {
        ImportPoint* corner[3] = {&points[polygon.m_corners[0].m_point], &points[polygon.m_corners[i].m_point],
                                  &points[polygon.m_corners[i + 1].m_point]};
        for (int channel = 0; channel < 4; ++channel) {
            const LwoTexture* texture = textures[channel];
            if (!texture || texture->m_imageMap.m_projection == kUVProjection)
                continue;
            float positions[3][3];
            float uvs[3][2];
            for (int j = 0; j < 3; ++j) {
                std::copy(corner[j]->m_position, corner[j]->m_position + 3, positions[j]);
                uvs[j][0] = uvs[j][1] = NAN; // the projection may write nothing
            }
            ProjectTriangleUVs(texture, positions, uvs);
            for (int j = 0; j < 3; ++j)
                if (!std::isnan(uvs[j][0]) && !std::isnan(uvs[j][1])) {
                    corner[j]->m_corners->m_uvs[channel][0] = uvs[j][0];
                    corner[j]->m_corners->m_uvs[channel][1] = 1.0f - uvs[j][1];
                }
        }
        TangentCorner a{{corner[0]->m_position[0], corner[0]->m_position[1], corner[0]->m_position[2]},
                        corner[0]->m_corners};
        TangentCorner b{{corner[1]->m_position[0], corner[1]->m_position[1], corner[1]->m_position[2]},
                        corner[1]->m_corners};
        TangentCorner c{{corner[2]->m_position[0], corner[2]->m_position[1], corner[2]->m_position[2]},
                        corner[2]->m_corners};
        ComputeTriangleTangents(a, b, c);
    }
    for (uint32_t k = 0; k < n; ++k)
        NormaliseFrame(points[polygon.m_corners[k].m_point].m_corners);
}

} // namespace

// ---- records --------------------------------------------------------------------------

int32_t ImportCorner::GetSmoothingGroup() const
{
    return m_sourcePolygon ? m_sourcePolygon->m_smoothingGroup : m_smoothingGroup;
}

bool MeshVertex::IsEqual(const MeshVertex& other) const
{
    for (int i = 0; i < 3; ++i)
        if (m_normal[i] != other.m_normal[i])
            return false;
    for (int i = 0; i < 4; ++i)
        if (m_colour[i] != other.m_colour[i])
            return false;
    if (m_smoothingGroup != other.m_smoothingGroup || m_materialSlot != other.m_materialSlot)
        return false;
    constexpr float kWeldDistance = 0.0001f;
    for (int set = 0; set < 4; ++set) {
        const float du = m_uvs[set][0] - other.m_uvs[set][0];
        const float dv = m_uvs[set][1] - other.m_uvs[set][1];
        if (du * du + dv * dv > kWeldDistance * kWeldDistance)
            return false;
    }
    return true;
}

uint32_t ImportPolygon::GetTriangleCount() const
{
    if (!(m_numVertices > 2)) {
        ORV_ASSERT_AT("orvane-resource\\ObjectLoaderElements", __LINE__, m_numVertices > 2)
            << "Error: polygon with 2 vertices or less cant be tessellated.";
        return 0;
    }
    return m_numVertices - 2;
}

Core::Vector3 ImportPolygon::GetFaceNormal(const ImportPoint* points) const
{
    if (m_numVertices == 0)
        return {};
    const float* p0 = points[m_pointIndices[0]].m_position;
    const float* p1 = points[m_pointIndices[m_numVertices > 1 ? 1 : 0]].m_position;
    const float* pl = points[m_pointIndices[m_numVertices - 1]].m_position;
    const Core::Vector3 e1(p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]);
    const Core::Vector3 e2(pl[0] - p0[0], pl[1] - p0[1], pl[2] - p0[2]);
    Core::Vector3 n = Core::Cross(e1, e2);
    if (n.Length() != 0.0f)
        n.Normalise();
    return n;
}

// ---- polygon passes -------------------------------------------------------------------

bool ObjectLayer::BuildPolygonsFromLightWave(const LwoFile* file, ImportPolygonList& polyList, const LwoPolygonRun& run,
                                             ImportPoint* points, uint32_t runOrdinal)
{
    ObjectLoadTemporaryBuffers* pools = Pools();
    if (!pools)
        return false;
    const LwoSurface* surface = nullptr;
    Material* material = nullptr;
    LwoTexture* textures[4] = {nullptr, nullptr, nullptr, nullptr};
    MapNameCache names;
    uint32_t numPolys = 0;
    uint32_t made = 0;
    uint32_t cornersUsed = 0;
    for (int32_t p = 0; p < run.m_polygonCount; ++p) {
        const LwoPolygon& polygon = run.m_polygons[p];
        if (p == 0 || polygon.m_surface != surface) {
            surface = polygon.m_surface;
            material = FindSurfaceMaterial(m_parent, surface);
            if (material)
                AddMaterial(material);
            for (int32_t channel = 0; channel < 4; ++channel)
                textures[channel] = surface ? FindChannelTexture(file, surface, channel) : nullptr;
        }
        const uint32_t n = polygon.m_cornerCount > 0 ? static_cast<uint32_t>(polygon.m_cornerCount) : 0;
        for (uint32_t k = 0; k < n; ++k) {
            const LwoCorner& source = polygon.m_corners[k];
            ImportPoint& point = points[source.m_point];
            MakeLightWaveCorner(*pools, polygon, source, static_cast<uint32_t>(p), point, textures, names);
            if (n >= 2) {
                AddNeighbour(*pools, point, &points[polygon.m_corners[(k + 1) % n].m_point]);
                AddNeighbour(*pools, point, &points[polygon.m_corners[(k + n - 1) % n].m_point]);
            }
        }
        if (n < 3)
            continue;
        FanLightWaveTriangles(polygon, points, textures);
        ++numPolys;
        ImportPolygon* out = TakePolygon(polyList, made, cornersUsed, n);
        if (!out)
            continue;
        out->m_sourcePolygon = &polygon;
        out->m_material = material;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t index = static_cast<uint32_t>(polygon.m_corners[k].m_point);
            MeshVertex* instance = WeldCorner(*pools, points[index], polygon.m_smoothingGroup, runOrdinal, 0,
                                              static_cast<int32_t>(made));
            out->m_pointIndices[k] = index;
            out->m_vertexIndices[k] = instance->m_poolIndex;
            out->m_vertices[k] = instance;
        }
        ++made;
    }
    return FinishPolygonList(polyList, made, numPolys);
}

bool ObjectLayer::BuildPolygonsFromTriangles(ImportPolygonList& polyList, const SvgShapeSet& shapes, ImportPoint* points,
                                             bool flip)
{
    ObjectLoadTemporaryBuffers* pools = Pools();
    if (!pools)
        return false;
    Material* material = nullptr;
    int32_t materialSlot = -1;
    if (m_parent && !m_parent->GetSurfaces().empty()) {
        material = &m_parent->GetSurfaces()[0];
        materialSlot = 0;
        AddMaterial(material);
    }
    const uint32_t pointCount = shapes.m_points.GetCount();
    const uint32_t triangleCount = shapes.m_triangles.GetCount();
    uint32_t numPolys = 0;
    uint32_t made = 0;
    uint32_t cornersUsed = 0;
    for (uint32_t r = 0; r < shapes.m_shapeRecords.GetCount(); ++r) {
        const SvgShapeRecord& record = *shapes.m_shapeRecords.At(r);
        for (uint32_t t = record.m_firstTriangle; t - record.m_firstTriangle < record.m_triangleCount; ++t) {
            if (!(t < triangleCount))
                break;
            const SvgTriangle& triangle = *shapes.m_triangles.At(t);
            const uint32_t* vidx = triangle.m_indices;
            const bool inside = vidx[0] < pointCount && vidx[1] < pointCount && vidx[2] < pointCount;
            ORV_ASSERT(kModule, inside) << "Error: triangle names a point that does not exist.";
            if (!inside)
                continue;
            TangentCorner corners[3];
            for (int j = 0; j < 3; ++j) {
                ImportPoint& point = points[vidx[j]];
                ImportCorner* corner = pools->m_cornerBuffer.AllocateItem();
                *corner = ImportCorner{};
                corner->m_normal[2] = flip ? -1.0f : 1.0f;
                std::copy(record.m_colour, record.m_colour + 4, corner->m_colour);
                corner->m_smoothingGroup = 1;
                corner->m_polygonId = t;
                PushFront(corner, point);
                corners[j] = {{point.m_position[0], point.m_position[1], point.m_position[2]}, corner};
            }
            ComputeTriangleTangents(corners[0], corners[1], corners[2]);
            for (const TangentCorner& corner : corners)
                NormaliseFrame(corner.m_corner);
            ++numPolys;
            ImportPolygon* out = TakePolygon(polyList, made, cornersUsed, 3);
            if (!out)
                continue;
            out->m_material = material;
            for (int j = 0; j < 3; ++j) {
                MeshVertex* instance =
                    WeldCorner(*pools, points[vidx[j]], 1, 0, materialSlot, static_cast<int32_t>(made));
                out->m_pointIndices[j] = vidx[j];
                out->m_vertexIndices[j] = instance->m_poolIndex;
                out->m_vertices[j] = instance;
            }
            ++made;
        }
    }
    return FinishPolygonList(polyList, made, numPolys);
}

// ---- sort and counts ------------------------------------------------------------------

int ComparePolygonMaterials(const ImportPolygon& a, const ImportPolygon& b)
{
    const auto ma = reinterpret_cast<uintptr_t>(a.m_material);
    const auto mb = reinterpret_cast<uintptr_t>(b.m_material);
    return ma < mb ? -1 : (ma > mb ? 1 : 0);
}

void SortPolygonList(ImportPolygonList& polyList)
{
    // Stable, so repeated loads give the same polygon order within a material. Most lists
    // come in material order already (one surface, or surfaces in runs): those are left as
    // they are rather than copied through the merge buffer.
    const auto less = [](const ImportPolygon& a, const ImportPolygon& b) { return ComparePolygonMaterials(a, b) < 0; };
    const auto first = polyList.m_polygons.begin();
    const auto last = first + polyList.m_numPolygons;
    if (!std::is_sorted(first, last, less))
        std::stable_sort(first, last, less);
}

uint32_t CountRunCorners(const LwoPolygonRun& run)
{
    uint32_t corners = 0;
    for (int32_t p = 0; p < run.m_polygonCount; ++p)
        if (run.m_polygons[p].m_cornerCount > 0)
            corners += static_cast<uint32_t>(run.m_polygons[p].m_cornerCount);
    return corners;
}

// ---- tangents and normals -------------------------------------------------------------

void ComputeTangents(ImportPoint* points, uint32_t pointCount)
{
    for (uint32_t i = 0; i < pointCount; ++i)
        for (MeshVertex* instance = points[i].m_vertexInstances; instance; instance = instance->m_next) {
            float tangent[3] = {0.0f, 0.0f, 0.0f};
            float bitangent[3] = {0.0f, 0.0f, 0.0f};
            for (const ImportCorner* corner = points[i].m_corners; corner; corner = corner->m_next) {
                if (corner->GetSmoothingGroup() != instance->m_smoothingGroup)
                    continue;
                for (int j = 0; j < 3; ++j) {
                    tangent[j] += corner->m_tangent[j];
                    bitangent[j] += corner->m_bitangent[j];
                }
            }
            NormaliseInPlace(tangent);
            NormaliseInPlace(bitangent);
            OrthogonaliseTangent(instance->m_tangent, instance->m_normal, tangent, bitangent);
        }
}

void ComputeSmoothingGroupNormals(ImportPoint* points, uint32_t pointCount)
{
    const float threshold = static_cast<float>(std::cos(1.3962634)); // 80 degrees
    for (uint32_t i = 0; i < pointCount; ++i)
        for (MeshVertex* instance = points[i].m_vertexInstances; instance; instance = instance->m_next) {
            float normal[3] = {0.0f, 0.0f, 0.0f};
            float tangent[3] = {0.0f, 0.0f, 0.0f};
            float bitangent[3] = {0.0f, 0.0f, 0.0f};
            for (const ImportCorner* corner = points[i].m_corners; corner; corner = corner->m_next) {
                if (corner->GetSmoothingGroup() != instance->m_smoothingGroup)
                    continue;
                const float dot = corner->m_normal[0] * instance->m_normal[0] +
                                  corner->m_normal[1] * instance->m_normal[1] +
                                  corner->m_normal[2] * instance->m_normal[2];
                if (!(dot > threshold))
                    continue;
                for (int j = 0; j < 3; ++j) {
                    normal[j] += corner->m_normal[j];
                    tangent[j] += corner->m_tangent[j];
                    bitangent[j] += corner->m_bitangent[j];
                }
            }
            NormaliseInPlace(normal);
            NormaliseInPlace(tangent);
            NormaliseInPlace(bitangent);
            OrthogonaliseTangent(instance->m_tangent, instance->m_normal, tangent, bitangent);
            std::copy(normal, normal + 3, instance->m_normal);
        }
}

void ComputePointNormals(uint32_t pointCount, ImportPoint* points, const ImportPolygonList& polyList)
{
    for (uint32_t i = 0; i < pointCount; ++i)
        std::fill(points[i].m_pointNormal, points[i].m_pointNormal + 3, 0.0f);
    for (uint32_t p = 0; p < polyList.m_numPolygons; ++p) {
        const ImportPolygon& polygon = polyList.m_polygons[p];
        const Core::Vector3 face = polygon.GetFaceNormal(points);
        for (uint32_t k = 0; k < polygon.m_numVertices; ++k) {
            float* normal = points[polygon.m_pointIndices[k]].m_pointNormal;
            normal[0] += face.x;
            normal[1] += face.y;
            normal[2] += face.z;
        }
    }
    for (uint32_t i = 0; i < pointCount; ++i)
        NormaliseInPlace(points[i].m_pointNormal);
}

// ---- mesh assembly --------------------------------------------------------------------

namespace {

struct MaterialRun {
    Material* m_material;
    uint32_t m_firstPolygon;
    uint32_t m_polygonCount;
    uint32_t m_indexCount;
};

// Runs of equal materials; the table grows with the runs there are.
std::vector<MaterialRun> FindMaterialRuns(const ImportPolygonList& polyList)
{
    std::vector<MaterialRun> runs;
    for (uint32_t i = 0; i < polyList.m_numPolygons; ++i) {
        const ImportPolygon& polygon = polyList.m_polygons[i];
        if (runs.empty() || polygon.m_material != runs.back().m_material) {
            const Material* currentMaterial = polygon.m_material;
            ORV_ASSERT(kModule, currentMaterial);
            runs.push_back({polygon.m_material, i, 0, 0});
        }
        MaterialRun& run = runs.back();
        ++run.m_polygonCount;
        if (polygon.m_numVertices > 2)
            run.m_indexCount += 3 * (polygon.m_numVertices - 2);
    }
    return runs;
}

void ComputeRunBounds(const ImportPolygonList& polyList, const MaterialRun& run, const ImportPoint* points, Mesh& mesh)
{
    float lo[3] = {100000.0f, 100000.0f, 100000.0f};
    float hi[3] = {-100000.0f, -100000.0f, -100000.0f};
    float growthLo = FLT_MAX;
    float growthHi = -FLT_MAX;
    for (uint32_t i = run.m_firstPolygon; i < run.m_firstPolygon + run.m_polygonCount; ++i) {
        const ImportPolygon& polygon = polyList.m_polygons[i];
        for (uint32_t k = 0; k < polygon.m_numVertices; ++k) {
            const ImportPoint& point = points[polygon.m_pointIndices[k]];
            for (int j = 0; j < 3; ++j) {
                lo[j] = std::min(lo[j], point.m_position[j]);
                hi[j] = std::max(hi[j], point.m_position[j]);
            }
            growthLo = std::min(growthLo, point.m_growthTime);
            growthHi = std::max(growthHi, point.m_growthTime);
        }
    }
    std::copy(lo, lo + 3, mesh.m_boundsMin);
    std::copy(hi, hi + 3, mesh.m_boundsMax);
    mesh.m_fertilizerRange[0] = growthLo;
    mesh.m_fertilizerRange[1] = growthHi;
    mesh.m_reservedData[0] = FLT_MAX; // an empty range
    mesh.m_reservedData[1] = -FLT_MAX;
}

void CollectBoneRecords(const ImportPolygonList& polyList, const MaterialRun& run, const ImportPoint* points,
                        std::vector<ImportMapRecord*>& collected)
{
    for (uint32_t i = run.m_firstPolygon; i < run.m_firstPolygon + run.m_polygonCount; ++i) {
        const ImportPolygon& polygon = polyList.m_polygons[i];
        for (uint32_t k = 0; k < polygon.m_numVertices; ++k) {
            const WeightBlock* block = points[polygon.m_pointIndices[k]].m_weights;
            if (!block)
                continue;
            for (int32_t e = 0; e < std::min(block->m_count, WeightBlock::kMaxEntries); ++e) {
                ImportMapRecord* record = block->m_entries[e].m_record;
                if (!record || record->m_name.empty())
                    continue;
                const bool known = std::any_of(collected.begin(), collected.end(),
                                               [&](const ImportMapRecord* r) { return r->m_name == record->m_name; });
                if (!known)
                    collected.push_back(record);
            }
        }
    }
}

void BuildRunGeometry(const ImportPolygonList& polyList, const MaterialRun& run, Mesh& mesh,
                      BaseObjectLoaderHandler& handler, uint32_t vertexCount, uint32_t& triangleOffset)
{
    uint32_t numIndices = 0;
    uint32_t numPolygons = 0;
    uint32_t numCorners = 0;
    for (uint32_t i = run.m_firstPolygon; i < run.m_firstPolygon + run.m_polygonCount; ++i) {
        const uint32_t n = polyList.m_polygons[i].m_numVertices;
        if (n > 2) {
            numIndices += 3 * n - 6;
            ++numPolygons;
            numCorners += n;
        }
    }
    if (numIndices == 0)
        return;
    MeshGeometry* geometry = handler.CreateMeshGeometry();
    if (!geometry)
        return;
    delete mesh.m_meshGeometry;
    mesh.m_meshGeometry = geometry;
    geometry->m_bufferIndex = mesh.m_partIndex;
    geometry->m_triangleIndices.clear();
    geometry->m_triangleIndices.reserve(numIndices);
    geometry->m_polygonIndices.clear();
    geometry->m_polygonIndices.reserve(numCorners);
    geometry->m_polygonSizes.clear();
    geometry->m_smoothingGroups.clear(); // the polygons' values
    for (uint32_t i = run.m_firstPolygon; i < run.m_firstPolygon + run.m_polygonCount; ++i) {
        const ImportPolygon& polygon = polyList.m_polygons[i];
        const uint32_t n = polygon.m_numVertices;
        if (n <= 2)
            continue;
        for (uint32_t k = 1; k + 1 < n; ++k) {
            geometry->m_triangleIndices.push_back(polygon.m_vertexIndices[0]);
            geometry->m_triangleIndices.push_back(polygon.m_vertexIndices[k]);
            geometry->m_triangleIndices.push_back(polygon.m_vertexIndices[k + 1]);
        }
        geometry->m_polygonIndices.insert(geometry->m_polygonIndices.end(), polygon.m_vertexIndices,
                                          polygon.m_vertexIndices + n);
        geometry->m_polygonSizes.push_back(n);
        geometry->m_smoothingGroups.push_back(static_cast<uint32_t>(polygon.m_value));
    }
    const uint32_t polyIdxCount = static_cast<uint32_t>(geometry->m_triangleIndices.size());
    const uint32_t numEdgeQuadIndices = 0;
    ORV_ASSERT(kModule, polyIdxCount == (numIndices + numEdgeQuadIndices)) << "Error: index count mismatch";
    geometry->m_numTriangles = numIndices / 3;
    geometry->m_numPolygons = numPolygons;
    geometry->m_numPolygonIndices = numCorners;
    geometry->m_numVertices = vertexCount;
    geometry->m_firstTriangle = triangleOffset;
    triangleOffset += numIndices / 3;
}

void AppendBoneRecords(ObjectLayer& layer, const std::vector<ImportMapRecord*>& collected)
{
    if (collected.empty())
        return;
    layer.m_bones.push_back(BoneRecord{});
    for (const ImportMapRecord* record : collected) {
        BoneRecord bone;
        bone.m_weightMapName = record->m_name;
        std::copy(record->m_matrix, record->m_matrix + 16, bone.m_bindMatrix);
        std::copy(record->m_floats, record->m_floats + 3, bone.m_extra);
        layer.m_bones.push_back(bone);
    }
}

// Appends the list's polygons to the layer's store. A texture-coordinate set is present when
// the store has it or some corner of the list uses pair j; the store zero-fills a set for
// the polygons it held before.
void AppendPolygonStore(const ImportPolygonList& polyList, ObjectLayer& layer)
{
    PolygonContainer& store = layer.m_polygons;
    for (uint32_t set = 0; set < PolygonContainer::kMaxUVSets; ++set) {
        if (store.HasUVSet(set))
            continue;
        bool used = false;
        for (uint32_t i = 0; i < polyList.m_numPolygons && !used; ++i) {
            const ImportPolygon& polygon = polyList.m_polygons[i];
            for (uint32_t k = 0; k < polygon.m_numVertices && !used; ++k)
                used = polygon.m_vertices[k] &&
                       (polygon.m_vertices[k]->m_uvs[set][0] != 0.0f || polygon.m_vertices[k]->m_uvs[set][1] != 0.0f);
        }
        if (used)
            store.AddUVSet(set);
    }
    for (uint32_t i = 0; i < polyList.m_numPolygons; ++i) {
        ORV_ASSERT(kModule, polyList.m_polygons[i].m_material);
        const ImportPolygon& polygon = polyList.m_polygons[i];
        const uint32_t added = store.AddPolygon(polygon.m_numVertices, MaterialIndexOf(layer, polygon.m_material));
        uint32_t* indices = store.GetIndices(added);
        float* normals = store.GetNormals(added);
        float* tangents = store.GetTangents(added);
        for (uint32_t k = 0; k < polygon.m_numVertices; ++k) {
            indices[k] = polygon.m_pointIndices[k];
            const MeshVertex* vertex = polygon.m_vertices[k];
            if (!vertex)
                continue;
            for (uint32_t set = 0; set < PolygonContainer::kMaxUVSets; ++set)
                if (float* uvs = store.GetUVs(added, set)) {
                    uvs[2 * k] = vertex->m_uvs[set][0];
                    uvs[2 * k + 1] = vertex->m_uvs[set][1];
                }
            std::copy(vertex->m_normal, vertex->m_normal + 3, normals + 3 * k);
            std::copy(vertex->m_tangent, vertex->m_tangent + 4, tangents + 4 * k);
        }
    }
}

} // namespace

void AssembleMeshes(const ImportPolygonList& polyList, const ImportPoint* points, uint32_t /*materialCount*/,
                    ObjectLayer& layer, BaseObjectLoaderHandler& handler, bool skipPolygonStore, bool patch,
                    uint32_t& triangleOffset)
{
    ObjectLoadTemporaryBuffers* pools = Pools();
    if (!pools)
        return;
    const uint32_t vertexCount = pools->m_vertexInstanceBuffer.GetNumItems();
    std::vector<ImportMapRecord*> collected;
    for (const MaterialRun& run : FindMaterialRuns(polyList)) {
        if (run.m_indexCount == 0)
            continue;
        Material* material = run.m_material;
        ORV_ASSERT(kModule, material);
        Mesh* mesh = handler.CreateMesh(&layer);
        if (!mesh)
            continue;
        mesh->m_layer = &layer;
        mesh->m_material = material;
        mesh->m_flag = patch;
        mesh->m_partIndex = static_cast<uint32_t>(layer.m_meshes.size());
        if (mesh->m_meshGeometry)
            mesh->m_meshGeometry->m_bufferIndex = mesh->m_partIndex;
        layer.m_meshes.push_back(mesh);
        ComputeRunBounds(polyList, run, points, *mesh);
        CollectBoneRecords(polyList, run, points, collected);
        BuildRunGeometry(polyList, run, *mesh, handler, vertexCount, triangleOffset);
    }
    AppendBoneRecords(layer, collected);
    const bool retain = handler.m_importSettings && handler.m_importSettings->m_retainVertexData != 0;
    if (retain && !skipPolygonStore)
        AppendPolygonStore(polyList, layer);
}

// ---- index remap ----------------------------------------------------------------------

void RemapMeshIndices(ObjectLayer& layer, uint32_t pointCount, ImportPoint* points)
{
    ObjectLoadTemporaryBuffers* pools = Pools();
    if (!pools)
        return;
    for (uint32_t i = 0; i < pointCount; ++i)
        for (MeshVertex* instance = points[i].m_vertexInstances; instance; instance = instance->m_next)
            instance->m_point = &points[i];
    const uint32_t vertexCount = pools->m_vertexInstanceBuffer.GetNumItems();
    std::vector<uint32_t> indexRemapTable(vertexCount);
    std::vector<uint32_t> localToInstance;
    uint32_t baseVertex = 0;
    for (Mesh* mesh : layer.m_meshes) {
        MeshGeometry* geometry = mesh ? mesh->m_meshGeometry : nullptr;
        if (!geometry)
            continue;
        std::fill(indexRemapTable.begin(), indexRemapTable.end(), kNoIndex);
        localToInstance.clear();
        auto number = [&](uint32_t vidx) {
            if (indexRemapTable[vidx] == kNoIndex) {
                indexRemapTable[vidx] = static_cast<uint32_t>(localToInstance.size());
                localToInstance.push_back(vidx);
            }
            return indexRemapTable[vidx];
        };
        const std::vector<uint32_t>& triangles = geometry->m_triangleIndices;
        uint32_t dropped = 0;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            bool inside = true;
            for (size_t j = t; j < t + 3; ++j) {
                const uint32_t vidx = triangles[j];
                ORV_ASSERT(kModule, vidx < vertexCount);
                inside = inside && vidx < vertexCount;
            }
            if (!inside) {
                ++dropped;
                continue;
            }
            for (size_t j = t; j < t + 3; ++j)
                number(triangles[j]);
        }
        for (uint32_t& corner : geometry->m_polygonIndices) {
            const uint32_t vidx = corner;
            ORV_ASSERT(kModule, vidx < vertexCount);
            if (!(vidx < vertexCount)) {
                // Names no instance: the corner takes a vertex of its own on point 0.
                corner = static_cast<uint32_t>(localToInstance.size());
                localToInstance.push_back(kNoIndex);
                continue;
            }
            ORV_ASSERT(kModule, indexRemapTable[vidx] != 0xffffffff);
            corner = number(vidx);
        }
        geometry->m_vertexMap.assign(localToInstance.size(), 0u);
        for (size_t local = 0; local < localToInstance.size(); ++local) {
            if (localToInstance[local] == kNoIndex)
                continue;
            const ImportPoint* pInstanceList = pools->m_vertexInstanceBuffer.GetItem(localToInstance[local])->m_point;
            ORV_ASSERT(kModule, pInstanceList);
            if (pInstanceList && pInstanceList >= points && pInstanceList < points + pointCount)
                geometry->m_vertexMap[local] = static_cast<uint32_t>(pInstanceList - points);
        }
        geometry->m_numVertices = static_cast<uint32_t>(localToInstance.size());
        geometry->m_vertexBaseIndex = baseVertex;
        baseVertex += geometry->m_numVertices;
        geometry->m_numTriangles -= std::min(geometry->m_numTriangles, dropped);
        geometry->m_triangleIndices.clear();
        geometry->m_triangleIndices.shrink_to_fit();
    }
}

} // namespace Orvane::OrvaneResource
