// The LightWave conversion of a mesh object: the file hooks the reader acquires the object
// through, then one material per surface and one layer per source layer, each built run by
// run through the shared import passes.

#include "resource/Object.h"

#include "Core/Math/Colour.h"
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/CurveGroup.h"
#include "resource/FertilizerTimes.h"
#include "resource/ImportRecords.h"
#include "resource/ObjectImportPasses.h"
#include "resource/ObjectImportWeights.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/lightwave/LWLibAllocator.h"
#include "resource/lightwave/LwoFile.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace Orvane::OrvaneResource {

namespace LightWaveConversion {

constexpr const char* kModule = "Object";
// The reader's hook hands sizes on as 32 bits.
constexpr uint64_t kLargestLightWaveFile = uint64_t{1} << 32;

// The buffer the file or memory hook handed out last, freed on release (one read at a time).
uint8_t* g_acquiredBytes = nullptr;
// The block the memory hook serves.
const uint8_t* g_memoryData = nullptr;
uint32_t g_memoryLength = 0;

bool ReleaseAcquired(uint8_t** data)
{
    if (data && *data && *data == g_acquiredBytes) {
        delete[] g_acquiredBytes;
        g_acquiredBytes = nullptr;
        *data = nullptr;
    }
    return true;
}

// A weight map of one of these names carries the fertilizer weight, not a bone weight.
bool IsGrowthMapName(const char* name)
{
    static constexpr const char* kNames[] = {"grow", "backs", "rgow", "grow1"};
    for (const char* growth : kNames)
        if (strcasecmp(name, growth) == 0)
            return true;
    return false;
}

// The value record of a map for a point, or null when the map holds none there.
const float* MapValue(const LwoVertexMap* map, int32_t index)
{
    if (!map || !map->m_values || map->m_dimension <= 0 || index < 0 || index >= map->m_recordCount)
        return nullptr;
    return map->m_values + static_cast<size_t>(index) * static_cast<size_t>(map->m_dimension);
}

struct MorphAccumulator {
    const LwoVertexMap* m_map;
    std::vector<float> m_deltas; // three floats a point
};

// Renumbers only the meshes made since `firstMesh`: the meshes of earlier runs were renumbered
// against vertex instances the scratch pools no longer hold. Their vertex bases continue
// after those of the earlier meshes.
void RemapNewMeshes(ObjectLayer& layer, size_t firstMesh, uint32_t pointCount, ImportPoint* points)
{
    uint32_t base = 0;
    for (size_t m = 0; m < firstMesh && m < layer.m_meshes.size(); ++m)
        if (const MeshGeometry* geometry = layer.m_meshes[m] ? layer.m_meshes[m]->m_meshGeometry : nullptr)
            base = std::max(base, geometry->m_vertexBaseIndex + geometry->m_numVertices);
    const auto kept = static_cast<std::ptrdiff_t>(std::min(firstMesh, layer.m_meshes.size()));
    std::vector<Mesh*> earlier(layer.m_meshes.begin(), layer.m_meshes.begin() + kept);
    layer.m_meshes.erase(layer.m_meshes.begin(), layer.m_meshes.begin() + static_cast<std::ptrdiff_t>(earlier.size()));
    RemapMeshIndices(layer, pointCount, points);
    for (Mesh* mesh : layer.m_meshes)
        if (mesh && mesh->m_meshGeometry)
            mesh->m_meshGeometry->m_vertexBaseIndex += base;
    layer.m_meshes.insert(layer.m_meshes.begin(), earlier.begin(), earlier.end());
}

} // namespace LightWaveConversion

bool Object::ReadFileBytes(const char* name, int32_t mode, uint8_t** data, uint32_t* size)
{
    if (mode == kLwoAccessRelease)
        return LightWaveConversion::ReleaseAcquired(data);
    if (mode != kLwoAccessAcquire)
        return true;
    Core::FileStream file;
    if (!name || !file.Open(name))
        return false;
    const uint64_t length = file.GetSize();
    if (length >= LightWaveConversion::kLargestLightWaveFile) {
        ORV_WARNING(LightWaveConversion::kModule) << "LightWave object of 4 GiB or more refused: " << name;
        return false;
    }
    auto* bytes = new uint8_t[length > 0 ? length : 1];
    const uint64_t read = length > 0 ? file.Read(bytes, length) : 0;
    if (read != length) {
        delete[] bytes;
        return false;
    }
    delete[] LightWaveConversion::g_acquiredBytes;
    LightWaveConversion::g_acquiredBytes = bytes;
    *data = bytes;
    *size = static_cast<uint32_t>(length);
    return true;
}

