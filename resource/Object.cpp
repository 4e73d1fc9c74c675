#include "resource/Object.h"

#include "Core/Renderer/BaseTexture.h"
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/FileSignature.h"
#include "resource/ImportRecords.h"
#include "resource/ObjectImportPasses.h"
#include "resource/ObjectImportWeights.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/WavefrontObjLoader.h"
#include "resource/WholeFile.h"
#include "resource/lightwave/LWLibAllocator.h"
#include "resource/lightwave/LwoFile.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "Object";
// LightWave objects are read with 32-bit sizes.
constexpr uint64_t kLargestLightWaveFile = uint64_t{1} << 32;

} // namespace

namespace ObjectMemoryRead {

// The bytes the reader's file-access hook serves while a load from memory runs (one read at
// a time, main thread).
const uint8_t* g_data = nullptr;
uint32_t g_size = 0;

bool Access(const char*, int32_t mode, uint8_t** data, uint32_t* size)
{
    if (mode == kLwoAccessAcquire) {
        if (!g_data)
            return false;
        *data = const_cast<uint8_t*>(g_data);
        *size = g_size;
        return true;
    }
    if (mode == kLwoAccessRelease) {
        *data = nullptr;
        return true;
    }
    return false;
}

uint32_t ReadBigEndian(const uint8_t* at)
{
    return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
           (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]);
}

} // namespace ObjectMemoryRead

namespace ObjectLightWaveLayer {

using SurfaceIndex = std::unordered_map<const LwoSurface*, int32_t>;

void Normalise(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int axis = 0; axis < 3; ++axis)
        v[axis] = length > 0.0f ? v[axis] / length : 0.0f;
}

