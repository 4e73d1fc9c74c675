#include "resource/ObjectLayer.h"

#include "Core/System/Log.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/PointLevelAnimation.h"
#include "resource/RecordStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

ObjectLayer::ObjectLayer(Object* parent) : m_parent(parent) {}

ObjectLayer::~ObjectLayer()
{
    for (Mesh* mesh : m_meshes)
        delete mesh;
    m_meshes.clear();
    for (BaseMorph* morph : m_morphs)
        delete morph;
    m_morphs.clear();
    delete m_pointLevelAnimation;
    m_pointLevelAnimation = nullptr;
}

void ObjectLayer::Finalise()
{
    ComputeBounds();
    CollectMeshMaterials();
    for (uint32_t part = 0; part < m_meshes.size(); ++part) {
        // A part's list index is its position in the layer's list.
        Mesh* mesh = m_meshes[part];
        mesh->m_partIndex = part;
        if (mesh->m_meshGeometry) {
            mesh->m_meshGeometry->m_bufferIndex = part;
            mesh->m_meshGeometry->CreateGPUData();
        }
    }
    if (m_pointLevelAnimation)
        m_pointLevelAnimation->Prepare();
}

void ObjectLayer::ComputeBounds()
{
    std::fill(m_boundsMin, m_boundsMin + 3, 100000.0f);
    std::fill(m_boundsMax, m_boundsMax + 3, -100000.0f);
    for (const Mesh* mesh : m_meshes)
        for (int axis = 0; axis < 3; ++axis) {
            m_boundsMin[axis] = std::min(m_boundsMin[axis], mesh->m_boundsMin[axis]);
            m_boundsMax[axis] = std::max(m_boundsMax[axis], mesh->m_boundsMax[axis]);
        }
}

void ObjectLayer::CollectMeshMaterials()
{
    for (const Mesh* mesh : m_meshes)
        if (mesh->m_material)
            AddMaterial(mesh->m_material);
}

