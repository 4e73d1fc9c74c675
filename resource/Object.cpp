#include "resource/Object.h"

#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/FileSignature.h"
#include "resource/WholeFile.h"
#include "resource/lightwave/LWLibAllocator.h"
#include "resource/lightwave/LwoFile.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <unordered_map>

namespace Orvane::OrvaneResource {

static_assert(sizeof(MaterialDescription) == ObjectSurface::kMaterialRows * 16,
              "a surface's material record is 47 rows of four floats");

namespace {

constexpr const char* kModule = "Object";

// The readers other than LightWave's take every option from the import settings.
bool HasImportSettings(const BaseObjectLoaderHandler* handler)
{
    if (handler && handler->m_importSettings)
        return true;
    ORV_LOG_AT(2, kModule, __LINE__, "importProperties") << "Error: import properties must be supplied.";
    return false;
}

// The check every reader but LightWave's makes first; no reader of the format follows it
// in this build, so the load fails either way.
bool ReaderMissing(const BaseObjectLoaderHandler* handler)
{
    HasImportSettings(handler);
    return false;
}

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

ObjectLayer::~ObjectLayer() = default;

std::vector<int32_t> ObjectLayer::CollectMaterialGroups() const
{
    std::vector<int32_t> groups;
    for (const ObjectPolygon& polygon : m_polygons)
        if (polygon.m_surface >= 0 && std::find(groups.begin(), groups.end(), polygon.m_surface) == groups.end())
            groups.push_back(polygon.m_surface);
    return groups;
}

ObjectLoader::~ObjectLoader() = default;

ObjectLayer* ObjectLoader::CreateLayer() { return new ObjectLayer(); }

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
                ObjectSurface entry;
                std::string name = surface->m_name ? surface->m_name : "";
                if (name.compare(0, prefix.size(), prefix) == 0)
                    name.erase(0, prefix.size());
                entry.m_name = name;
                for (int i = 0; i < 3; ++i)
                    entry.m_loadedMaterial.m_colour[i] = surface->m_colour.m_value[i];
                entry.m_loadedMaterial.m_colour[3] = 1.0f;
                entry.m_material = entry.m_loadedMaterial;
                surfaceIndex[surface] = static_cast<int32_t>(m_surfaces.size());
                m_surfaces.push_back(std::move(entry));
            }
            for (const LwoLayer* source = file->m_layers; source; source = source->m_next) {
                ObjectLayer* layer = loader ? loader->CreateLayer() : new ObjectLayer();
                if (!layer)
                    continue;
                layer->m_number = source->m_number;
                layer->m_name = source->m_name ? source->m_name : "";
                std::copy(source->m_pivot, source->m_pivot + 3, layer->m_pivot);
                layer->m_points.reserve(static_cast<size_t>(std::max(source->m_pointCount, 0)) * 3);
                for (int32_t p = 0; p < source->m_pointCount; ++p)
                    layer->m_points.insert(layer->m_points.end(), source->m_points[p].m_position,
                                           source->m_points[p].m_position + 3);
                for (int32_t q = 0; q < source->m_polygonCount; ++q) {
                    const LwoPolygon& polygon = source->m_polygons[q];
                    // Faces and patches are surfaces; curves, bones and the like are not.
                    if (polygon.m_type != LwoId("FACE") && polygon.m_type != LwoId("PTCH"))
                        continue;
                    ObjectPolygon entry;
                    entry.m_firstCorner = static_cast<uint32_t>(layer->m_corners.size());
                    for (int32_t c = 0; c < polygon.m_cornerCount; ++c) {
                        const int32_t point = polygon.m_corners[c].m_point;
                        if (point >= 0 && point < source->m_pointCount)
                            layer->m_corners.push_back(static_cast<uint32_t>(point));
                    }
                    entry.m_cornerCount = static_cast<uint32_t>(layer->m_corners.size()) - entry.m_firstCorner;
                    const auto found = surfaceIndex.find(polygon.m_surface);
                    entry.m_surface = found != surfaceIndex.end() ? found->second : -1;
                    layer->m_polygons.push_back(entry);
                }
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
                for (int axis = 0; axis < 3; ++axis) {
                    layer->m_boundsMin[axis] = layer->m_points.empty() ? 0.0f : FLT_MAX;
                    layer->m_boundsMax[axis] = layer->m_points.empty() ? 0.0f : -FLT_MAX;
                }
                for (size_t i = 0; i < layer->m_points.size(); ++i) {
                    const size_t axis = i % 3;
                    layer->m_boundsMin[axis] = std::min(layer->m_boundsMin[axis], layer->m_points[i]);
                    layer->m_boundsMax[axis] = std::max(layer->m_boundsMax[axis], layer->m_points[i]);
                }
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
    Core::MemStream file;
    if (!ReadWholeFile(path, file)) {
        ORV_WARNING(kModule) << "unable to open LightWave object: " << path;
        return false;
    }
    if (!LoadLightWaveFromMemory(file.GetData(), static_cast<size_t>(file.GetSize()), handler))
        return false;
    m_name = path;
    m_path = path;
    return true;
}

// The OBJ, Cinema 4D, FBX and SVG readers are not part of this build yet: with import
// settings they answer false without touching the file.
bool Object::LoadOBJ(const std::string&, BaseObjectLoaderHandler* handler, void*, int32_t)
{
    return ReaderMissing(handler);
}

bool Object::LoadC4D(const std::string&, BaseObjectLoaderHandler* handler, void*)
{
    return ReaderMissing(handler);
}

bool Object::LoadFBX(const std::string&, BaseObjectLoaderHandler* handler, void*)
{
    return ReaderMissing(handler);
}

bool Object::LoadSVG(const std::string&, BaseObjectLoaderHandler* handler, void*)
{
    return ReaderMissing(handler);
}

bool Object::LoadFromCache(const std::string&, const std::string&, BaseObjectLoaderHandler*,
                           const FileSignatureRecord&)
{
    return false;
}

bool Object::SaveCache(Core::Stream&, const FileSignatureRecord&) { return false; }

} // namespace Orvane::OrvaneResource