// The layer's vertices, its faces and patches grouped by material (one mesh part each, in
// order of the material's first use, polygons without a material last as a part of their
// own) so that each part is one run of the triangle list. Corner normals are the reader's
// corner normals, or the polygon's where a corner has none; vertex normals the normalised
// sum of the normals of the polygons around the vertex.
void Fill(ObjectLayer& layer, const LwoLayer& source, const SurfaceIndex& surfaceIndex,
          MaterialList& surfaces, ObjectLoader* loader)
{
    const uint32_t pointCount = static_cast<uint32_t>(std::max(source.m_pointCount, 0));
    layer.m_numVertices = pointCount;
    layer.m_pointCount = pointCount;
    layer.m_vertices.assign(pointCount, ObjectVertex());
    for (uint32_t p = 0; p < pointCount; ++p)
        std::copy(source.m_points[p].m_position, source.m_points[p].m_position + 3, layer.m_vertices[p].m_position);

    std::vector<int32_t> materials;                // in order of first use, -1 last
    std::vector<std::vector<int32_t>> polygonsOf; // source polygons of each material
    for (int32_t q = 0; q < source.m_polygonCount; ++q) {
        const LwoPolygon& polygon = source.m_polygons[q];
        // Faces and patches are surfaces; curves, bones and the like are not.
        if (polygon.m_type != LwoId("FACE") && polygon.m_type != LwoId("PTCH"))
            continue;
        const auto found = surfaceIndex.find(polygon.m_surface);
        const int32_t material = found != surfaceIndex.end() ? found->second : -1;
        const auto at = std::find(materials.begin(), materials.end(), material);
        if (at == materials.end()) {
            materials.push_back(material);
            polygonsOf.emplace_back(1, q);
        } else {
            polygonsOf[static_cast<size_t>(at - materials.begin())].push_back(q);
        }
    }
    const auto none = std::find(materials.begin(), materials.end(), -1);
    if (none != materials.end() && none + 1 != materials.end()) {
        const size_t i = static_cast<size_t>(none - materials.begin());
        std::rotate(materials.begin() + static_cast<std::ptrdiff_t>(i),
                    materials.begin() + static_cast<std::ptrdiff_t>(i) + 1, materials.end());
        std::rotate(polygonsOf.begin() + static_cast<std::ptrdiff_t>(i),
                    polygonsOf.begin() + static_cast<std::ptrdiff_t>(i) + 1, polygonsOf.end());
    }

    // UV sets: the first four texture maps by name in file order; a corner takes its point's
    // coordinates from the per-point map of the set's name (0, 0 where it has none).
    std::vector<std::string> setNames;
    for (const LwoVertexMap* map = source.m_vertexMaps; map; map = map->m_next) {
        const std::string name = map->m_name ? map->m_name : "";
        if (map->m_type == LwoId("TXUV") && setNames.size() < PolygonContainer::kMaxUVSets &&
            std::find(setNames.begin(), setNames.end(), name) == setNames.end())
            setNames.push_back(name);
    }
    std::vector<std::vector<float>> pointUVs(setNames.size(), std::vector<float>(static_cast<size_t>(pointCount) * 2));
    for (uint32_t set = 0; set < setNames.size(); ++set) {
        layer.m_polygons.AddUVSet(set);
        for (const LwoVertexMap* map = source.m_vertexMaps; map; map = map->m_next) {
            if (map->m_type != LwoId("TXUV") || map->m_perPolygon || !map->m_values || map->m_dimension < 2 ||
                setNames[set] != (map->m_name ? map->m_name : ""))
                continue;
            for (int32_t r = 0; r < map->m_recordCount; ++r) {
                const int32_t point = map->m_points[r];
                if (point < 0 || static_cast<uint32_t>(point) >= pointCount)
                    continue;
                const float* value = &map->m_values[static_cast<size_t>(r) * static_cast<size_t>(map->m_dimension)];
                pointUVs[set][static_cast<size_t>(point) * 2] = value[0];
                pointUVs[set][static_cast<size_t>(point) * 2 + 1] = value[1];
            }
        }
    }

    // Weight maps: per vertex the weights of the per-point maps that name it, map index
    // by first appearance of the map's name.
    std::vector<std::string> weightNames;
    std::vector<std::vector<WeightMapEntry>> weightsOf(pointCount);
    for (const LwoVertexMap* map = source.m_vertexMaps; map; map = map->m_next) {
        if (map->m_type != LwoId("WGHT") || map->m_perPolygon)
            continue;
        const std::string name = map->m_name ? map->m_name : "";
        const auto at = std::find(weightNames.begin(), weightNames.end(), name);
        const auto index = static_cast<uint32_t>(at - weightNames.begin());
        if (at == weightNames.end())
            weightNames.push_back(name);
        if (!map->m_values || map->m_dimension < 1)
            continue;
        for (int32_t r = 0; r < map->m_recordCount; ++r) {
            const int32_t point = map->m_points[r];
            if (point >= 0 && static_cast<uint32_t>(point) < pointCount)
                weightsOf[static_cast<size_t>(point)].push_back(
                    {index, map->m_values[static_cast<size_t>(r) * static_cast<size_t>(map->m_dimension)]});
        }
    }
    if (!weightNames.empty()) {
        layer.m_weightMapLists.resize(pointCount);
        for (uint32_t p = 0; p < pointCount; ++p) {
            layer.m_weightMapLists[p] = {static_cast<uint32_t>(weightsOf[p].size()),
                                         static_cast<uint32_t>(layer.m_weightMapEntries.size())};
            layer.m_weightMapEntries.insert(layer.m_weightMapEntries.end(), weightsOf[p].begin(), weightsOf[p].end());
        }
    }

    std::vector<float> vertexNormals(static_cast<size_t>(pointCount) * 3, 0.0f);
    std::vector<uint32_t> localIndex(pointCount, UINT32_MAX);
    uint32_t firstTriangle = 0;
    for (size_t group = 0; group < materials.size(); ++group) {
        Mesh* mesh = loader ? loader->CreateMesh() : new Mesh();
        MeshGeometry* geometry = loader ? loader->CreateMeshGeometry() : new MeshGeometry();
        mesh->m_layer = &layer;
        mesh->m_material = materials[group] >= 0 ? &surfaces[static_cast<size_t>(materials[group])] : nullptr;
        mesh->m_meshGeometry = geometry;
        mesh->m_partIndex = static_cast<uint32_t>(group);
        std::fill(mesh->m_boundsMin, mesh->m_boundsMin + 3, FLT_MAX);
        std::fill(mesh->m_boundsMax, mesh->m_boundsMax + 3, -FLT_MAX);
        geometry->m_firstTriangle = firstTriangle;
        for (const int32_t q : polygonsOf[group]) {
            const LwoPolygon& polygon = source.m_polygons[q];
            std::vector<uint32_t> corners;
            std::vector<const float*> normals;
            for (int32_t c = 0; c < polygon.m_cornerCount; ++c) {
                const LwoCorner& corner = polygon.m_corners[c];
                if (corner.m_point < 0 || static_cast<uint32_t>(corner.m_point) >= pointCount)
                    continue;
                corners.push_back(static_cast<uint32_t>(corner.m_point));
                const bool own = corner.m_normal[0] != 0.0f || corner.m_normal[1] != 0.0f || corner.m_normal[2] != 0.0f;
                normals.push_back(own ? corner.m_normal : polygon.m_normal);
            }
            const uint32_t n = static_cast<uint32_t>(corners.size());
            const uint32_t index = layer.m_polygons.AddPolygon(n, materials[group]);
            std::copy(corners.begin(), corners.end(), layer.m_polygons.GetIndices(index));
            float* cornerNormals = n > 0 ? layer.m_polygons.GetNormals(index) : nullptr;
            for (uint32_t set = 0; set < setNames.size(); ++set) {
                float* uvs = n > 0 ? layer.m_polygons.GetUVs(index, set) : nullptr;
                for (uint32_t k = 0; k < n; ++k)
                    std::copy_n(&pointUVs[set][static_cast<size_t>(corners[k]) * 2], 2, uvs + k * 2);
            }
            for (uint32_t k = 0; k < n; ++k) {
                std::copy(normals[k], normals[k] + 3, cornerNormals + k * 3);
                for (int axis = 0; axis < 3; ++axis)
                    vertexNormals[corners[k] * 3 + axis] += polygon.m_normal[axis];
                if (localIndex[corners[k]] == UINT32_MAX) {
                    localIndex[corners[k]] = static_cast<uint32_t>(geometry->m_vertexMap.size());
                    geometry->m_vertexMap.push_back(corners[k]);
                    const float* position = layer.m_vertices[corners[k]].m_position;
                    for (int axis = 0; axis < 3; ++axis) {
                        mesh->m_boundsMin[axis] = std::min(mesh->m_boundsMin[axis], position[axis]);
                        mesh->m_boundsMax[axis] = std::max(mesh->m_boundsMax[axis], position[axis]);
                    }
                }
                geometry->m_polygonIndices.push_back(localIndex[corners[k]]);
            }
            geometry->m_polygonSizes.push_back(n);
            for (uint32_t k = 2; k < n; ++k)
                geometry->m_triangleIndices.insert(geometry->m_triangleIndices.end(),
                                                   {localIndex[corners[0]], localIndex[corners[k - 1]],
                                                    localIndex[corners[k]]});
        }
        for (const uint32_t vertex : geometry->m_vertexMap)
            localIndex[vertex] = UINT32_MAX;
        geometry->m_numPolygons = static_cast<uint32_t>(geometry->m_polygonSizes.size());
        geometry->m_numPolygonIndices = static_cast<uint32_t>(geometry->m_polygonIndices.size());
        geometry->m_numVertices = static_cast<uint32_t>(geometry->m_vertexMap.size());
        geometry->m_numTriangles = static_cast<uint32_t>(geometry->m_triangleIndices.size() / 3);
        if (geometry->m_numVertices == 0) {
            std::fill(mesh->m_boundsMin, mesh->m_boundsMin + 3, 0.0f);
            std::fill(mesh->m_boundsMax, mesh->m_boundsMax + 3, 0.0f);
        }
        firstTriangle += geometry->m_numTriangles;
        layer.m_meshes.push_back(mesh);
    }
    for (uint32_t p = 0; p < pointCount; ++p) {
        Normalise(&vertexNormals[p * 3]);
        std::copy(&vertexNormals[p * 3], &vertexNormals[p * 3] + 3, layer.m_vertices[p].m_normal);
    }

    // Without parts the layer's bounds are those of its points.
    for (int axis = 0; axis < 3; ++axis) {
        layer.m_boundsMin[axis] = pointCount == 0 ? 0.0f : FLT_MAX;
        layer.m_boundsMax[axis] = pointCount == 0 ? 0.0f : -FLT_MAX;
    }
    for (const ObjectVertex& vertex : layer.m_vertices)
        for (int axis = 0; axis < 3; ++axis) {
            layer.m_boundsMin[axis] = std::min(layer.m_boundsMin[axis], vertex.m_position[axis]);
            layer.m_boundsMax[axis] = std::max(layer.m_boundsMax[axis], vertex.m_position[axis]);
        }
}

} // namespace ObjectLightWaveLayer

