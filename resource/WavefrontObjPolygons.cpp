// The OBJ polygon pass: the faces of one material run of an OBJ record become corner
// records of the points, welded vertex instances and polygons of an import polygon list.

#include "Core/System/Log.h"
#include "resource/ImportRecords.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/WavefrontObjLoader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orvane::OrvaneResource {

namespace {
constexpr const char* kModule = "ObjectLoadHelpers";
} // namespace

namespace WavefrontObjPolygonPass {

void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// The entry of a file index: entry 0 for 0, the last entry for an index past the end or a
// relative (negative) one.
template <typename T>
const T& EntryOf(const Core::DynamicArray<T>& entries, int32_t index)
{
    const uint32_t count = entries.GetCount();
    if (index < 0 || static_cast<uint32_t>(index) >= count)
        return *entries.At(count - 1);
    return *entries.At(static_cast<uint32_t>(index));
}

// The point's newest corner welded into an instance of the point: an equal one of the same
// material value, or a new one at the front of the point's list.
MeshVertex* Weld(ObjectLoadTemporaryBuffers& pools, ImportPoint& point, uint32_t materialValue, int32_t materialSlot,
                 int32_t polygonPosition)
{
    MeshVertex candidate{};
    if (const ImportCorner* corner = point.m_corners) {
        std::copy(corner->m_normal, corner->m_normal + 3, candidate.m_normal);
        std::copy(corner->m_colour, corner->m_colour + 4, candidate.m_colour);
        std::copy(&corner->m_uvs[0][0], &corner->m_uvs[0][0] + 8, &candidate.m_uvs[0][0]);
    }
    candidate.m_smoothingGroup = 1;
    candidate.m_materialValue = materialValue;
    candidate.m_materialSlot = materialSlot;
    for (MeshVertex* instance = point.m_vertexInstances; instance; instance = instance->m_next)
        if (instance->m_materialValue == materialValue && instance->IsEqual(candidate))
            return instance;
    MeshVertex* instance = pools.m_vertexInstanceBuffer.AllocateItem();
    candidate.m_poolIndex = pools.m_vertexInstanceBuffer.GetNumItems() - 1;
    candidate.m_point = &point;
    candidate.m_polygonPosition = polygonPosition;
    candidate.m_next = point.m_vertexInstances;
    *instance = candidate;
    point.m_vertexInstances = instance;
    return instance;
}

} // namespace WavefrontObjPolygonPass