void ObjectLayer::AddMaterial(Material* material)
{
    if (std::find(m_materials.begin(), m_materials.end(), material) == m_materials.end())
        m_materials.push_back(material);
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

// --- layer record -------------------------------------------------------------------------

namespace LayerRecord {

using RecordStream::Get;
using RecordStream::Put;

constexpr const char* kLayerModule = "ObjectLayer";

constexpr uint32_t kLayerHeaderSize = 1384;
constexpr uint32_t kNameSize = 256;
constexpr uint32_t kSetNameSize = 256;
constexpr uint32_t kBoneSize = 1100;
constexpr uint32_t kBoneNameSize = 512;
constexpr uint32_t kWeightNameSize = 1024;
constexpr uint32_t kPolygonRecordSize = 8;
constexpr uint32_t kVertexSize = sizeof(ObjectVertex);

// Header offsets.
enum : uint32_t {
    kAtVersion = 0,
    kAtName = 4,
    kAtBoundsMin = 260,
    kAtBoundsMax = 272,
    kAtPivot = 284,
    kAtNumber = 296,
    kAtMeshCount = 300,
    kAtPolygonCount = 304,
    kAtVertexCount = 308,
    kAtCornerCount = 312,
    kAtSetCount = 316,
    kAtMaterialCount = 320,
    kAtBoneCount = 324,
    kAtWeightEntryCount = 328,
    kAtWeightMapCount = 332,
    kAtMorphCount = 336,
    kAtAnimation = 340,
    kAtChannelSets = 344,
    kAtSetNames = 360,
};

const char* const kTruncated = "Object layer record is truncated.";
const char* const kOutOfRange = "Object layer record holds an index out of range.";

bool Fail(const char* text)
{
    ORV_LOG_AT(1, kLayerModule, __LINE__, "") << text;
    return false;
}

// A material's position in the object's material list, -1 when it isn't there.
int32_t MaterialNumber(const Object* object, const Material* material)
{
    if (!object || !material)
        return -1;
    const MaterialList& surfaces = object->GetSurfaces();
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (&surfaces[i] == material)
            return static_cast<int32_t>(i);
    return -1;
}

size_t MaterialCount(const Object* object) { return object ? object->GetSurfaces().size() : 0; }

// The UV sets a record carries: sets 0 to n - 1, n one past the highest set the polygons
// have (a set missing below it is written as zeros, so no set moves to another slot).
uint32_t RecordedUVSets(const PolygonContainer& polygons)
{
    uint32_t count = 0;
    for (uint32_t set = 0; set < PolygonContainer::kMaxUVSets; ++set)
        if (polygons.HasUVSet(set))
            count = set + 1;
    return count;
}

} // namespace LayerRecord

void ObjectLayer::WriteRecord(Core::Stream& stream) const
{
    using namespace LayerRecord;
    const uint32_t vertexCount = static_cast<uint32_t>(m_vertices.size());
    // Polygons go with vertices only: the reader resolves every corner against them.
    const bool writePolygons = vertexCount != 0 && m_polygons.GetPolygonCount() != 0;
    const uint32_t polygonCount = writePolygons ? m_polygons.GetPolygonCount() : 0;
    const uint32_t cornerCount = writePolygons ? m_polygons.GetCornerCount() : 0;
    const uint32_t setCount = writePolygons ? RecordedUVSets(m_polygons) : 0;
    // Weight-map names and arrays go with entries only; the reader takes both or neither.
    const uint32_t entryCount = static_cast<uint32_t>(m_weightMapEntries.size());
    const uint32_t mapCount = entryCount != 0 ? static_cast<uint32_t>(m_weightMapNames.size()) : 0;

    std::vector<uint8_t> header(kLayerHeaderSize, 0);
    uint8_t* h = header.data();
    Put<int32_t>(h + kAtVersion, kRecordVersion);
    // The name field may be full, without a terminator.
    RecordStream::PutText(h + kAtName, kNameSize, m_name, kNameSize);
    std::memcpy(h + kAtBoundsMin, m_boundsMin, 12);
    std::memcpy(h + kAtBoundsMax, m_boundsMax, 12);
    std::memcpy(h + kAtPivot, m_pivot, 12);
    Put<int32_t>(h + kAtNumber, m_number);
    Put<uint32_t>(h + kAtMeshCount, static_cast<uint32_t>(m_meshes.size()));
    Put<uint32_t>(h + kAtPolygonCount, polygonCount);
    Put<uint32_t>(h + kAtVertexCount, vertexCount);
    Put<uint32_t>(h + kAtCornerCount, cornerCount);
    Put<uint32_t>(h + kAtSetCount, setCount);
    Put<uint32_t>(h + kAtMaterialCount, static_cast<uint32_t>(m_materials.size()));
    Put<uint32_t>(h + kAtBoneCount, static_cast<uint32_t>(m_bones.size()));
    Put<uint32_t>(h + kAtWeightEntryCount, entryCount);
    Put<uint32_t>(h + kAtWeightMapCount, mapCount);
    Put<uint32_t>(h + kAtMorphCount, static_cast<uint32_t>(m_morphs.size()));
    Put<uint32_t>(h + kAtAnimation, m_pointLevelAnimation ? 1u : 0u);
    std::memcpy(h + kAtChannelSets, m_textureChannelSets, 16);
    for (uint32_t set = 0; set < 4; ++set)
        RecordStream::PutText(h + kAtSetNames + kSetNameSize * set, kSetNameSize, m_uvSetNames[set], kSetNameSize - 1);
    stream.Write(h, kLayerHeaderSize);

    for (const BoneRecord& bone : m_bones) {
        uint8_t record[kBoneSize];
        RecordStream::PutText(record, kBoneNameSize, bone.m_name, kBoneNameSize - 1);
        RecordStream::PutText(record + 512, kBoneNameSize, bone.m_weightMapName, kBoneNameSize - 1);
        std::memcpy(record + 1024, bone.m_bindMatrix, 64);
        std::memcpy(record + 1088, bone.m_extra, 12);
        stream.Write(record, kBoneSize);
    }

    for (const Material* material : m_materials) {
        const int32_t number = MaterialNumber(m_parent, material);
        stream.Write(&number, 4);
    }

    for (const Mesh* mesh : m_meshes)
        mesh->Write(stream);

    if (vertexCount != 0)
        stream.Write(m_vertices.data(), static_cast<uint64_t>(vertexCount) * kVertexSize);

    if (writePolygons) {
        const size_t materials = MaterialCount(m_parent);
        for (uint32_t p = 0; p < polygonCount; ++p) {
            const PolygonContainer::Polygon& polygon = m_polygons.GetPolygon(p);
            const int32_t material = polygon.m_material >= 0 && static_cast<size_t>(polygon.m_material) < materials
                                         ? polygon.m_material
                                         : -1;
            const uint32_t record[2] = {polygon.m_numVertices, static_cast<uint32_t>(material)};
            stream.Write(record, kPolygonRecordSize);
        }
        if (cornerCount != 0) {
            stream.Write(m_polygons.GetIndices(0), static_cast<uint64_t>(cornerCount) * 4);
            stream.Write(m_polygons.GetNormals(0), static_cast<uint64_t>(cornerCount) * 12);
            stream.Write(m_polygons.GetTangents(0), static_cast<uint64_t>(cornerCount) * 16);
            for (uint32_t set = 0; set < setCount; ++set)
                RecordStream::WriteArray(stream, m_polygons.GetAllUVs(set), static_cast<uint64_t>(cornerCount) * 2);
        }
    }

    if (entryCount != 0) {
        for (uint32_t map = 0; map < mapCount; ++map) {
            uint8_t field[kWeightNameSize];
            RecordStream::PutText(field, kWeightNameSize, m_weightMapNames[map], kWeightNameSize - 1);
            stream.Write(field, kWeightNameSize);
        }
        stream.Write(m_weightMapEntries.data(), static_cast<uint64_t>(entryCount) * sizeof(WeightMapEntry));
        RecordStream::WriteArray(stream, m_weightMapLists, vertexCount);
    }

    if (m_pointLevelAnimation)
        m_pointLevelAnimation->WriteRecord(stream);

    for (const BaseMorph* morph : m_morphs) {
        uint8_t morphHeader[BaseMorph::kHeaderSize];
        RecordStream::PutText(morphHeader, BaseMorph::kNameSize, morph->m_name, BaseMorph::kNameSize - 1);
        Put<uint32_t>(morphHeader + BaseMorph::kNameSize, morph->m_pointCount);
        stream.Write(morphHeader, BaseMorph::kHeaderSize);
        RecordStream::WriteArray(stream, morph->m_points, static_cast<uint64_t>(morph->m_pointCount) * 4);
    }
}

bool ObjectLayer::ReadRecord(Core::Stream& stream, BaseObjectLoaderHandler& handler)
{
    using namespace LayerRecord;
    std::vector<uint8_t> header(kLayerHeaderSize);
    const uint8_t* h = header.data();
    if (!RecordStream::ReadExact(stream, header.data(), kLayerHeaderSize))
        return Fail(kTruncated);
    if (Get<int32_t>(h + kAtVersion) != kRecordVersion)
        return Fail("Bad version on object layer.");

    const uint32_t meshCount = Get<uint32_t>(h + kAtMeshCount);
    const uint32_t polygonCount = Get<uint32_t>(h + kAtPolygonCount);
    const uint32_t vertexCount = Get<uint32_t>(h + kAtVertexCount);
    const uint32_t cornerCount = Get<uint32_t>(h + kAtCornerCount);
    const uint32_t setCount = Get<uint32_t>(h + kAtSetCount);
    const uint32_t materialCount = Get<uint32_t>(h + kAtMaterialCount);
    const uint32_t boneCount = Get<uint32_t>(h + kAtBoneCount);
    const uint32_t entryCount = Get<uint32_t>(h + kAtWeightEntryCount);
    const uint32_t mapCount = Get<uint32_t>(h + kAtWeightMapCount);
    const uint32_t morphCount = Get<uint32_t>(h + kAtMorphCount);
    // The layer has four UV set slots.
    if (setCount > PolygonContainer::kMaxUVSets)
        return Fail(kOutOfRange);

    std::memcpy(m_boundsMin, h + kAtBoundsMin, 12);
    std::memcpy(m_boundsMax, h + kAtBoundsMax, 12);
    m_name = RecordStream::GetText(h + kAtName, kNameSize);
    std::memcpy(m_pivot, h + kAtPivot, 12);
    m_number = Get<int32_t>(h + kAtNumber);
    m_pointCount = vertexCount;
    m_numVertices = vertexCount;
    for (uint32_t set = 0; set < setCount; ++set) {
        m_uvSetNames[set] = RecordStream::GetText(h + kAtSetNames + kSetNameSize * set, kSetNameSize);
        m_textureChannelSets[set] = Get<int32_t>(h + kAtChannelSets + 4 * set);
    }

    // Bones.
    if (!RecordStream::Fits(boneCount, kBoneSize, RecordStream::BytesLeft(stream)))
        return Fail(kTruncated);
    for (uint32_t b = 0; b < boneCount; ++b) {
        uint8_t record[kBoneSize];
        if (!RecordStream::ReadExact(stream, record, kBoneSize))
            return Fail(kTruncated);
        BoneRecord bone;
        bone.m_name = RecordStream::GetText(record, kBoneNameSize);
        bone.m_weightMapName = RecordStream::GetText(record + 512, kBoneNameSize);
        std::memcpy(bone.m_bindMatrix, record + 1024, 64);
        std::memcpy(bone.m_extra, record + 1088, 12);
        m_bones.push_back(std::move(bone));
    }

    // Materials, by their position in the object's list.
    std::vector<int32_t> numbers;
    if (!RecordStream::ReadArray(stream, numbers, materialCount))
        return Fail(kTruncated);
    for (const int32_t number : numbers) {
        if (number < 0 || static_cast<size_t>(number) >= MaterialCount(m_parent))
            return Fail("Invalid submaterial index.");
        m_materials.push_back(&m_parent->GetSurfaces()[static_cast<size_t>(number)]);
    }

    // Parts.
    if (!RecordStream::Fits(meshCount, 84, RecordStream::BytesLeft(stream)))
        return Fail(kTruncated);
    for (uint32_t m = 0; m < meshCount; ++m) {
        std::unique_ptr<Mesh> mesh(handler.CreateMesh());
        if (!mesh)
            return Fail(kTruncated);
        mesh->m_layer = this;
        // A part that can't be read leaves the rest of the record out of step.
        if (!mesh->Read(stream, handler))
            return false;
        m_meshes.push_back(mesh.release());
    }
    CollectMeshMaterials();

    // Vertices.
    if (vertexCount != 0 && !RecordStream::ReadArray(stream, m_vertices, vertexCount))
        return Fail(kTruncated);

    // Polygons.
    if (polygonCount != 0 && !ReadPolygons(stream, polygonCount, cornerCount, setCount))
        return false;

    // Weight maps.
    if (entryCount != 0) {
        if (!RecordStream::Fits(mapCount, kWeightNameSize, RecordStream::BytesLeft(stream)))
            return Fail(kTruncated);
        for (uint32_t map = 0; map < mapCount; ++map) {
            uint8_t field[kWeightNameSize];
            if (!RecordStream::ReadExact(stream, field, kWeightNameSize))
                return Fail(kTruncated);
            m_weightMapNames.push_back(RecordStream::GetText(field, kWeightNameSize));
        }
        if (!RecordStream::ReadArray(stream, m_weightMapEntries, entryCount) ||
            !RecordStream::ReadArray(stream, m_weightMapLists, vertexCount))
            return Fail(kTruncated);
        // Deformers read each vertex's entries through its range.
        for (const WeightMapList& range : m_weightMapLists)
            if (static_cast<uint64_t>(range.m_offset) + range.m_count > entryCount)
                return Fail(kOutOfRange);
    }

    // The point-level animation comes before the morphs.
    if (Get<uint32_t>(h + kAtAnimation) != 0) {
        m_pointLevelAnimation = handler.CreatePointLevelAnimation();
        if (!m_pointLevelAnimation)
            return Fail(kTruncated);
        if (!m_pointLevelAnimation->ReadRecord(stream))
            return false;
    }

    // Morphs.
    if (!RecordStream::Fits(morphCount, BaseMorph::kHeaderSize, RecordStream::BytesLeft(stream)))
        return Fail(kTruncated);
    for (uint32_t m = 0; m < morphCount; ++m) {
        uint8_t morphHeader[BaseMorph::kHeaderSize];
        if (!RecordStream::ReadExact(stream, morphHeader, BaseMorph::kHeaderSize))
            return Fail(kTruncated);
        const uint32_t points = Get<uint32_t>(morphHeader + BaseMorph::kNameSize);
        BaseMorph* morph = handler.CreateMorph(this);
        if (!morph) {
            // No morph of the renderer's kind: step over its records.
            if (!RecordStream::Skip(stream, static_cast<uint64_t>(points) * 16))
                return Fail(kTruncated);
            continue;
        }
        m_morphs.push_back(morph);
        morph->m_name = RecordStream::GetText(morphHeader, BaseMorph::kNameSize);
        morph->m_pointCount = points;
        if (!RecordStream::ReadArray(stream, morph->m_points, static_cast<uint64_t>(points) * 4))
            return Fail(kTruncated);
    }
    return true;
}

bool ObjectLayer::ReadPolygons(Core::Stream& stream, uint32_t polygonCount, uint32_t cornerCount, uint32_t setCount)
{
    using namespace LayerRecord;
    // Every array is bounded by the bytes left before anything is allocated.
    const uint64_t cornerBytes = 4 + 12 + 16 + 8 * static_cast<uint64_t>(setCount);
    const uint64_t left = RecordStream::BytesLeft(stream);
    if (!RecordStream::Fits(polygonCount, kPolygonRecordSize, left) ||
        !RecordStream::Fits(cornerCount, cornerBytes, left - static_cast<uint64_t>(polygonCount) * kPolygonRecordSize))
        return Fail(kTruncated);
    std::vector<uint32_t> records;
    std::vector<uint32_t> indices;
    std::vector<float> normals;
    std::vector<float> tangents;
    std::vector<float> uvs[PolygonContainer::kMaxUVSets];
    bool ok = RecordStream::ReadArray(stream, records, static_cast<uint64_t>(polygonCount) * 2) &&
              RecordStream::ReadArray(stream, indices, cornerCount) &&
              RecordStream::ReadArray(stream, normals, static_cast<uint64_t>(cornerCount) * 3) &&
              RecordStream::ReadArray(stream, tangents, static_cast<uint64_t>(cornerCount) * 4);
    for (uint32_t set = 0; ok && set < setCount; ++set)
        ok = RecordStream::ReadArray(stream, uvs[set], static_cast<uint64_t>(cornerCount) * 2);
    if (!ok)
        return Fail(kTruncated);
    // The renderer reads vertices by these indices.
    for (const uint32_t index : indices)
        if (index >= m_numVertices)
            return Fail(kOutOfRange);

    m_polygons.Clear();
    for (uint32_t set = 0; set < setCount; ++set)
        m_polygons.AddUVSet(set);
    const size_t materials = MaterialCount(m_parent);
    uint64_t offset = 0;
    for (uint32_t p = 0; p < polygonCount; ++p) {
        const uint32_t n = records[p * 2];
        const int32_t stored = static_cast<int32_t>(records[p * 2 + 1]);
        // A material the object doesn't list leaves the polygon without one.
        const int32_t material = stored >= 0 && static_cast<size_t>(stored) < materials ? stored : -1;
        if (offset + n > cornerCount) {
            // The polygons claim more corners than the record holds.
            ORV_LOG_AT(2, kLayerModule, __LINE__, "offset == header.m_numVertexIndices") << "";
            return Fail(kOutOfRange);
        }
        const uint32_t at = m_polygons.AddPolygon(n, material);
        if (n != 0) {
            std::copy_n(indices.data() + offset, n, m_polygons.GetIndices(at));
            std::copy_n(normals.data() + offset * 3, n * 3, m_polygons.GetNormals(at));
            std::copy_n(tangents.data() + offset * 4, n * 4, m_polygons.GetTangents(at));
            for (uint32_t set = 0; set < setCount; ++set)
                std::copy_n(uvs[set].data() + offset * 2, n * 2, m_polygons.GetUVs(at, set));
        }
        offset += n;
    }
    if (offset != cornerCount)
        ORV_LOG_AT(2, kLayerModule, __LINE__, "offset == header.m_numVertexIndices") << "";
    return true;
}

} // namespace Orvane::OrvaneResource