bool Object::HasImportProperties(const BaseObjectLoaderHandler* handler)
{
    if (handler && handler->m_importSettings)
        return true;
    ORV_LOG_AT(2, kModule, __LINE__, "importProperties") << "Error: import properties must be supplied.";
    return false;
}

ObjectLoader::~ObjectLoader() = default;

ObjectLayer* ObjectLoader::CreateLayer() { return new ObjectLayer(); }

Mesh* ObjectLoader::CreateMesh() { return new Mesh(); }

MeshGeometry* ObjectLoader::CreateMeshGeometry() { return new MeshGeometry(); }

Object::~Object() { Clear(); }

void Object::Clear()
{
    for (ObjectLayer* layer : m_layers)
        delete layer;
    m_layers.clear();
    m_surfaces.clear();
}

ObjectLayer* Object::FindLayer(int32_t number) const
{
    for (ObjectLayer* layer : m_layers)
        if (layer->m_number == number)
            return layer;
    return nullptr;
}

bool Object::LoadLightWaveFromMemory(const void* data, size_t size, ObjectLoader* loader)
{
    Clear();
    m_name = kMemoryName;
    // The reader's file hook hands sizes on as 32 bits: a larger object would be cut.
    if (static_cast<uint64_t>(size) >= kLargestLightWaveFile) {
        ORV_WARNING(kModule) << "LightWave object of 4 GiB or more refused: " << m_name;
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < 12 || std::memcmp(bytes, "FORM", 4) != 0 || std::memcmp(bytes + 8, "LWO2", 4) != 0) {
        ORV_WARNING(kModule) << "Not a LightWave object: " << m_name;
        return false;
    }
    // The form may claim fewer bytes than given (trailing data is not read) or more (a cut
    // file is read as far as it goes).
    const uint64_t formEnd = static_cast<uint64_t>(ObjectMemoryRead::ReadBigEndian(bytes + 4)) + 8;
    const uint64_t readable = std::min<uint64_t>({formEnd, size, UINT32_MAX});
    if (formEnd > size)
        ORV_WARNING(kModule) << "LightWave object cut short: " << m_name;
    if (auto* handler = dynamic_cast<BaseObjectLoaderHandler*>(loader))
        return ConvertLightWaveFromMemory(bytes, static_cast<uint32_t>(readable), handler);

    const LwoFileAccessFunction previousAccess = LwoFileAccess;
    ObjectMemoryRead::g_data = bytes;
    ObjectMemoryRead::g_size = static_cast<uint32_t>(readable);
    LwoFileAccess = &ObjectMemoryRead::Access;
    {
        LWLibAllocator arena;
        LwoFile* file = nullptr;
        const bool read = ReadLwoFile(m_name.c_str(), &file);
        if (read && file) {
            // Surfaces in file order; the reader prefixes each name with the file name.
            const std::string prefix = m_name + ".";
            std::unordered_map<const LwoSurface*, int32_t> surfaceIndex;
            for (const LwoSurface* surface = file->m_surfaces; surface; surface = surface->m_next) {
                surfaceIndex[surface] = static_cast<int32_t>(m_surfaces.size());
                ObjectSurface& entry = m_surfaces.emplace_back();
                std::string name = surface->m_name ? surface->m_name : "";
                if (name.compare(0, prefix.size(), prefix) == 0)
                    name.erase(0, prefix.size());
                entry.m_name = name;
                for (int i = 0; i < 3; ++i)
                    entry.m_loadedMaterial.m_colour[i] = surface->m_colour.m_value[i];
                entry.m_loadedMaterial.m_colour[3] = 1.0f;
                entry.m_material = entry.m_loadedMaterial;
            }
            for (const LwoLayer* source = file->m_layers; source; source = source->m_next) {
                ObjectLayer* layer = loader ? loader->CreateLayer() : new ObjectLayer();
                if (!layer)
                    continue;
                layer->SetParentObject(this);
                layer->m_number = source->m_number;
                layer->m_name = source->m_name ? source->m_name : "";
                std::copy(source->m_pivot, source->m_pivot + 3, layer->m_pivot);
                ObjectLightWaveLayer::Fill(*layer, *source, surfaceIndex, m_surfaces, loader);
                // Weight maps by name; the first four UV sets name the layer's UV slots.
                uint32_t uvSets = 0;
                for (const LwoVertexMap* map = source->m_vertexMaps; map; map = map->m_next) {
                    const std::string mapName = map->m_name ? map->m_name : "";
                    if (map->m_type == LwoId("WGHT") && !map->m_perPolygon &&
                        std::find(layer->m_weightMapNames.begin(), layer->m_weightMapNames.end(), mapName) ==
                            layer->m_weightMapNames.end())
                        layer->m_weightMapNames.push_back(mapName);
                    if (map->m_type == LwoId("TXUV") && uvSets < 4 &&
                        std::find(layer->m_uvSetNames, layer->m_uvSetNames + uvSets, mapName) ==
                            layer->m_uvSetNames + uvSets)
                        layer->m_uvSetNames[uvSets++] = mapName;
                }
                layer->Finalise();
                m_layers.push_back(layer);
            }
        }
        FreeLwoFile(file);
    }
    LwoFileAccess = previousAccess;
    ObjectMemoryRead::g_data = nullptr;
    ObjectMemoryRead::g_size = 0;
    return true;
}

