#include "resource/ObjectLayer.h"

#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/PointLevelAnimation.h"

#include <algorithm>
#include <cfloat>

namespace Orvane::OrvaneResource {

// --- polygon container --------------------------------------------------------------------

uint32_t PolygonContainer::AddPolygon(uint32_t numVertices, int32_t material)
{
    Polygon polygon;
    polygon.m_numVertices = numVertices;
    polygon.m_material = material;
    polygon.m_firstCorner = GetCornerCount();
    m_polygons.push_back(polygon);
    m_indices.resize(m_indices.size() + numVertices, 0);
    for (uint32_t set = 0; set < kMaxUVSets; ++set)
        if (m_hasUVSet[set])
            m_uvs[set].resize(m_uvs[set].size() + static_cast<size_t>(numVertices) * 2, 0.0f);
    m_normals.resize(m_normals.size() + static_cast<size_t>(numVertices) * 3, 0.0f);
    m_tangents.resize(m_tangents.size() + static_cast<size_t>(numVertices) * 4, 0.0f);
    return GetPolygonCount() - 1;
}

void PolygonContainer::AddUVSet(uint32_t set)
{
    if (set >= kMaxUVSets || m_hasUVSet[set])
        return;
    m_hasUVSet[set] = true;
    m_uvs[set].assign(static_cast<size_t>(GetCornerCount()) * 2, 0.0f);
}

void PolygonContainer::Clear()
{
    m_polygons.clear();
    m_indices.clear();
    for (uint32_t set = 0; set < kMaxUVSets; ++set) {
        m_uvs[set].clear();
        m_hasUVSet[set] = false;
    }
    m_normals.clear();
    m_tangents.clear();
}

float* PolygonContainer::GetUVs(uint32_t polygon, uint32_t set)
{
    return HasUVSet(set) ? m_uvs[set].data() + static_cast<size_t>(m_polygons[polygon].m_firstCorner) * 2 : nullptr;
}

const float* PolygonContainer::GetUVs(uint32_t polygon, uint32_t set) const
{
    return HasUVSet(set) ? m_uvs[set].data() + static_cast<size_t>(m_polygons[polygon].m_firstCorner) * 2 : nullptr;
}

// --- layer --------------------------------------------------------------------------------

ObjectLayer::ObjectLayer() = default;

ObjectLayer::~ObjectLayer()
{
    for (Mesh* mesh : m_meshes)
        delete mesh;
    m_meshes.clear();
    delete m_pointLevelAnimation;
    m_pointLevelAnimation = nullptr;
}

void ObjectLayer::Finish()
{
    if (!m_meshes.empty()) {
        std::fill(m_boundsMin, m_boundsMin + 3, FLT_MAX);
        std::fill(m_boundsMax, m_boundsMax + 3, -FLT_MAX);
    }
    m_materials.clear();
    for (uint32_t part = 0; part < m_meshes.size(); ++part) {
        Mesh* mesh = m_meshes[part];
        for (int axis = 0; axis < 3; ++axis) {
            m_boundsMin[axis] = std::min(m_boundsMin[axis], mesh->m_boundsMin[axis]);
            m_boundsMax[axis] = std::max(m_boundsMax[axis], mesh->m_boundsMax[axis]);
        }
        m_materials.push_back(mesh->m_material);
        if (mesh->m_meshGeometry) {
            mesh->m_meshGeometry->m_bufferIndex = part;
            mesh->m_meshGeometry->CreateGPUData();
        }
    }
    if (m_pointLevelAnimation)
        m_pointLevelAnimation->Upload();
}

std::vector<int32_t> ObjectLayer::CollectMaterialGroups() const
{
    std::vector<int32_t> groups;
    for (uint32_t p = 0; p < m_polygons.GetPolygonCount(); ++p) {
        const int32_t material = m_polygons.GetPolygon(p).m_material;
        if (material >= 0 && std::find(groups.begin(), groups.end(), material) == groups.end())
            groups.push_back(material);
    }
    return groups;
}

} // namespace Orvane::OrvaneResource
