#include "resource/Mesh.h"

#include "Core/System/Log.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/RecordStream.h"

#include <cstring>

namespace Orvane::OrvaneResource {

namespace SavedMeshRecord {

constexpr const char* kSavedMeshModule = "Mesh";
constexpr uint32_t kSavedMeshHeaderSize = 84;

using RecordStream::Get;
using RecordStream::Put;

// The part's material as a position in its object's material list: -1 when the layer has
// no object or the object doesn't list it, 0 when the part has no layer.
int32_t MaterialNumber(const Mesh& mesh)
{
    if (!mesh.m_layer)
        return 0;
    const Object* object = mesh.m_layer->GetParentObject();
    if (!object)
        return -1;
    const MaterialList& surfaces = object->GetSurfaces();
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (&surfaces[i] == mesh.m_material)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace SavedMeshRecord

// Record lists: A is the vertex map (count at 20), B the polygon sizes (at 12), C the
// polygon corners (at 16); they follow the header in the order A, B, C.
void Mesh::Write(Core::Stream& stream) const
{
    using namespace SavedMeshRecord;
    uint8_t header[kSavedMeshHeaderSize] = {};
    Put<int32_t>(header, kRecordVersion);
    Put<int32_t>(header + 4, MaterialNumber(*this));
    const MeshGeometry* geometry = m_meshGeometry;
    if (geometry) {
        Put<uint32_t>(header + 8, geometry->m_numTriangles);
        Put<uint32_t>(header + 12, static_cast<uint32_t>(geometry->m_polygonSizes.size()));
        Put<uint32_t>(header + 16, static_cast<uint32_t>(geometry->m_polygonIndices.size()));
        Put<uint32_t>(header + 20, static_cast<uint32_t>(geometry->m_vertexMap.size()));
        Put<uint32_t>(header + 24, geometry->m_vertexBaseIndex);
        Put<uint32_t>(header + 28, geometry->m_firstTriangle);
        Put<uint32_t>(header + 36, geometry->m_uniqueId);
    }
    Put<uint32_t>(header + 32, m_partIndex);
    std::memcpy(header + 40, m_boundsMin, 12);
    std::memcpy(header + 52, m_boundsMax, 12);
    std::memcpy(header + 64, m_fertilizerRange, 8);
    std::memcpy(header + 72, m_reservedData, 8);
    Put<int32_t>(header + 80, m_flag ? 1 : 0);
    stream.Write(header, kSavedMeshHeaderSize);
    if (!geometry)
        return;
    RecordStream::WriteArray(stream, geometry->m_vertexMap, geometry->m_vertexMap.size());
    RecordStream::WriteArray(stream, geometry->m_polygonSizes, geometry->m_polygonSizes.size());
    RecordStream::WriteArray(stream, geometry->m_polygonIndices, geometry->m_polygonIndices.size());
}

bool Mesh::Read(Core::Stream& stream, BaseObjectLoaderHandler& handler)
{
    using namespace SavedMeshRecord;
    uint8_t header[kSavedMeshHeaderSize];
    if (!RecordStream::ReadExact(stream, header, kSavedMeshHeaderSize)) {
        ORV_WARNING(kSavedMeshModule) << "Saved mesh record is truncated.";
        return false;
    }
    if (Get<int32_t>(header) != kRecordVersion) {
        ORV_WARNING(kSavedMeshModule) << "Bad version for saved mesh";
        return false;
    }
    const int32_t material = Get<int32_t>(header + 4);
    m_material = nullptr;
    if (m_layer && m_layer->GetParentObject() && material >= 0) {
        MaterialList& surfaces = m_layer->GetParentObject()->GetSurfaces();
        if (static_cast<size_t>(material) < surfaces.size())
            m_material = &surfaces[static_cast<size_t>(material)];
    }
    std::memcpy(m_boundsMin, header + 40, 12);
    std::memcpy(m_boundsMax, header + 52, 12);
    std::memcpy(m_fertilizerRange, header + 64, 8);
    std::memcpy(m_reservedData, header + 72, 8);
    m_partIndex = Get<uint32_t>(header + 32);
    m_flag = Get<int32_t>(header + 80) != 0;

    const uint64_t countA = Get<uint32_t>(header + 20);
    const uint64_t countB = Get<uint32_t>(header + 12);
    const uint64_t countC = Get<uint32_t>(header + 16);
    if (!m_meshGeometry)
        m_meshGeometry = handler.CreateMeshGeometry();
    if (!m_meshGeometry) {
        // Nowhere to put the lists: step over them so the reads after this record stay
        // in place.
        if (RecordStream::Skip(stream, (countA + countB + countC) * 4))
            return true;
        ORV_WARNING(kSavedMeshModule) << "Saved mesh record is truncated.";
        return false;
    }
    MeshGeometry& geometry = *m_meshGeometry;
    geometry.m_numTriangles = Get<uint32_t>(header + 8);
    geometry.m_numPolygons = static_cast<uint32_t>(countB);
    geometry.m_numPolygonIndices = static_cast<uint32_t>(countC);
    geometry.m_numVertices = static_cast<uint32_t>(countA);
    geometry.m_vertexBaseIndex = Get<uint32_t>(header + 24);
    geometry.m_firstTriangle = Get<uint32_t>(header + 28);
    if (!RecordStream::ReadArray(stream, geometry.m_vertexMap, countA) ||
        !RecordStream::ReadArray(stream, geometry.m_polygonSizes, countB) ||
        !RecordStream::ReadArray(stream, geometry.m_polygonIndices, countC)) {
        ORV_WARNING(kSavedMeshModule) << "Saved mesh record is truncated.";
        return false;
    }
    // The triangle list is not saved; the renderer draws from it.
    geometry.RebuildTriangleIndices();
    return true;
}

} // namespace Orvane::OrvaneResource
