#include "fwd/ObjectLayer.h"

#include "Core/Math/Matrix.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::Fwd {

namespace ObjectLayerBuild {

D3D11::StructuredBuffer* MakeBuffer(uint32_t count, uint32_t stride, const void* data)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, stride, false, false, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void ReleaseBuffer(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

} // namespace ObjectLayerBuild

ObjectLayer::~ObjectLayer() { ReleaseGPUData(); }

void ObjectLayer::ReleaseGPUData()
{
    ObjectLayerBuild::ReleaseBuffer(m_positions);
    ObjectLayerBuild::ReleaseBuffer(m_normals);
    for (uint32_t set = 0; set < kUVSets; ++set) {
        ObjectLayerBuild::ReleaseBuffer(m_uvSets[set]);
        ObjectLayerBuild::ReleaseBuffer(m_polygonUVs[set]);
    }
    ObjectLayerBuild::ReleaseBuffer(m_indices);
    for (D3D11::StructuredBuffer** buffer :
         {&m_polygonOffsetCounts, &m_polygonIndices, &m_polygonMaterials, &m_wingedEdges, &m_vertexCountBuffer,
          &m_polygonCountBuffer, &m_triangleCountBuffer, &m_edgeCountBuffer, &m_chunkIndices, &m_chunkPositions,
          &m_neighbourOffsetCounts, &m_neighbourIndices})
        ObjectLayerBuild::ReleaseBuffer(*buffer);
    if (m_geometry)
        m_geometry->Release();
    m_geometry = nullptr;
    m_ranges.clear();
    m_triangleCount = 0;
    m_edgeCount = 0;
    m_chunkCount = 0;
}

bool ObjectLayer::EnsureGPUData()
{
    if (m_geometry)
        return true;
    const uint32_t pointCount = GetPointCount();
    if (pointCount == 0)
        return false;

    // Triangle corners grouped by surface, in surface order; polygons without a surface last.
    int32_t lastSurface = -1;
    for (const OrvaneResource::ObjectPolygon& polygon : m_polygons)
        lastSurface = std::max(lastSurface, polygon.m_surface);
    std::vector<uint32_t> indices;
    std::vector<float> normals;
    std::vector<SurfaceRange> ranges;
    for (int32_t surface = 0; surface <= lastSurface + 1; ++surface) {
        const int32_t wanted = surface <= lastSurface ? surface : -1;
        SurfaceRange range;
        range.m_surface = wanted;
        range.m_firstCorner = static_cast<uint32_t>(indices.size());
        for (const OrvaneResource::ObjectPolygon& polygon : m_polygons) {
            const int32_t own = polygon.m_surface >= 0 ? polygon.m_surface : -1;
            if (own != wanted || polygon.m_cornerCount < 3)
                continue;
            const uint32_t* corners = &m_corners[polygon.m_firstCorner];
            for (uint32_t k = 2; k < polygon.m_cornerCount; ++k) {
                const uint32_t triangle[3] = {corners[0], corners[k - 1], corners[k]};
                const float* a = &m_points[triangle[0] * 3];
                const float* b = &m_points[triangle[1] * 3];
                const float* c = &m_points[triangle[2] * 3];
                const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
                const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (float& v : n)
                    v = length > 0.0f ? v / length : 0.0f;
                for (const uint32_t point : triangle) {
                    indices.push_back(point);
                    normals.insert(normals.end(), {n[0], n[1], n[2], 0.0f});
                }
            }
        }
        range.m_cornerCount = static_cast<uint32_t>(indices.size()) - range.m_firstCorner;
        if (range.m_cornerCount > 0)
            ranges.push_back(range);
    }
    if (indices.empty())
        return false;

    std::vector<float> positions(static_cast<size_t>(pointCount) * 4, 1.0f);
    for (uint32_t p = 0; p < pointCount; ++p)
        for (int axis = 0; axis < 3; ++axis)
            positions[p * 4 + axis] = m_points[p * 3 + axis];
    const std::vector<float> uvs(static_cast<size_t>(pointCount) * 2, 0.0f);
    const uint32_t corners = static_cast<uint32_t>(indices.size());
    m_positions = ObjectLayerBuild::MakeBuffer(pointCount, 16, positions.data());
    m_normals = ObjectLayerBuild::MakeBuffer(corners, 16, normals.data());
    m_indices = ObjectLayerBuild::MakeBuffer(corners, 4, indices.data());
    bool made = m_positions && m_normals && m_indices;
    // The model reader keeps no texture coordinates yet: every UV set reads 0.
    const std::vector<float> polygonUVs(std::max<size_t>(m_corners.size(), 1) * 2, 0.0f);
    for (uint32_t set = 0; set < kUVSets && made; ++set) {
        m_uvSets[set] = ObjectLayerBuild::MakeBuffer(pointCount, 8, uvs.data());
        m_polygonUVs[set] =
            ObjectLayerBuild::MakeBuffer(static_cast<uint32_t>(polygonUVs.size() / 2), 8, polygonUVs.data());
        made = m_uvSets[set] && m_polygonUVs[set];
    }
    m_ranges = std::move(ranges);
    m_triangleCount = corners / 3;
    if (!made || !MakeTopologyBuffers()) {
        ReleaseGPUData();
        return false;
    }
    m_geometry = new BaseGeometry();
    for (int axis = 0; axis < 3; ++axis) {
        m_geometry->m_boundsMin[axis] = m_boundsMin[axis];
        m_geometry->m_boundsMax[axis] = m_boundsMax[axis];
    }
    return true;
}

bool ObjectLayer::MakeTopologyBuffers()
{
    const uint32_t pointCount = GetPointCount();
    const uint32_t polygonCount = static_cast<uint32_t>(m_polygons.size());
    constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Polygons: offset and count into the point list, and the material group of each.
    std::vector<uint32_t> groupOfSurface;
    for (uint32_t group = 0; group < m_ranges.size(); ++group) {
        const size_t slot = static_cast<size_t>(m_ranges[group].m_surface + 1); // -1 at slot 0
        if (groupOfSurface.size() <= slot)
            groupOfSurface.resize(slot + 1, 0);
        groupOfSurface[slot] = group;
    }
    std::vector<uint32_t> offsetCounts;
    std::vector<uint32_t> materials;
    offsetCounts.reserve(static_cast<size_t>(polygonCount) * 2);
    materials.reserve(polygonCount);
    for (const OrvaneResource::ObjectPolygon& polygon : m_polygons) {
        offsetCounts.push_back(polygon.m_firstCorner);
        offsetCounts.push_back(polygon.m_cornerCount);
        const size_t slot = static_cast<size_t>(std::max(polygon.m_surface, -1) + 1);
        materials.push_back(slot < groupOfSurface.size() ? groupOfSurface[slot] : 0);
    }

    // Edges: every pair of neighbouring polygon points once, with the polygons beside it.
    std::vector<uint32_t> edges; // four words an edge
    std::vector<std::vector<uint32_t>> neighbours(pointCount);
    std::vector<std::vector<uint32_t>> edgesOfPoint(pointCount);
    for (uint32_t p = 0; p < polygonCount; ++p) {
        const OrvaneResource::ObjectPolygon& polygon = m_polygons[p];
        if (polygon.m_cornerCount < 2)
            continue;
        for (uint32_t k = 0; k < polygon.m_cornerCount; ++k) {
            if (polygon.m_cornerCount == 2 && k == 1)
                break; // a line has one edge
            uint32_t a = m_corners[polygon.m_firstCorner + k];
            uint32_t b = m_corners[polygon.m_firstCorner + (k + 1) % polygon.m_cornerCount];
            if (a == b || a >= pointCount || b >= pointCount)
                continue;
            if (b < a)
                std::swap(a, b);
            uint32_t found = kNone;
            for (const uint32_t e : edgesOfPoint[a])
                if (edges[e * 4 + 1] == b)
                    found = e;
            if (found == kNone) {
                found = static_cast<uint32_t>(edges.size() / 4);
                edges.insert(edges.end(), {a, b, p, kNone});
                edgesOfPoint[a].push_back(found);
                neighbours[a].push_back(b);
                neighbours[b].push_back(a);
            } else if (edges[found * 4 + 3] == kNone && edges[found * 4 + 2] != p) {
                edges[found * 4 + 3] = p;
            }
        }
    }
    m_edgeCount = static_cast<uint32_t>(edges.size() / 4);

    std::vector<uint32_t> neighbourOffsetCounts;
    std::vector<uint32_t> neighbourIndices;
    neighbourOffsetCounts.reserve(static_cast<size_t>(pointCount) * 2);
    for (const std::vector<uint32_t>& list : neighbours) {
        neighbourOffsetCounts.push_back(static_cast<uint32_t>(neighbourIndices.size()));
        neighbourOffsetCounts.push_back(static_cast<uint32_t>(list.size()));
        neighbourIndices.insert(neighbourIndices.end(), list.begin(), list.end());
    }

    // Chunks: the points connected through edges, numbered by their first point.
    std::vector<uint32_t> chunkIndex(pointCount, kNone);
    std::vector<float> chunkPositions;
    std::vector<uint32_t> pending;
    for (uint32_t start = 0; start < pointCount; ++start) {
        if (chunkIndex[start] != kNone)
            continue;
        const uint32_t chunk = static_cast<uint32_t>(chunkPositions.size() / 4);
        double sum[3] = {0.0, 0.0, 0.0};
        uint32_t members = 0;
        chunkIndex[start] = chunk;
        pending.assign(1, start);
        while (!pending.empty()) {
            const uint32_t point = pending.back();
            pending.pop_back();
            ++members;
            for (int axis = 0; axis < 3; ++axis)
                sum[axis] += m_points[point * 3 + axis];
            for (const uint32_t next : neighbours[point])
                if (chunkIndex[next] == kNone) {
                    chunkIndex[next] = chunk;
                    pending.push_back(next);
                }
        }
        for (int axis = 0; axis < 3; ++axis)
            chunkPositions.push_back(static_cast<float>(sum[axis] / members));
        chunkPositions.push_back(1.0f);
    }
    m_chunkCount = static_cast<uint32_t>(chunkPositions.size() / 4);

    // A list without elements has no buffer (its slot stays empty).
    const auto make = [](D3D11::StructuredBuffer*& buffer, const std::vector<uint32_t>& words, uint32_t stride) {
        const uint32_t perElement = stride / 4;
        if (words.empty())
            return true;
        buffer = ObjectLayerBuild::MakeBuffer(static_cast<uint32_t>(words.size() / perElement), stride, words.data());
        return buffer != nullptr;
    };
    const auto count = [&make](D3D11::StructuredBuffer*& buffer, uint32_t value) {
        return make(buffer, {value, 0, 0, 0}, 4);
    };
    std::vector<uint32_t> chunkWords(chunkPositions.size());
    std::memcpy(chunkWords.data(), chunkPositions.data(), chunkPositions.size() * sizeof(float));
    return make(m_polygonOffsetCounts, offsetCounts, 8) &&
           make(m_polygonIndices, m_corners, 4) && make(m_polygonMaterials, materials, 4) &&
           make(m_wingedEdges, edges, 16) && count(m_vertexCountBuffer, pointCount) &&
           count(m_polygonCountBuffer, polygonCount) && count(m_triangleCountBuffer, m_triangleCount) &&
           count(m_edgeCountBuffer, m_edgeCount) && make(m_chunkIndices, chunkIndex, 4) &&
           make(m_chunkPositions, chunkWords, 16) &&
           make(m_neighbourOffsetCounts, neighbourOffsetCounts, 8) &&
           make(m_neighbourIndices, neighbourIndices, 4);
}

void ObjectLayer::RenderWithEffect(RenderContext& context, const Core::Matrix4& world, BaseShader& effect,
                                   OrvaneResource::Object& object)
{
    context.m_world = world;
    context.UpdateWorldMatrices();
    if (!EnsureGPUData())
        return;

    const OrvaneResource::MaterialDescription savedMaterial = context.m_material;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    ObjectDeformContext savedDeform;
    ObjectDeformContext::Assign(savedDeform, deform);
    deform.m_objectPositionBuffer = m_positions;
    deform.m_indexedNormalBuffer = m_normals;
    deform.m_indexedUVBuffers[0] = m_uvSets[0];
    deform.m_indexBuffer = m_indices;
    deform.m_hasVertexNormals = 0;
    deform.m_hasVertexUVs = 1;

    std::vector<OrvaneResource::ObjectSurface>& surfaces = object.GetSurfaces();
    for (const SurfaceRange& range : m_ranges) {
        if (range.m_surface >= 0 && static_cast<size_t>(range.m_surface) < surfaces.size())
            context.m_material = surfaces[range.m_surface].m_material;
        else
            context.m_material = savedMaterial;
        if (context.m_renderManager)
            if (D3D11::ShaderParam* param = effect.GetParameterByName("ForwardRenderLightBuffer"))
                param->SetConstantBuffer(context.m_renderManager->GetForwardLightBuffer());
        effect.SetBySemantic("VERTEXINDEX0", range.m_firstCorner);
        m_geometry->m_vertexCount = range.m_cornerCount;
        m_geometry->m_primitiveCount = range.m_cornerCount / 3;
        m_geometry->Draw(context, effect);
    }

    context.m_material = savedMaterial;
    ObjectDeformContext::Assign(deform, savedDeform);
}

} // namespace Orvane::Fwd