bool Object::CopyMemoryBytes(const char*, int32_t mode, uint8_t** data, uint32_t* size)
{
    if (mode == kLwoAccessRelease)
        return LightWaveConversion::ReleaseAcquired(data);
    if (mode != kLwoAccessAcquire)
        return true;
    auto* bytes = new uint8_t[LightWaveConversion::g_memoryLength > 0 ? LightWaveConversion::g_memoryLength : 1];
    if (LightWaveConversion::g_memoryLength > 0 && LightWaveConversion::g_memoryData)
        std::memcpy(bytes, LightWaveConversion::g_memoryData, LightWaveConversion::g_memoryLength);
    delete[] LightWaveConversion::g_acquiredBytes;
    LightWaveConversion::g_acquiredBytes = bytes;
    *data = bytes;
    *size = LightWaveConversion::g_memoryData ? LightWaveConversion::g_memoryLength : 0;
    return true;
}

bool Object::ReadAndConvertLightWave(const char* readerName, LwoFileAccessFunction hook,
                                     BaseObjectLoaderHandler* handler)
{
    const LwoFileAccessFunction previousHook = LwoFileAccess;
    LwoFileAccess = hook;
    bool result = false;
    {
        LWLibAllocator arena;
        const bool read = ReadLwoFile(readerName, &m_lwoFile);
        LwoFileAccess = previousHook;
        if (!read || !m_lwoFile) {
            FreeLwoFile(m_lwoFile);
            m_lwoFile = nullptr;
        } else {
            result = ConvertLightWave(handler);
            // Converted or not, the parsed file goes with the arena.
            FreeLwoFile(m_lwoFile);
            m_lwoFile = nullptr;
        }
    }
    return result;
}

bool Object::LoadLightWave(const std::string& path, BaseObjectLoaderHandler* handler)
{
    m_name = path;
    m_path = path;
    return ReadAndConvertLightWave(path.c_str(), &Object::ReadFileBytes, handler);
}

bool Object::ConvertLightWaveFromMemory(const uint8_t* data, uint32_t size, BaseObjectLoaderHandler* handler)
{
    m_name = kMemoryName;
    LightWaveConversion::g_memoryData = data;
    LightWaveConversion::g_memoryLength = size;
    const bool result = ReadAndConvertLightWave(kMemoryName, &Object::CopyMemoryBytes, handler);
    LightWaveConversion::g_memoryData = nullptr;
    LightWaveConversion::g_memoryLength = 0;
    return result;
}

bool Object::ConvertLightWave(BaseObjectLoaderHandler* handler)
{
    if (!HasImportProperties(handler))
        return false;
    LwoFile* file = m_lwoFile;
    if (!file)
        return false;
    // Every material exists before the first layer points at one.
    size_t surfaceCount = 0;
    for (const LwoSurface* surface = file->m_surfaces; surface; surface = surface->m_next)
        ++surfaceCount;
    m_surfaces.reserve(m_surfaces.size() + surfaceCount);
    for (LwoSurface* surface = file->m_surfaces; surface; surface = surface->m_next)
        m_surfaces.emplace_back().InitFromSurface(surface, file, handler);
    for (const LwoLayer* source = file->m_layers; source; source = source->m_next)
        AddLayer(ConvertLightWaveLayer(*source, handler));
    // The surfaces go with the reader's arena.
    for (Material& material : m_surfaces)
        material.m_sourceSurface = nullptr;
    return true;
}

