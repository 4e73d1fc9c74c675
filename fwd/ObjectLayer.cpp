#include "fwd/ObjectLayer.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/MeshGeometry.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "resource/EdgeExtraction.h"
#include "resource/Mesh.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

static_assert(sizeof(ObjectLayer::CountRecord) == 16, "a count record is four words");
static_assert(sizeof(ObjectLayer::Float4) == 16, "four floats");
static_assert(sizeof(ObjectLayer::Float2) == 8, "two floats");
static_assert(sizeof(ObjectLayer::UInt2) == 8, "two words");
static_assert(sizeof(ObjectLayer::BoneIndices) == 8, "four 16-bit bone indices");
static_assert(sizeof(ObjectLayer::WingedEdge) == 16, "a winged edge is four words");

namespace {

constexpr const char* kModule = "ObjectLayer";
// Vertex UV search: a vertex still below the limit has not met a corner yet.
constexpr float kUnsetUV = -1000000.0f;
constexpr float kUnsetLimit = -100000.0f;

using OrvaneResource::PolygonContainer;

template <typename T>
uint32_t Count(const std::vector<T>& items)
{
    return static_cast<uint32_t>(items.size());
}

uint32_t PackWeights(const float weights[4])
{
    uint32_t packed = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        const float scaled = std::clamp(weights[k] * 255.0f, 0.0f, 255.0f);
        packed |= static_cast<uint32_t>(scaled) << (8 * k);
    }
    return packed;
}

// The polygon's corners in a container of valid polygons only.
void CopyPolygon(const PolygonContainer& from, uint32_t polygon, PolygonContainer& to)
{
    const PolygonContainer::Polygon& record = from.GetPolygon(polygon);
    const uint32_t n = record.m_numVertices;
    const uint32_t index = to.AddPolygon(n, record.m_material);
    if (n == 0)
        return;
    std::copy_n(from.GetIndices(polygon), n, to.GetIndices(index));
    for (uint32_t set = 0; set < PolygonContainer::kMaxUVSets; ++set)
        if (from.HasUVSet(set))
            std::copy_n(from.GetUVs(polygon, set), n * 2, to.GetUVs(index, set));
    std::copy_n(from.GetNormals(polygon), n * 3, to.GetNormals(index));
    std::copy_n(from.GetTangents(polygon), n * 4, to.GetTangents(index));
}

} // namespace

ObjectLayer::RemovalHook ObjectLayer::s_meshEmissionCacheRemoval = nullptr;
ObjectLayer::RemovalHook ObjectLayer::s_distanceVolumeCacheRemoval = nullptr;

void ObjectLayer::SetMeshEmissionCacheRemoval(RemovalHook hook) { s_meshEmissionCacheRemoval = hook; }

void ObjectLayer::SetDistanceVolumeCacheRemoval(RemovalHook hook) { s_distanceVolumeCacheRemoval = hook; }

ObjectLayer::ObjectLayer() = default;

ObjectLayer::~ObjectLayer()
{
    if (s_meshEmissionCacheRemoval)
        s_meshEmissionCacheRemoval(this);
    if (s_distanceVolumeCacheRemoval)
        s_distanceVolumeCacheRemoval(this);
    for (uint32_t buffer = 0; buffer < kBufferCount; ++buffer)
        ReleaseBuffer(static_cast<Buffer>(buffer));
    if (m_dispatchArguments)
        m_dispatchArguments->Release();
    if (m_dispatchGenerator)
        m_dispatchGenerator->Release();
    for (BaseGeometry** geometry : {&m_edgeLineGeometry, &m_deformLineGeometry}) {
        if (*geometry)
            (*geometry)->Release();
        *geometry = nullptr;
    }
}

// --- buffers ------------------------------------------------------------------------------

uint32_t ObjectLayer::VertexCount() const { return std::min(m_numVertices, Count(m_vertices)); }

void ObjectLayer::ReleaseBuffer(Buffer buffer)
{
    if (m_buffers[buffer])
        m_buffers[buffer]->Release();
    m_buffers[buffer] = nullptr;
}

void ObjectLayer::MakeBuffer(Buffer buffer, uint32_t count, uint32_t stride, const void* data)
{
    ReleaseBuffer(buffer);
    if (count == 0)
        return;
    auto* made = new D3D11::StructuredBuffer();
    made->Create(count, stride, false, false, data);
    m_buffers[buffer] = made;
}