// ---- Readers of model files ---------------------------------------------------------

bool Object::LoadLightWaveObject(const std::string& path, BaseObjectLoaderHandler* handler, void*)
{
    Clear();
    return LoadLightWave(path, handler);
}

// One layer "Layer1" (number 0) with a material per OBJ material name. Point records keep
// the file's position order, scaled and with z negated under flip Z; a vertex limit below
// the position count leaves the later positions out, and faces naming them are skipped.
bool Object::LoadOBJ(const std::string& path, BaseObjectLoaderHandler* handler, void*, int32_t extraElementLimit)
{
    if (!HasImportProperties(handler))
        return false;
    const ObjectLoadOptions& options = *handler->m_importSettings;
    m_name = path;
    m_path = path;

    WavefrontObjData data;
    if (!WavefrontObjLoader::Load(data, path))
        return false;
    const uint32_t positionCount = data.m_positions.GetCount();
    const uint32_t pointCount =
        extraElementLimit < 0 ? positionCount : static_cast<uint32_t>(extraElementLimit);
    if (pointCount == 0 || positionCount == 0)
        return false;

    const size_t firstMaterial = m_surfaces.size();
    for (uint32_t m = 0; m < data.m_materialNames.GetCount(); ++m) {
        Material& material = m_surfaces.emplace_back();
        material.InitDefault(handler);
        material.m_name = *data.m_materialNames.At(m);
    }
    const uint32_t materialCount = static_cast<uint32_t>(m_surfaces.size() - firstMaterial);

    ObjectLoadTemporaryBuffers* pools = ObjectLoadTemporaryBuffers::GetInstance();
    pools->Reset();
    ObjectLayer* layer = handler->CreateObjectLayer(this);
    if (!layer) {
        pools->Release();
        return false;
    }
    layer->SetParentObject(this);
    layer->m_number = 0;
    layer->m_name = "Layer1";

    const float scale = options.m_sceneScale;
    const bool flipZ = options.m_flipZAxis != 0;
    std::vector<ImportPoint> points(pointCount);
    for (uint32_t p = 0; p < std::min(pointCount, positionCount); ++p) {
        const float* position = data.m_positions.At(p)->m_v;
        points[p].m_position[0] = position[0] * scale;
        points[p].m_position[1] = position[1] * scale;
        points[p].m_position[2] = position[2] * scale * (flipZ ? -1.0f : 1.0f);
    }
    layer->m_pointCount = pointCount;

    uint32_t skippedFaces = 0;
    uint32_t triangleOffset = 0;
    ImportPolygonList polyList;
    for (uint32_t g = 0; g < data.m_groups.GetCount(); ++g) {
        const WavefrontObjGroup& run = *data.m_groups.At(g);
        if (run.m_faceCount <= 0)
            continue;
        uint32_t cornerCount = 0;
        for (int32_t f = 0; f < run.m_faceCount; ++f)
            cornerCount += data.m_faces.At(run.m_firstFace + static_cast<uint32_t>(f))->m_cornerCount;
        AllocatePolygonList(polyList, static_cast<uint32_t>(run.m_faceCount), cornerCount);
        layer->BuildPolygonsFromObj(polyList, data, g, points.data(), pointCount, options.m_flipUVs != 0, flipZ,
                                    skippedFaces);
        SortPolygonList(polyList);
        ComputeSmoothingGroupNormals(points.data(), pointCount);
        AssembleMeshes(polyList, points.data(), materialCount, *layer, *handler, false, false, triangleOffset);
        ComputePointNormals(pointCount, points.data(), polyList);
    }
    if (skippedFaces > 0)
        ORV_WARNING(kModule) << skippedFaces << " faces name points past the vertex limit and are left out: " << path;
    RemapMeshIndices(*layer, pointCount, points.data());
    if (options.m_retainVertexData != 0)
        BuildRetainedVertexData(*layer, pointCount, points.data(), *handler);
    layer->Finalise();
    AddLayer(layer);
    pools->Release();
    return true;
}

