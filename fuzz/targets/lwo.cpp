// LightWave objects: the whole file through the object reader's file-access hook, read
// into its own arena, then every point, polygon, corner and vertex map of the model
// walked the way the mesh builder does.
#include "fuzz/FuzzTarget.h"

#include "resource/lightwave/LWLibAllocator.h"
#include "resource/lightwave/LwoFile.h"

#include <cstring>
#include <vector>

namespace LwoFuzz {

namespace Res = ::Orvane::OrvaneResource;

// What the walks add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;

const uint8_t* g_data = nullptr;
size_t g_size = 0;

// Hands out an exactly sized heap copy, so the sanitizer sees any read outside the file.
bool Access(const char*, int32_t mode, uint8_t** data, uint32_t* size)
{
    if (mode == Res::kLwoAccessAcquire) {
        *data = new uint8_t[g_size + (g_size == 0 ? 1 : 0)];
        if (g_size != 0)
            std::memcpy(*data, g_data, g_size);
        *size = static_cast<uint32_t>(g_size);
        return true;
    }
    if (mode == Res::kLwoAccessRelease) {
        delete[] *data;
        *data = nullptr;
        return true;
    }
    return false;
}

float Walk(const Res::LwoFile& file)
{
    float sum = 0.0f;
    for (const Res::LwoLayer* layer = file.m_layers; layer != nullptr; layer = layer->m_next) {
        for (int32_t p = 0; p < layer->m_pointCount; ++p) {
            const Res::LwoPoint& point = layer->m_points[p];
            sum += point.m_position[0];
            for (int32_t i = 0; i < point.m_polygonCount; ++i)
                sum += static_cast<float>(layer->m_polygons[point.m_polygons[i]].m_cornerCount);
            for (int32_t i = 0; i < point.m_mapRefCount; ++i)
                sum += static_cast<float>(point.m_mapRefs[i].m_map->m_dimension);
        }
        for (int32_t q = 0; q < layer->m_polygonCount; ++q) {
            const Res::LwoPolygon& polygon = layer->m_polygons[q];
            sum += polygon.m_surface != nullptr ? 1.0f : 0.0f;
            for (int32_t c = 0; c < polygon.m_cornerCount; ++c) {
                const Res::LwoCorner& corner = polygon.m_corners[c];
                sum += layer->m_points[corner.m_point].m_position[1];
                for (int32_t i = 0; i < corner.m_mapRefCount; ++i)
                    sum += static_cast<float>(corner.m_mapRefs[i].m_map->m_dimension);
            }
        }
        for (const Res::LwoVertexMap* map = layer->m_vertexMaps; map != nullptr; map = map->m_next) {
            if (map->m_values != nullptr && map->m_recordCount > 0)
                sum += map->m_values[map->m_recordCount * map->m_dimension - 1];
        }
    }
    for (const Res::LwoSurface* surface = file.m_surfaces; surface != nullptr; surface = surface->m_next)
        sum += surface->m_name != nullptr ? static_cast<float>(std::strlen(surface->m_name)) : 0.0f;
    return sum;
}

} // namespace LwoFuzz

ORVANE_FUZZ_TARGET(lwo)
{
    LwoFuzz::g_data = data;
    LwoFuzz::g_size = size;
    Orvane::OrvaneResource::LwoFileAccess = &LwoFuzz::Access;
    bool ok = false;
    {
        Orvane::OrvaneResource::LWLibAllocator arena;
        Orvane::OrvaneResource::LwoFile* file = nullptr;
        ok = Orvane::OrvaneResource::ReadLwoFile("\\objects\\fuzz.lwo", &file);
        if (ok && file != nullptr)
            LwoFuzz::g_sink = LwoFuzz::g_sink + LwoFuzz::Walk(*file);
        Orvane::OrvaneResource::FreeLwoFile(file);
    }
    Orvane::OrvaneResource::LwoFileAccess = nullptr;
    return ok;
}