bool ObjectLayer::BuildPolygonsFromObj(ImportPolygonList& polyList, const WavefrontObjData& data,
                                       uint32_t materialOrdinal, ImportPoint* points, uint32_t pointCount, bool flipUVs,
                                       bool flipZ, uint32_t& skippedFaces)
{
    ObjectLoadTemporaryBuffers* pools = ObjectLoadTemporaryBuffers::GetRegistered();
    ORV_ASSERT(kModule, pools) << "Error: no loader scratch buffers.";
    if (!pools || materialOrdinal >= data.m_groups.GetCount())
        return false;
    const WavefrontObjGroup& run = *data.m_groups.At(materialOrdinal);

    Material* material = nullptr;
    int32_t materialSlot = -1;
    if (m_parent && !m_parent->GetSurfaces().empty()) {
        MaterialList& materials = m_parent->GetSurfaces();
        material = &materials[0];
        for (ObjectSurface& candidate : materials)
            if (candidate.m_name == run.m_materialName)
                material = &candidate;
        materialSlot = 0;
        AddMaterial(material);
    }

    uint32_t numPolys = 0;
    uint32_t made = 0;
    uint32_t cornersUsed = 0;
    for (int32_t f = 0; f < run.m_faceCount; ++f) {
        const WavefrontObjFace& face = *data.m_faces.At(run.m_firstFace + static_cast<uint32_t>(f));
        const WavefrontObjCorner* corners = data.m_corners.At(face.m_firstCorner);
        const uint32_t n = face.m_cornerCount;
        // A face past the points kept (a vertex limit below the file's positions) is left out.
        bool inside = true;
        for (uint32_t k = 0; k < n && inside; ++k)
            inside = corners[k].m_position < pointCount;
        if (!inside) {
            ++skippedFaces;
            continue;
        }

        float faceNormal[3] = {0.0f, 0.0f, 0.0f};
        if (n > 2) {
            const float* p0 = data.m_positions.At(corners[0].m_position)->m_v;
            const float* p1 = data.m_positions.At(corners[1].m_position)->m_v;
            const float* p2 = data.m_positions.At(corners[2].m_position)->m_v;
            float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            WavefrontObjPolygonPass::Normalise(e1);
            WavefrontObjPolygonPass::Normalise(e2);
            faceNormal[0] = e1[1] * e2[2] - e1[2] * e2[1];
            faceNormal[1] = e1[2] * e2[0] - e1[0] * e2[2];
            faceNormal[2] = e1[0] * e2[1] - e1[1] * e2[0];
            WavefrontObjPolygonPass::Normalise(faceNormal);
            if (flipZ)
                faceNormal[2] = -faceNormal[2];
        }

        for (uint32_t k = 0; k < n; ++k) {
            const WavefrontObjCorner& source = corners[k];
            ImportPoint& point = points[source.m_position];
            ImportCorner* corner = pools->m_cornerBuffer.AllocateItem();
            *corner = ImportCorner{};
            corner->m_polygonId = static_cast<uint32_t>(f);
            corner->m_smoothingGroup = 1;
            if (source.m_normalIndex != 0) {
                const float* normal = WavefrontObjPolygonPass::EntryOf(data.m_normals, source.m_normalIndex).m_v;
                std::copy(normal, normal + 3, corner->m_normal);
                if (flipZ)
                    corner->m_normal[2] = -corner->m_normal[2];
            } else {
                std::copy(faceNormal, faceNormal + 3, corner->m_normal);
            }
            const float* uv = WavefrontObjPolygonPass::EntryOf(data.m_textureCoordinates, source.m_textureIndex).m_v;
            corner->m_uvs[0][0] = uv[0];
            corner->m_uvs[0][1] = flipUVs ? 1.0f - uv[1] : uv[1];
            std::fill(corner->m_colour, corner->m_colour + 4, 1.0f);
            corner->m_next = point.m_corners;
            point.m_corners = corner;
        }
        if (n < 3)
            continue;

        // Tangents over the fan; a later triangle overwrites what an earlier one set.
        auto tangentCorner = [&](uint32_t k) {
            const ImportPoint& point = points[corners[k].m_position];
            return TangentCorner{{point.m_position[0], point.m_position[1], point.m_position[2]}, point.m_corners};
        };
        for (uint32_t i = 1; i + 1 < n; ++i)
            ComputeTriangleTangents(tangentCorner(0), tangentCorner(i), tangentCorner(i + 1));
        for (uint32_t k = 0; k < n; ++k) {
            ImportCorner* newest = points[corners[k].m_position].m_corners;
            WavefrontObjPolygonPass::Normalise(newest->m_tangent);
            WavefrontObjPolygonPass::Normalise(newest->m_bitangent);
        }

        ++numPolys;
        if (made >= polyList.GetPolygonCapacity() || n > polyList.GetCornerCapacity() - cornersUsed)
            continue;
        ImportPolygon& polygon = polyList.m_polygons[made];
        polygon = ImportPolygon{};
        polygon.m_pointIndices = polyList.m_pointIndices.get() + cornersUsed;
        polygon.m_vertexIndices = polyList.m_vertexIndices.get() + cornersUsed;
        polygon.m_vertices = polyList.m_vertexPointers.get() + cornersUsed;
        polygon.m_extra = polyList.m_extraPointers.get() + cornersUsed;
        polygon.m_numVertices = n;
        polygon.m_group = -1;
        polygon.m_material = material;
        cornersUsed += n;
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t position = corners[flipZ ? n - 1 - j : j].m_position;
            MeshVertex* instance =
                WavefrontObjPolygonPass::Weld(*pools, points[position], materialOrdinal, materialSlot, static_cast<int32_t>(made));
            polygon.m_pointIndices[j] = position;
            polygon.m_vertexIndices[j] = instance->m_poolIndex;
            polygon.m_vertices[j] = instance;
        }
        ++made;
    }
    polyList.m_numPolygons = made;
    if (made < numPolys) {
        ORV_LOG_AT(2, kModule, __LINE__, "polyList.m_numPolygons >= numPolys") << "error: polygon overflow";
        return false;
    }
    return true;
}

} // namespace Orvane::OrvaneResource