// ---- Object caches ---------------------------------------------------------------------

bool Object::WriteCache(Core::Stream& stream, const FileSignatureRecord& signature) const
{
    uint8_t header[kCacheHeaderBytes] = {};
    const int32_t version = kCacheVersion;
    std::memcpy(header, &version, 4);
    std::memcpy(header + 4, m_name.data(), std::min<size_t>(m_name.size(), kCacheNameBytes));
    const uint32_t words[5] = {signature.m_headCrc, signature.m_size, signature.m_settingsCrc,
                               static_cast<uint32_t>(m_surfaces.size()), static_cast<uint32_t>(m_layers.size())};
    std::memcpy(header + 4 + kCacheNameBytes, words, sizeof(words));
    bool written = stream.Write(header, sizeof(header)) == sizeof(header);
    for (const ObjectSurface& material : m_surfaces)
        written = material.WriteRecord(stream) && written;
    for (const ObjectLayer* layer : m_layers)
        layer->WriteRecord(stream);
    return written;
}

bool Object::ReadCache(Core::Stream& stream, const std::string& sourcePath, BaseObjectLoaderHandler* handler,
                       const FileSignatureRecord& signature)
{
    uint8_t header[kCacheHeaderBytes] = {};
    if (!handler || stream.Read(header, sizeof(header)) != sizeof(header))
        return false;
    int32_t version = 0;
    uint32_t words[5] = {};
    std::memcpy(&version, header, 4);
    std::memcpy(words, header + 4 + kCacheNameBytes, sizeof(words));
    if (version != kCacheVersion || words[0] != signature.m_headCrc || words[1] != signature.m_size ||
        words[2] != signature.m_settingsCrc)
        return false;
    m_name = sourcePath;
    m_path = sourcePath;

    // The layers point at the materials: all materials are read before the first layer.
    for (uint32_t m = 0; m < words[3]; ++m) {
        if (!m_surfaces.emplace_back().ReadRecord(stream, handler)) {
            m_surfaces.pop_back();
            ORV_WARNING(kModule) << "Object cache ends inside a material record: " << sourcePath;
            return false;
        }
    }
    for (uint32_t l = 0; l < words[4]; ++l) {
        ObjectLayer* layer = handler->CreateObjectLayer(this);
        if (!layer)
            continue;
        layer->SetParentObject(this);
        if (layer->ReadRecord(stream, *handler)) {
            layer->Finalise();
            AddLayer(layer);
        } else {
            delete layer;
        }
    }
    return true;
}