ObjectLayer* Object::ConvertLightWaveLayer(const LwoLayer& source, BaseObjectLoaderHandler* handler)
{
    if (!HasImportProperties(handler))
        return nullptr;
    const bool retain = handler->m_importSettings->m_retainVertexData != 0;

    // The runs in file order (the reader keeps the newest first).
    std::vector<const LwoPolygonRun*> runs;
    for (const LwoPolygonRun* run = source.m_runs; run; run = run->m_next)
        runs.push_back(run);
    std::reverse(runs.begin(), runs.end());
    bool patchLayer = false;
    for (const LwoPolygonRun* run : runs)
        patchLayer = patchLayer || run->m_type == LwoId("PTCH") || run->m_type == LwoId("SUBD");

    ObjectLayer* layer = handler->CreateObjectLayer(this);
    if (!layer)
        return nullptr;
    layer->SetParentObject(this);
    layer->m_number = source.m_number;
    layer->m_name = source.m_name ? source.m_name : "";
    ObjectLoadTemporaryBuffers* pools = ObjectLoadTemporaryBuffers::GetInstance();
    pools->Reset();
    const uint32_t pointCount = source.m_points ? static_cast<uint32_t>(std::max(source.m_pointCount, 0)) : 0;
    std::vector<ImportPoint> points(pointCount);
    layer->m_pointCount = pointCount;

    std::vector<LightWaveConversion::MorphAccumulator> morphs;
    std::unordered_map<const LwoVertexMap*, size_t> morphOf;
    std::deque<ImportMapRecord> records; // stable addresses for the weight blocks
    std::unordered_map<const LwoVertexMap*, ImportMapRecord*> recordOf;
    pools->BeginBoneNameTable();
    for (const LwoVertexMap* map = source.m_vertexMaps; map; map = map->m_next) {
        if (map->m_type == LwoId("MORF")) {
            morphOf[map] = morphs.size();
            morphs.push_back({map, std::vector<float>(static_cast<size_t>(pointCount) * 3, 0.0f)});
        }
        ImportMapRecord& record = records.emplace_back();
        record.m_name = map->m_name ? map->m_name : "";
        record.m_map = map;
        recordOf[map] = &record;
    }

    ImportPolygonList polyList;
    uint32_t triangleOffset = 0;
    uint32_t runOrdinal = 0;
    bool anyRun = false;
    for (const LwoPolygonRun* run : runs) {
        if (run->m_polygonCount <= 0 || !run->m_polygons)
            continue;
        anyRun = true;
        pools->Reset();
        if (run->m_type == LwoId("BONE"))
            continue;
        if (run->m_type == LwoId("CURV")) {
            CurveGroup group;
            BuildCurveGroup(group, *run, source.m_points);
            if (!group.m_curves.empty())
                layer->m_curves.push_back(std::move(group));
            continue;
        }

        // a, b: the point records afresh, with their map links and weights.
        for (uint32_t p = 0; p < pointCount; ++p) {
            ImportPoint& point = points[p];
            point = ImportPoint{};
            const LwoPoint& sourcePoint = source.m_points[p];
            point.m_sourcePoint = &sourcePoint;
            std::copy(sourcePoint.m_position, sourcePoint.m_position + 3, point.m_position);
            for (int32_t r = 0; r < sourcePoint.m_mapRefCount; ++r) {
                const LwoMapRef& ref = sourcePoint.m_mapRefs[r];
                const LwoVertexMap* map = ref.m_map;
                const float* value = LightWaveConversion::MapValue(map, ref.m_index);
                if (!value || map->m_perPolygon)
                    continue;
                ImportMapKind kind;
                if (map->m_type == LwoId("WGHT")) {
                    const float w = value[0];
                    const char* name = map->m_name ? map->m_name : "";
                    if (LightWaveConversion::IsGrowthMapName(name))
                        point.m_growth = w;
                    else if (strcasecmp(name, "hairspawn") == 0)
                        point.m_hairSpawn = w;
                    else if (strcasecmp(name, "X") == 0)
                        point.m_xValue = w;
                    else if (w > 0.0f)
                        AddImportWeight(*pools, point, recordOf[map], w);
                    continue;
                }
                if (map->m_type == LwoId("MORF")) {
                    if (map->m_dimension >= 3)
                        std::copy(value, value + 3, &morphs[morphOf[map]].m_deltas[static_cast<size_t>(p) * 3]);
                    continue;
                }
                if (map->m_type == LwoId("MNVW"))
                    kind = kImportMapDiscontinuous;
                else if (map->m_type == LwoId("RGB ") || map->m_type == LwoId("RGBA"))
                    kind = kImportMapColour;
                else if (map->m_type == LwoId("TXUV"))
                    kind = kImportMapTexture;
                else if (map->m_type == LwoId("NORM"))
                    kind = kImportMapNormal;
                else
                    kind = kImportMapOther;
                MapLink* link = pools->m_mapLinkBuffer.AllocateItem();
                link->m_map = map;
                link->m_index = static_cast<uint32_t>(ref.m_index);
                link->m_next = point.m_mapLinks[kind];
                point.m_mapLinks[kind] = link;
            }
        }

        // c: the run's polygons through the passes.
        AllocatePolygonList(polyList, static_cast<uint32_t>(run->m_polygonCount), CountRunCorners(*run));
        layer->BuildPolygonsFromLightWave(m_lwoFile, polyList, *run, points.data(), runOrdinal++);
        SortPolygonList(polyList);
        if (polyList.m_numPolygons > 0) {
            const bool patchRun = run->m_type == LwoId("PTCH") || run->m_type == LwoId("SUBD");
            const size_t firstMesh = layer->m_meshes.size();
            ComputeTangents(points.data(), pointCount);
            {
                FertilizerContext fertilizer;
                ComputeFertilizerTimes(fertilizer, points.data(), pointCount);
            }
            AssembleMeshes(polyList, points.data(), static_cast<uint32_t>(m_surfaces.size()), *layer, *handler, false,
                           patchLayer && patchRun, triangleOffset);
            BuildBoneTable(pointCount, points.data(), pools->m_boneNames, pools->m_allowBoneNameAdditions);
            ComputePointNormals(pointCount, points.data(), polyList);
            LightWaveConversion::RemapNewMeshes(*layer, firstMesh, pointCount, points.data());
        }
        // d
        if (retain)
            BuildRetainedVertexData(*layer, pointCount, points.data(), *handler);
    }

    // A layer of points alone keeps them as a point cloud.
    if (!anyRun && retain && layer->m_vertices.empty()) {
        layer->m_vertices.assign(pointCount, ObjectVertex());
        for (uint32_t p = 0; p < pointCount; ++p) {
            const LwoPoint& sourcePoint = source.m_points[p];
            ObjectVertex& vertex = layer->m_vertices[p];
            std::copy(sourcePoint.m_position, sourcePoint.m_position + 3, vertex.m_position);
            vertex.m_normal[0] = vertex.m_normal[1] = 0.0f;
            vertex.m_normal[2] = 1.0f;
            vertex.m_scalar = 0.0f;
            for (int32_t r = 0; r < sourcePoint.m_mapRefCount; ++r) {
                const LwoVertexMap* map = sourcePoint.m_mapRefs[r].m_map;
                const float* value = LightWaveConversion::MapValue(map, sourcePoint.m_mapRefs[r].m_index);
                if (!value || map->m_perPolygon)
                    continue;
                if (map->m_type == LwoId("RGBA") && map->m_dimension >= 4)
                    vertex.m_colour = Core::Colour::ToPackedARGB(value[0], value[1], value[2], value[3]);
                else if (map->m_type == LwoId("RGB ") && map->m_dimension >= 3)
                    vertex.m_colour = Core::Colour::ToPackedARGB(value[0], value[1], value[2], 1.0f);
            }
        }
        layer->m_numVertices = pointCount;
    }

    for (const LightWaveConversion::MorphAccumulator& accumulator : morphs) {
        BaseMorph* morph = handler->CreateMorph(layer);
        if (!morph)
            continue;
        morph->m_name = accumulator.m_map->m_name ? accumulator.m_map->m_name : "";
        morph->m_pointCount = pointCount;
        morph->m_points.assign(static_cast<size_t>(pointCount) * 4, 1.0f);
        for (uint32_t p = 0; p < pointCount; ++p)
            std::copy_n(&accumulator.m_deltas[static_cast<size_t>(p) * 3], 3,
                        &morph->m_points[static_cast<size_t>(p) * 4]);
        morph->Prepare();
        layer->m_morphs.push_back(morph);
    }

    std::copy(source.m_pivot, source.m_pivot + 3, layer->m_pivot);
    layer->Finalise();
    pools->Release();
    return layer;
}

} // namespace Orvane::OrvaneResource