// --- finish and first use -----------------------------------------------------------------

void ObjectLayer::Finalise()
{
    ValidateCorners();
    OrvaneResource::ObjectLayer::Finalise();
    BuildLineBuffers();
    EnsureGPUData();
}

void ObjectLayer::EnsureGPUData()
{
    if (m_gpuDataBuilt || !D3D11::RenderDevice::GetD3D11Instance())
        return;
    ValidateCorners();
    uint32_t triangles = 0;
    for (uint32_t p = 0; p < m_polygons.GetPolygonCount(); ++p) {
        const uint32_t n = m_polygons.GetPolygon(p).m_numVertices;
        if (n >= 3)
            triangles += n - 2;
    }
    m_numTriangles = triangles;
    BuildVertexBuffers();
    BuildTopologyData();
    m_gpuDataBuilt = true;
}

void ObjectLayer::ValidateCorners()
{
    if (m_cornersValidated)
        return;
    m_cornersValidated = true;
    const uint32_t vertices = VertexCount();
    // The container and the parts describe the same polygons: the larger count is logged.
    uint32_t dropped = 0;
    uint32_t partsDropped = 0;

    // The polygon container.
    const auto valid = [vertices](const uint32_t* corners, uint32_t n) {
        return std::all_of(corners, corners + n, [vertices](uint32_t v) { return v < vertices; });
    };
    bool containerValid = true;
    for (uint32_t p = 0; p < m_polygons.GetPolygonCount() && containerValid; ++p)
        containerValid = valid(m_polygons.GetIndices(p), m_polygons.GetPolygon(p).m_numVertices);
    if (!containerValid) {
        PolygonContainer kept;
        for (uint32_t set = 0; set < PolygonContainer::kMaxUVSets; ++set)
            if (m_polygons.HasUVSet(set))
                kept.AddUVSet(set);
        for (uint32_t p = 0; p < m_polygons.GetPolygonCount(); ++p) {
            if (valid(m_polygons.GetIndices(p), m_polygons.GetPolygon(p).m_numVertices))
                CopyPolygon(m_polygons, p, kept);
            else
                ++dropped;
        }
        m_polygons = std::move(kept);
    }

    // The parts: part-local corners through the vertex map. A part that loses polygons
    // loses their triangles, and the parts after it move down the triangle list.
    bool partsChanged = false;
    for (OrvaneResource::Mesh* mesh : m_meshes) {
        OrvaneResource::MeshGeometry* geometry = mesh ? mesh->m_meshGeometry : nullptr;
        if (!geometry)
            continue;
        const std::vector<uint32_t>& map = geometry->m_vertexMap;
        const auto corner = [&](uint32_t local) { return local < map.size() && map[local] < vertices; };
        std::vector<uint32_t> sizes, corners, triangleCorners, smoothing;
        uint32_t at = 0;
        uint32_t triangleAt = 0;
        bool changed = false;
        for (uint32_t p = 0; p < geometry->m_polygonSizes.size(); ++p) {
            const uint32_t n = geometry->m_polygonSizes[p];
            const uint32_t fan = n >= 3 ? 3 * (n - 2) : 0;
            const uint32_t* local = geometry->m_polygonIndices.data() + at;
            const bool inside = at + n <= geometry->m_polygonIndices.size() && std::all_of(local, local + n, corner);
            if (inside) {
                sizes.push_back(n);
                corners.insert(corners.end(), geometry->m_polygonIndices.begin() + at,
                               geometry->m_polygonIndices.begin() + at + n);
                if (triangleAt + fan <= geometry->m_triangleIndices.size())
                    triangleCorners.insert(triangleCorners.end(), geometry->m_triangleIndices.begin() + triangleAt,
                                           geometry->m_triangleIndices.begin() + triangleAt + fan);
                if (p < geometry->m_smoothingGroups.size())
                    smoothing.push_back(geometry->m_smoothingGroups[p]);
            } else {
                changed = true;
                ++partsDropped;
            }
            at += n;
            triangleAt += fan;
        }
        if (!changed)
            continue;
        partsChanged = true;
        geometry->m_polygonSizes = std::move(sizes);
        geometry->m_polygonIndices = std::move(corners);
        geometry->m_triangleIndices = std::move(triangleCorners);
        if (!geometry->m_smoothingGroups.empty())
            geometry->m_smoothingGroups = std::move(smoothing);
        geometry->m_numPolygons = Count(geometry->m_polygonSizes);
        geometry->m_numPolygonIndices = Count(geometry->m_polygonIndices);
        geometry->m_numTriangles = Count(geometry->m_triangleIndices) / 3;
    }
    if (partsChanged) {
        uint32_t first = 0;
        for (OrvaneResource::Mesh* mesh : m_meshes)
            if (mesh && mesh->m_meshGeometry) {
                mesh->m_meshGeometry->m_firstTriangle = first;
                first += mesh->m_meshGeometry->m_numTriangles;
            }
    }
    dropped = std::max(dropped, partsDropped);
    if (dropped > 0)
        ORV_WARNING(kModule) << "Object layer \"" << m_name << "\": " << dropped
                             << " polygons name vertices past the vertex count " << vertices << " and are skipped";
}