bool Object::LoadFromCache(const std::string& cachePath, const std::string& sourcePath, BaseObjectLoaderHandler* handler,
                           const FileSignatureRecord& signature)
{
    Core::FileStream file;
    bool opened = file.Open(cachePath);
    if (!opened && Core::BaseFileStream::GetMountedArchive()) {
        // A cache the project archive lacks may sit on disk.
        Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
        opened = file.Open(cachePath);
    }
    if (!opened)
        return false;
    ORV_LOG_AT(0, kModule, __LINE__, "") << "Loading object from cache: " << cachePath;
    const bool read = ReadCache(file, sourcePath, handler, signature);
    file.Close();
    return read;
}

void Object::GetTextureFiles(std::vector<std::string>& files) const
{
    static constexpr MaterialSettings::TextureSlot kListed[] = {
        MaterialSettings::kColourTexture, MaterialSettings::kNormalMap,           MaterialSettings::kDiffuseMap,
        MaterialSettings::kSpecularMap,   MaterialSettings::kAlphaMap,            MaterialSettings::kAmbientOcclusionMap,
        MaterialSettings::kRoughnessMap,  MaterialSettings::kMetallicnessMap};
    for (const ObjectSurface& material : m_surfaces)
        for (const MaterialSettings::TextureSlot slot : kListed)
            if (const Core::BaseTexture* texture = material.m_material.m_textures[slot].m_texture)
                Material::AddTextureFileName(files, texture->GetName());
}

} // namespace Orvane::OrvaneResource