// --- vertex buffers -----------------------------------------------------------------------

void ObjectLayer::BuildVertexBuffers()
{
    const uint32_t vertices = VertexCount();
    if (vertices == 0)
        return;
    for (Buffer buffer : {kPositionBuffer, kNormalBuffer, kVertexUVBuffer, kVertexColourBuffer, kBoneIndexBuffer,
                          kBoneWeightBuffer, kWeightMapListBuffer, kWeightMapEntryBuffer, kVertexCountBuffer,
                          kEdgeCountBuffer})
        ReleaseBuffer(buffer);

    std::vector<Float4> positions(vertices);
    std::vector<Float4> normals(vertices);
    std::vector<Float2> uvs(vertices, Float2{kUnsetUV, kUnsetUV});
    std::vector<uint32_t> colours(vertices);
    std::vector<BoneIndices> bones(vertices);
    std::vector<uint32_t> weights(vertices);
    for (uint32_t v = 0; v < vertices; ++v) {
        const OrvaneResource::ObjectVertex& vertex = m_vertices[v];
        positions[v] = {vertex.m_position[0], vertex.m_position[1], vertex.m_position[2],
                        std::max(vertex.m_scalar, 0.0f) + 0.005f};
        normals[v] = {vertex.m_normal[0], vertex.m_normal[1], vertex.m_normal[2], vertex.m_scalar};
        colours[v] = vertex.m_colour;
        std::copy_n(vertex.m_boneIndices, 4, bones[v].m_index);
        weights[v] = PackWeights(vertex.m_boneWeights);
    }
    // Each vertex takes UV set 0 of the first corner that uses it, in polygon order.
    if (m_polygons.HasUVSet(0))
        for (uint32_t p = 0; p < m_polygons.GetPolygonCount(); ++p) {
            const uint32_t* corners = m_polygons.GetIndices(p);
            const float* cornerUVs = m_polygons.GetUVs(p, 0);
            for (uint32_t k = 0; k < m_polygons.GetPolygon(p).m_numVertices; ++k)
                if (uvs[corners[k]].m_u < kUnsetLimit)
                    uvs[corners[k]] = {cornerUVs[k * 2], cornerUVs[k * 2 + 1]};
        }
    for (Float2& uv : uvs)
        if (uv.m_u < kUnsetLimit)
            uv = {0.0f, 0.0f};
    MakeBuffer(kPositionBuffer, vertices, sizeof(Float4), positions.data());
    MakeBuffer(kNormalBuffer, vertices, sizeof(Float4), normals.data());
    MakeBuffer(kVertexUVBuffer, vertices, sizeof(Float2), uvs.data());
    MakeBuffer(kVertexColourBuffer, vertices, sizeof(uint32_t), colours.data());
    MakeBuffer(kBoneIndexBuffer, vertices, sizeof(BoneIndices), bones.data());
    MakeBuffer(kBoneWeightBuffer, vertices, sizeof(uint32_t), weights.data());
    if (!m_weightMapNames.empty() && !m_weightMapLists.empty()) {
        MakeBuffer(kWeightMapListBuffer, Count(m_weightMapLists), sizeof(OrvaneResource::WeightMapList),
                   m_weightMapLists.data());
        MakeBuffer(kWeightMapEntryBuffer, Count(m_weightMapEntries), sizeof(OrvaneResource::WeightMapEntry),
                   m_weightMapEntries.data());
    }
    const CountRecord vertexCount{vertices, {0, 0, 0}};
    MakeBuffer(kVertexCountBuffer, 1, sizeof(CountRecord), &vertexCount);

    // Triangle corners: the fan of every polygon of three or more corners, in polygon order.
    const uint32_t polygons = m_polygons.GetPolygonCount();
    if (polygons == 0)
        return;
    uint32_t triangleCorners = 0;
    for (uint32_t p = 0; p < polygons; ++p) {
        const uint32_t n = m_polygons.GetPolygon(p).m_numVertices;
        if (n >= 3)
            triangleCorners += 3 * n - 6;
    }
    if (triangleCorners > 0) {
        std::vector<uint32_t> indices;
        std::vector<Float2> cornerUVs[kUVSets];
        std::vector<Float4> cornerNormals;
        std::vector<Float4> cornerTangents;
        indices.reserve(triangleCorners);
        cornerNormals.reserve(triangleCorners);
        cornerTangents.reserve(triangleCorners);
        for (uint32_t p = 0; p < polygons; ++p) {
            const uint32_t n = m_polygons.GetPolygon(p).m_numVertices;
            const uint32_t* corners = m_polygons.GetIndices(p);
            const float* normal = n > 0 ? m_polygons.GetNormals(p) : nullptr;
            const float* tangent = n > 0 ? m_polygons.GetTangents(p) : nullptr;
            for (uint32_t k = 2; k < n; ++k)
                for (const uint32_t c : {0u, k - 1, k}) {
                    indices.push_back(corners[c]);
                    for (uint32_t set = 0; set < kUVSets; ++set)
                        if (const float* uv = m_polygons.GetUVs(p, set))
                            cornerUVs[set].push_back({uv[c * 2], uv[c * 2 + 1]});
                    cornerNormals.push_back({normal[c * 3], normal[c * 3 + 1], normal[c * 3 + 2], 0.0f});
                    cornerTangents.push_back(
                        {tangent[c * 4], tangent[c * 4 + 1], tangent[c * 4 + 2], tangent[c * 4 + 3]});
                }
        }
        MakeBuffer(kTriangleIndexBuffer, triangleCorners, sizeof(uint32_t), indices.data());
        for (uint32_t set = 0; set < kUVSets; ++set)
            if (m_polygons.HasUVSet(set))
                MakeBuffer(static_cast<Buffer>(kCornerUVBuffer0 + set), triangleCorners, sizeof(Float2),
                           cornerUVs[set].data());
        MakeBuffer(kCornerNormalBuffer, triangleCorners, sizeof(Float4), cornerNormals.data());
        MakeBuffer(kCornerTangentBuffer, triangleCorners, sizeof(Float4), cornerTangents.data());
    }
    const uint32_t corners = m_polygons.GetCornerCount();
    for (uint32_t set = 0; set < kUVSets; ++set)
        if (m_polygons.HasUVSet(set))
            MakeBuffer(static_cast<Buffer>(kPolygonUVBuffer0 + set), corners, sizeof(Float2),
                       m_polygons.GetAllUVs(set).data());
    if (!m_buffers[kTriangleCountBuffer]) {
        const CountRecord triangleCount{triangleCorners / 3, {0, 0, 0}};
        MakeBuffer(kTriangleCountBuffer, 1, sizeof(CountRecord), &triangleCount);
        m_numTriangles = triangleCorners / 3;
    }
}

// --- polylines ----------------------------------------------------------------------------

void ObjectLayer::BuildLineBuffers()
{
    if (m_polylineSets.empty())
        return;
    ReleaseBuffer(kPolylineBuffer);
    ReleaseBuffer(kPolylinePointBuffer);
    // Every polyline of every set is kept, however many there are.
    std::vector<UInt2> lines;
    std::vector<Float4> points;
    for (const OrvaneResource::PolylineSet& set : m_polylineSets)
        for (const OrvaneResource::Polyline& line : set.m_polylines) {
            const uint32_t count = line.GetPointCount();
            lines.push_back({Count(points), count});
            for (uint32_t i = 0; i < count; ++i)
                points.push_back({line.m_points[i * 3], line.m_points[i * 3 + 1], line.m_points[i * 3 + 2],
                                  static_cast<float>(i)});
        }
    MakeBuffer(kPolylineBuffer, Count(lines), sizeof(UInt2), lines.data());
    MakeBuffer(kPolylinePointBuffer, Count(points), sizeof(Float4), points.data());
}

// --- topology -----------------------------------------------------------------------------

bool ObjectLayer::ComputeTopology(Topology& t)
{
    ValidateCorners();
    t = Topology();
    const uint32_t vertices = VertexCount();
    if (vertices == 0 || m_meshes.empty())
        return false;
    uint64_t polygonTotal = 0, cornerTotal = 0, vertexTotal = 0;
    for (const OrvaneResource::Mesh* mesh : m_meshes)
        if (const OrvaneResource::MeshGeometry* geometry = mesh ? mesh->m_meshGeometry : nullptr) {
            polygonTotal += geometry->m_polygonSizes.size();
            cornerTotal += geometry->m_polygonIndices.size();
            vertexTotal += geometry->m_vertexMap.size();
        }
    if (polygonTotal == 0 || cornerTotal == 0 || vertexTotal == 0)
        return false;

    // Polygons part by part, corners mapped to layer vertices.
    std::vector<uint32_t> sizes;
    sizes.reserve(polygonTotal);
    t.m_polygons.reserve(polygonTotal);
    t.m_polygonMaterials.reserve(polygonTotal);
    t.m_polygonSmoothing.reserve(polygonTotal);
    t.m_polygonCorners.reserve(cornerTotal);
    for (uint32_t part = 0; part < m_meshes.size(); ++part) {
        OrvaneResource::MeshGeometry* geometry = m_meshes[part] ? m_meshes[part]->m_meshGeometry : nullptr;
        if (!geometry)
            continue;
        geometry->m_firstPolygon = Count(sizes);
        uint32_t at = 0;
        for (uint32_t p = 0; p < geometry->m_polygonSizes.size(); ++p) {
            const uint32_t n = geometry->m_polygonSizes[p];
            t.m_polygons.push_back({Count(t.m_polygonCorners), n});
            sizes.push_back(n);
            t.m_polygonMaterials.push_back(part);
            t.m_polygonSmoothing.push_back(p < geometry->m_smoothingGroups.size() ? geometry->m_smoothingGroups[p] : 0);
            for (uint32_t k = 0; k < n; ++k)
                t.m_polygonCorners.push_back(geometry->m_vertexMap[geometry->m_polygonIndices[at + k]]);
            at += n;
        }
    }
    const uint32_t polygons = Count(sizes);
    const uint32_t corners = Count(t.m_polygonCorners);

    // Edges, their vertex pairs, the corners' edges and the edge-line indices. Polygons
    // without triangles give their edges no place in the triangle list: such an edge's line
    // is drawn degenerate from place 0.
    OrvaneResource::MeshEdgeData edgeData;
    if (!OrvaneResource::ExtractEdges(t.m_polygonCorners.data(), sizes.data(), polygons, vertices, edgeData))
        return false;
    const uint32_t edges = Count(edgeData.m_edges);
    const uint32_t numPolygonIndices = corners;
    ORV_ASSERT(kModule, edgeData.m_numPolygonEdgeIndices == numPolygonIndices);
    t.m_polygonEdges = edgeData.m_polygonEdgeIndices;
    t.m_edgeVertices.resize(edges);
    t.m_edgeLineIndices.resize(static_cast<size_t>(edges) * 2);
    for (uint32_t e = 0; e < edges; ++e) {
        const OrvaneResource::MeshEdge& edge = edgeData.m_edges[e];
        t.m_edgeVertices[e] = {edge.m_a, edge.m_b};
        const bool placed = edge.m_cornerPosition0 != kNone && edge.m_cornerPosition1 != kNone;
        t.m_edgeLineIndices[e * 2] = placed ? edge.m_cornerPosition0 : 0;
        t.m_edgeLineIndices[e * 2 + 1] = placed ? edge.m_cornerPosition1 : 0;
    }

    // Winged edges: per side, the vertex after the edge in that polygon.
    t.m_wingedEdges.resize(edges);
    for (uint32_t e = 0; e < edges; ++e) {
        const OrvaneResource::MeshEdge& edge = edgeData.m_edges[e];
        uint32_t wings[2] = {kNone, kNone};
        const uint32_t sides[2] = {edge.m_polygon0, edge.m_polygon1};
        for (uint32_t s = 0; s < 2; ++s) {
            if (sides[s] == kNone)
                continue;
            const UInt2 polygon = t.m_polygons[sides[s]];
            const uint32_t* ring = t.m_polygonCorners.data() + polygon.m_first;
            const uint32_t n = polygon.m_second;
            bool found = false;
            for (uint32_t k = 0; k < n && !found; ++k) {
                if (ring[k] != edge.m_a)
                    continue;
                found = true;
                if (ring[(k + 1) % n] == edge.m_b)
                    wings[s] = ring[(k + 2) % n];
                else
                    wings[s] = ring[(k + 1) % n] | kReversedWing;
            }
            ORV_ASSERT(kModule, found);
        }
        t.m_wingedEdges[e] = {edge.m_a, edge.m_b, wings[0], wings[1]};
    }

    // Edge neighbours: per vertex the other vertex of each incident edge, in edge order.
    t.m_vertexEdges.assign(vertices, UInt2{0, 0});
    for (const OrvaneResource::MeshEdge& edge : edgeData.m_edges) {
        ++t.m_vertexEdges[edge.m_a].m_second;
        ++t.m_vertexEdges[edge.m_b].m_second;
    }
    uint32_t offset = 0;
    for (UInt2& list : t.m_vertexEdges) {
        list.m_first = offset;
        offset += list.m_second;
    }
    t.m_edgeNeighbours.resize(offset);
    {
        std::vector<uint32_t> fill(vertices);
        for (uint32_t v = 0; v < vertices; ++v)
            fill[v] = t.m_vertexEdges[v].m_first;
        for (const OrvaneResource::MeshEdge& edge : edgeData.m_edges) {
            t.m_edgeNeighbours[fill[edge.m_a]++] = edge.m_b;
            t.m_edgeNeighbours[fill[edge.m_b]++] = edge.m_a;
        }
    }

    // Chunks: the vertices connected through edges, numbered in order of their lowest vertex.
    t.m_vertexChunks.assign(vertices, kNone);
    std::vector<uint32_t> queue;
    queue.reserve(vertices);
    uint32_t chunkIndex = 0;
    for (uint32_t start = 0; start < vertices; ++start) {
        if (t.m_vertexChunks[start] != kNone)
            continue;
        double sum[3] = {0.0, 0.0, 0.0};
        queue.assign(1, start);
        t.m_vertexChunks[start] = chunkIndex;
        for (size_t head = 0; head < queue.size(); ++head) {
            const uint32_t v = queue[head];
            for (int axis = 0; axis < 3; ++axis)
                sum[axis] += m_vertices[v].m_position[axis];
            const UInt2 list = t.m_vertexEdges[v];
            for (uint32_t i = list.m_first; i < list.m_first + list.m_second; ++i) {
                const uint32_t next = t.m_edgeNeighbours[i];
                if (next != v && t.m_vertexChunks[next] == kNone) {
                    t.m_vertexChunks[next] = chunkIndex;
                    queue.push_back(next);
                }
            }
        }
        const double members = static_cast<double>(queue.size());
        t.m_chunkCentres.push_back({static_cast<float>(sum[0] / members), static_cast<float>(sum[1] / members),
                                    static_cast<float>(sum[2] / members), 1.0f});
        ++chunkIndex;
    }
    const std::vector<Float4>& chunkPositions = t.m_chunkCentres;
    ORV_ASSERT(kModule, chunkPositions.size() == chunkIndex);

    // Vertex neighbours: room for (size - 1) entries per polygon corner of the vertex, filled
    // with the distinct other vertices of its polygons in polygon order.
    t.m_vertexNeighbours.assign(vertices, UInt2{0, 0});
    {
        std::vector<uint32_t> room(vertices, 0);
        for (uint32_t p = 0; p < polygons; ++p)
            for (uint32_t k = 0; k < sizes[p]; ++k)
                room[t.m_polygonCorners[t.m_polygons[p].m_first + k]] += sizes[p] - 1;
        uint32_t next = 0;
        for (uint32_t v = 0; v < vertices; ++v) {
            t.m_vertexNeighbours[v].m_first = next;
            next += room[v];
        }
        t.m_neighbourEntries.assign(next, 0);
        for (uint32_t p = 0; p < polygons; ++p) {
            const uint32_t* ring = t.m_polygonCorners.data() + t.m_polygons[p].m_first;
            for (uint32_t k = 0; k < sizes[p]; ++k) {
                UInt2& list = t.m_vertexNeighbours[ring[k]];
                uint32_t* entries = t.m_neighbourEntries.data() + list.m_first;
                for (uint32_t j = 0; j < sizes[p]; ++j) {
                    const uint32_t other = ring[j];
                    if (other == ring[k] || std::find(entries, entries + list.m_second, other) != entries + list.m_second)
                        continue;
                    entries[list.m_second++] = other;
                }
            }
        }
    }

    t.m_subpatchWeights.resize(vertices);
    for (uint32_t v = 0; v < vertices; ++v)
        t.m_subpatchWeights[v] = m_vertices[v].m_subpatchWeight;
    return true;
}

void ObjectLayer::BuildTopologyData()
{
    Topology t;
    if (!ComputeTopology(t))
        return;
    const uint32_t polygons = Count(t.m_polygons);
    const uint32_t edges = Count(t.m_edgeVertices);
    MakeBuffer(kPolygonBuffer, polygons, sizeof(UInt2), t.m_polygons.data());
    MakeBuffer(kPolygonCornerBuffer, Count(t.m_polygonCorners), sizeof(uint32_t), t.m_polygonCorners.data());
    const CountRecord polygonCount{polygons, {0, 0, 0}};
    MakeBuffer(kPolygonCountBuffer, 1, sizeof(CountRecord), &polygonCount);
    MakeBuffer(kPolygonMaterialBuffer, polygons, sizeof(uint32_t), t.m_polygonMaterials.data());
    MakeBuffer(kPolygonSmoothingBuffer, polygons, sizeof(uint32_t), t.m_polygonSmoothing.data());
    MakeBuffer(kEdgeVertexBuffer, edges, sizeof(UInt2), t.m_edgeVertices.data());
    MakeBuffer(kWingedEdgeBuffer, edges, sizeof(WingedEdge), t.m_wingedEdges.data());
    MakeBuffer(kPolygonEdgeBuffer, Count(t.m_polygonEdges), sizeof(uint32_t), t.m_polygonEdges.data());
    const CountRecord edgeCount{edges, {0, 0, 0}};
    MakeBuffer(kEdgeCountBuffer, 1, sizeof(CountRecord), &edgeCount);
    m_numEdges = edges;

    if (m_edgeLineGeometry)
        m_edgeLineGeometry->Release();
    m_edgeLineGeometry = new BaseGeometry();
    if (edges > 0) {
        auto* indices = new D3D11::IndexBuffer();
        if (indices->Create(edges * 2 * sizeof(uint32_t), false, t.m_edgeLineIndices.data(), false))
            m_edgeLineGeometry->SetIndexBuffer(indices, true);
        indices->Release();
    }
    m_edgeLineGeometry->m_topology = BaseGeometry::kTopologyLineList;
    m_edgeLineGeometry->m_vertexCount = VertexCount();
    m_edgeLineGeometry->m_primitiveCount = edges;
    std::copy_n(m_boundsMin, 3, m_edgeLineGeometry->m_boundsMin);
    std::copy_n(m_boundsMax, 3, m_edgeLineGeometry->m_boundsMax);

    MakeBuffer(kVertexEdgeBuffer, Count(t.m_vertexEdges), sizeof(UInt2), t.m_vertexEdges.data());
    MakeBuffer(kEdgeNeighbourBuffer, Count(t.m_edgeNeighbours), sizeof(uint32_t), t.m_edgeNeighbours.data());
    MakeBuffer(kVertexChunkBuffer, Count(t.m_vertexChunks), sizeof(uint32_t), t.m_vertexChunks.data());
    MakeBuffer(kChunkCentreBuffer, Count(t.m_chunkCentres), sizeof(Float4), t.m_chunkCentres.data());
    m_numChunks = Count(t.m_chunkCentres);
    MakeBuffer(kVertexNeighbourBuffer, Count(t.m_vertexNeighbours), sizeof(UInt2), t.m_vertexNeighbours.data());
    MakeBuffer(kNeighbourEntryBuffer, Count(t.m_neighbourEntries), sizeof(uint32_t), t.m_neighbourEntries.data());
    MakeBuffer(kSubpatchWeightBuffer, Count(t.m_subpatchWeights), sizeof(uint32_t), t.m_subpatchWeights.data());
}

// --- drawing ------------------------------------------------------------------------------

int32_t ObjectLayer::GetMaterialGroupMaterial(uint32_t group, const OrvaneResource::Object& object) const
{
    const OrvaneResource::Material* material = group < m_meshes.size() ? m_meshes[group]->m_material : nullptr;
    const OrvaneResource::MaterialList& surfaces = object.GetSurfaces();
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (&surfaces[i] == material)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace Orvane::Fwd
