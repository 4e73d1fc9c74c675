// ReadLwoFile: the chunk loop over an LWO2 form, the geometry chunks (layers, points,
// polygons, polygon tags, tags, vertex maps, bounding boxes) and the data derived per
// layer once the file is read.

#include "resource/lightwave/LwoFile.h"
#include "resource/lightwave/LwoReaderInternal.h"
#include "resource/lightwave/LwoStream.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orvane::OrvaneResource {

LwoFileAccessFunction LwoFileAccess = nullptr;

namespace {

constexpr const char* kModule = "orvane-resource\\lightwave\\LwoReader";

// ---- Growing arena arrays ------------------------------------------------------------

// Makes room for `needed` elements, doubling the capacity so that a file of many small
// chunks costs linear memory. Old elements are copied, new ones are zero. Answers false
// (array untouched) when the arena can't serve the request; moved tells whether the
// array now lives elsewhere.
template <typename T>
bool Grow(T*& array, int32_t& capacity, int32_t count, int64_t needed, bool& moved)
{
    moved = false;
    if (needed <= capacity)
        return true;
    if (needed > 0x7FFFFFFF)
        return false;
    int64_t newCapacity = static_cast<int64_t>(capacity) * 2;
    if (newCapacity < needed)
        newCapacity = needed;
    if (newCapacity > 0x7FFFFFFF)
        newCapacity = needed;
    T* grown = LwoAllocate<T>(static_cast<uint64_t>(newCapacity));
    if (grown == nullptr)
        return false;
    if (count > 0)
        std::memcpy(grown, array, static_cast<size_t>(count) * sizeof(T));
    LWLibAllocator::Free(array);
    array = grown;
    capacity = static_cast<int32_t>(newCapacity);
    moved = true;
    return true;
}

// Stored index of polygon `vx` of the latest POLS chunk, -1 when out of range.
int32_t PolygonOfChunk(const LwoLayer* layer, uint32_t vx)
{
    if (layer->m_chunkPolygonIndex != nullptr)
        return vx < static_cast<uint32_t>(layer->m_chunkPolygonCount) ? layer->m_chunkPolygonIndex[vx] : -1;
    const int64_t index = static_cast<int64_t>(vx) + layer->m_polygonOffset;
    return index < layer->m_polygonCount ? static_cast<int32_t>(index) : -1;
}

void FreeRuns(LwoLayer* layer)
{
    LwoPolygonRun* run = layer->m_runs;
    while (run != nullptr) {
        LwoPolygonRun* next = run->m_next;
        delete run;
        run = next;
    }
    layer->m_runs = nullptr;
}

// ---- Geometry chunks -----------------------------------------------------------------

void ReadLayer(LwoStream& s, uint32_t end, LwoLayer* layer)
{
    layer->m_number = s.ReadU2();
    layer->m_flags = s.ReadU2();
    for (float& v : layer->m_pivot)
        v = s.ReadF4();
    layer->m_name = s.ReadS0();
    layer->m_parent = s.GetPosition() < end ? s.ReadI2() : -1;
    FreeRuns(layer);
}

void ReadPoints(LwoStream& s, uint32_t end, LwoLayer* layer)
{
    const uint32_t count = (end - s.GetPosition()) / 12u;
    bool moved = false;
    if (!Grow(layer->m_points, layer->m_pointCapacity, layer->m_pointCount,
              static_cast<int64_t>(layer->m_pointCount) + count, moved))
        return;
    layer->m_pointOffset = layer->m_pointCount;
    for (uint32_t i = 0; i < count; ++i) {
        LwoPoint& point = layer->m_points[layer->m_pointCount + i];
        for (float& v : point.m_position)
            v = s.ReadF4();
    }
    layer->m_pointCount += static_cast<int32_t>(count);
}

void ReadPolygons(LwoStream& s, uint32_t end, LwoLayer* layer)
{
    const uint32_t type = s.ReadID4();
    layer->m_polygonType = type;
    const uint32_t dataStart = s.GetPosition();

    int64_t polygons = 0;
    int64_t corners = 0;
    while (s.GetPosition() < end) {
        const uint32_t n = s.ReadU2() & 0x03FFu;
        for (uint32_t i = 0; i < n; ++i)
            s.ReadVX();
        ++polygons;
        corners += n;
    }
    if (polygons == 0 || corners == 0)
        return;

    // When an array moves, the runs and the polygons' corner slices follow it.
    bool moved = false;
    if (!Grow(layer->m_polygons, layer->m_polygonCapacity, layer->m_polygonCount,
              layer->m_polygonCount + polygons, moved))
        return;
    if (moved) {
        for (LwoPolygonRun* run = layer->m_runs; run != nullptr; run = run->m_next)
            run->m_polygons = layer->m_polygons + run->m_firstPolygon;
    }
    if (!Grow(layer->m_corners, layer->m_cornerCapacity, layer->m_cornerCount, layer->m_cornerCount + corners,
              moved))
        return;
    if (moved) {
        LwoCorner* next = layer->m_corners;
        for (int32_t k = 0; k < layer->m_polygonCount; ++k) {
            layer->m_polygons[k].m_corners = next;
            next += layer->m_polygons[k].m_cornerCount;
        }
    }

    layer->m_polygonOffset = layer->m_polygonCount;
    layer->m_cornerOffset = layer->m_cornerCount;
    layer->m_chunkPolygonCount = static_cast<int32_t>(polygons);
    layer->m_chunkPolygonIndex = nullptr;

    LwoPolygonRun* run = new LwoPolygonRun{};
    run->m_firstPolygon = static_cast<uint32_t>(layer->m_polygonCount);
    run->m_type = type;
    run->m_firstCorner = static_cast<uint32_t>(layer->m_cornerCount);
    run->m_polygons = layer->m_polygons + layer->m_polygonCount;
    run->m_next = layer->m_runs;
    layer->m_runs = run;

    s.SetPosition(dataStart);
    for (int64_t k = 0; k < polygons; ++k) {
        const uint16_t word = s.ReadU2();
        const int32_t n = word & 0x03FF;
        LwoPolygon& polygon = layer->m_polygons[layer->m_polygonCount];
        LwoCorner* slice = layer->m_corners + layer->m_cornerCount;
        bool inRange = true;
        for (int32_t i = 0; i < n; ++i) {
            const int64_t point = static_cast<int64_t>(s.ReadVX()) + layer->m_pointOffset;
            if (point >= layer->m_pointCount)
                inRange = false;
            else
                slice[i].m_point = static_cast<int32_t>(point);
        }
        if (!inRange) {
            // A corner naming a point that doesn't exist: the polygon is dropped, and
            // later tags of this chunk still find the polygons they name.
            std::memset(slice, 0, static_cast<size_t>(n) * sizeof(LwoCorner));
            if (layer->m_chunkPolygonIndex == nullptr) {
                layer->m_chunkPolygonIndex = LwoAllocate<int32_t>(static_cast<uint64_t>(polygons));
                if (layer->m_chunkPolygonIndex == nullptr)
                    break;
                for (int64_t j = 0; j < k; ++j)
                    layer->m_chunkPolygonIndex[j] = layer->m_polygonOffset + static_cast<int32_t>(j);
            }
            layer->m_chunkPolygonIndex[k] = -1;
            continue;
        }
        polygon.m_flags = word & 0xFC00u;
        polygon.m_cornerCount = n;
        polygon.m_type = type;
        polygon.m_corners = slice;
        if (layer->m_chunkPolygonIndex != nullptr)
            layer->m_chunkPolygonIndex[k] = layer->m_polygonCount;
        ++layer->m_polygonCount;
        layer->m_cornerCount += n;
        ++run->m_polygonCount;
        run->m_cornerCount += static_cast<uint32_t>(n);
    }
}

void ReadPolygonTags(LwoStream& s, uint32_t end, LwoLayer* layer, const LwoFile* file)
{
    const uint32_t type = s.ReadID4();
    if (type != LwoId("SURF") && type != LwoId("PART") && type != LwoId("SMGP"))
        return;
    while (s.GetPosition() < end) {
        const uint32_t vx = s.ReadVX();
        const int32_t tag = static_cast<int32_t>(s.ReadU2()) + file->m_tagOffset;
        const int32_t index = PolygonOfChunk(layer, vx);
        if (index < 0)
            continue;
        LwoPolygon& polygon = layer->m_polygons[index];
        if (type == LwoId("SURF"))
            polygon.m_surfaceIndex = tag;
        else if (type == LwoId("PART"))
            polygon.m_part = tag;
        else
            polygon.m_smoothingGroup = tag;
    }
}

void ReadTags(LwoStream& s, uint32_t end, LwoFile* file)
{
    file->m_tagOffset = file->m_tagCount;
    while (s.GetPosition() < end) {
        char* tag = s.ReadS0();
        bool moved = false;
        if (!Grow(file->m_tags, file->m_tagCapacity, file->m_tagCount, int64_t(file->m_tagCount) + 1, moved))
            return;
        file->m_tags[file->m_tagCount++] = tag;
    }
}

LwoVertexMap* ReadVertexMap(LwoStream& s, uint32_t end, LwoLayer* layer, bool perPolygon)
{
    LwoVertexMap* map = LwoAllocate<LwoVertexMap>();
    if (map == nullptr)
        return nullptr;
    map->m_type = s.ReadID4();
    map->m_dimension = s.ReadU2();
    map->m_name = s.ReadS0();
    map->m_perPolygon = perPolygon ? 1u : 0u;
    const uint32_t dataStart = s.GetPosition();
    const uint64_t valueBytes = static_cast<uint64_t>(map->m_dimension) * 4u;

    uint64_t records = 0;
    while (s.GetPosition() < end) {
        s.ReadVX();
        if (perPolygon)
            s.ReadVX();
        s.SetPosition(s.GetPosition() + valueBytes);
        ++records;
    }
    if (records == 0)
        return map;
    map->m_points = LwoAllocate<int32_t>(records);
    if (perPolygon)
        map->m_polygons = LwoAllocate<int32_t>(records);
    if (map->m_dimension > 0)
        map->m_values = LwoAllocate<float>(records * static_cast<uint64_t>(map->m_dimension));
    if (map->m_points == nullptr || (perPolygon && map->m_polygons == nullptr) ||
        (map->m_dimension > 0 && map->m_values == nullptr))
        return map;

    s.SetPosition(dataStart);
    int32_t kept = 0;
    for (uint64_t r = 0; r < records; ++r) {
        const uint32_t point = s.ReadVX();
        const int32_t polygon = perPolygon ? PolygonOfChunk(layer, s.ReadVX()) : 0;
        float* values = map->m_values != nullptr ? map->m_values + static_cast<uint64_t>(kept) * map->m_dimension
                                                 : nullptr;
        for (int32_t d = 0; d < map->m_dimension; ++d)
            values[d] = s.ReadF4();
        // Records naming a point or polygon that doesn't exist are dropped.
        if (point >= static_cast<uint32_t>(layer->m_pointCount) || polygon < 0)
            continue;
        map->m_points[kept] = static_cast<int32_t>(point);
        if (perPolygon)
            map->m_polygons[kept] = polygon;
        ++kept;
    }
    map->m_recordCount = kept;
    return map;
}

// ---- Derived data --------------------------------------------------------------------

void ComputeBoundingBox(LwoLayer* layer)
{
    if (layer->m_pointCount == 0)
        return;
    for (float v : layer->m_boundingBox) {
        if (v != 0.0f)
            return;
    }
    float* box = layer->m_boundingBox;
    for (int axis = 0; axis < 3; ++axis) {
        box[axis] = 1e20f;
        box[axis + 3] = -1e20f;
    }
    for (int32_t i = 0; i < layer->m_pointCount; ++i) {
        const float* p = layer->m_points[i].m_position;
        for (int axis = 0; axis < 3; ++axis) {
            if (p[axis] < box[axis])
                box[axis] = p[axis];
            if (p[axis] > box[axis + 3])
                box[axis + 3] = p[axis];
        }
    }
}

void ComputePolygonNormals(LwoLayer* layer)
{
    for (int32_t k = 0; k < layer->m_polygonCount; ++k) {
        LwoPolygon& polygon = layer->m_polygons[k];
        if (polygon.m_cornerCount <= 2)
            continue;
        const float* p0 = layer->m_points[polygon.m_corners[0].m_point].m_position;
        const float* p1 = layer->m_points[polygon.m_corners[1].m_point].m_position;
        const float* pl = layer->m_points[polygon.m_corners[polygon.m_cornerCount - 1].m_point].m_position;
        const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float b[3] = {pl[0] - p0[0], pl[1] - p0[1], pl[2] - p0[2]};
        float* n = polygon.m_normal;
        n[0] = a[1] * b[2] - a[2] * b[1];
        n[1] = a[2] * b[0] - a[0] * b[2];
        n[2] = a[0] * b[1] - a[1] * b[0];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0.0f) {
            n[0] /= length;
            n[1] /= length;
            n[2] /= length;
        }
    }
}

void ListPointPolygons(LwoLayer* layer)
{
    for (int32_t k = 0; k < layer->m_polygonCount; ++k) {
        const LwoPolygon& polygon = layer->m_polygons[k];
        for (int32_t c = 0; c < polygon.m_cornerCount; ++c)
            ++layer->m_points[polygon.m_corners[c].m_point].m_polygonCount;
    }
    // One arena block sliced among the points.
    int32_t* indices = LwoAllocate<int32_t>(static_cast<uint64_t>(layer->m_cornerCount));
    if (indices == nullptr) {
        for (int32_t i = 0; i < layer->m_pointCount; ++i)
            layer->m_points[i].m_polygonCount = 0;
        return;
    }
    for (int32_t i = 0; i < layer->m_pointCount; ++i) {
        LwoPoint& point = layer->m_points[i];
        point.m_polygons = point.m_polygonCount > 0 ? indices : nullptr;
        indices += point.m_polygonCount;
        point.m_polygonCount = 0;
    }
    for (int32_t k = 0; k < layer->m_polygonCount; ++k) {
        const LwoPolygon& polygon = layer->m_polygons[k];
        for (int32_t c = 0; c < polygon.m_cornerCount; ++c) {
            LwoPoint& point = layer->m_points[polygon.m_corners[c].m_point];
            point.m_polygons[point.m_polygonCount++] = k;
        }
    }
}

// The surface of each tag: the last SURF of that name, else a new default surface.
std::vector<LwoSurface*> ResolveTagSurfaces(LwoReadContext& context)
{
    LwoFile* file = context.m_file;
    std::vector<LwoSurface*> tagSurfaces;
    if (file->m_tagCount <= 0)
        return tagSurfaces;
    std::unordered_map<std::string_view, LwoSurface*> byName;
    for (LwoSurface* surface = file->m_surfaces; surface != nullptr; surface = surface->m_next)
        byName[surface->m_name != nullptr ? surface->m_name : ""] = surface;
    tagSurfaces.resize(static_cast<size_t>(file->m_tagCount));
    for (int32_t t = 0; t < file->m_tagCount; ++t) {
        const char* tag = file->m_tags[t] != nullptr ? file->m_tags[t] : "";
        auto found = byName.find(tag);
        if (found != byName.end()) {
            tagSurfaces[t] = found->second;
            continue;
        }
        LwoSurface* surface = CreateLwoSurface(tag);
        if (surface == nullptr)
            continue;
        context.AppendSurface(surface);
        byName[tag] = surface;
        tagSurfaces[t] = surface;
    }
    return tagSurfaces;
}

void AssignSurfaces(LwoLayer* layer, const std::vector<LwoSurface*>& tagSurfaces)
{
    for (int32_t k = 0; k < layer->m_polygonCount; ++k) {
        LwoPolygon& polygon = layer->m_polygons[k];
        const int32_t index = polygon.m_surfaceIndex;
        polygon.m_surface = index >= 0 && static_cast<size_t>(index) < tagSurfaces.size() ? tagSurfaces[index] : nullptr;
    }
}

void ComputeCornerNormals(LwoLayer* layer)
{
    for (int32_t k = 0; k < layer->m_polygonCount; ++k) {
        const LwoPolygon& polygon = layer->m_polygons[k];
        const float smoothing = polygon.m_surface != nullptr ? polygon.m_surface->m_smoothingAngle : 0.0f;
        for (int32_t c = 0; c < polygon.m_cornerCount; ++c) {
            float* n = polygon.m_corners[c].m_normal;
            n[0] = polygon.m_normal[0];
            n[1] = polygon.m_normal[1];
            n[2] = polygon.m_normal[2];
            if (!(smoothing > 0.0f))
                continue;
            const LwoPoint& point = layer->m_points[polygon.m_corners[c].m_point];
            for (int32_t j = 0; j < point.m_polygonCount; ++j) {
                if (point.m_polygons[j] == k)
                    continue;
                const LwoPolygon& other = layer->m_polygons[point.m_polygons[j]];
                if (other.m_smoothingGroup != polygon.m_smoothingGroup)
                    continue;
                const float dot = polygon.m_normal[0] * other.m_normal[0] + polygon.m_normal[1] * other.m_normal[1] +
                                  polygon.m_normal[2] * other.m_normal[2];
                // A dot product just above 1 gives no angle; it counts as within.
                if (std::acos(dot) > smoothing)
                    continue;
                n[0] += other.m_normal[0];
                n[1] += other.m_normal[1];
                n[2] += other.m_normal[2];
            }
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length > 0.0f) {
                n[0] /= length;
                n[1] /= length;
                n[2] /= length;
            }
        }
    }
}

void LinkPointMaps(LwoLayer* layer)
{
    uint64_t total = 0;
    for (const LwoVertexMap* map = layer->m_vertexMaps; map != nullptr; map = map->m_next) {
        if (map->m_perPolygon != 0)
            continue;
        for (int32_t r = 0; r < map->m_recordCount; ++r)
            ++layer->m_points[map->m_points[r]].m_mapRefCount;
        total += static_cast<uint64_t>(map->m_recordCount);
    }
    LwoMapRef* refs = LwoAllocate<LwoMapRef>(total);
    for (int32_t i = 0; i < layer->m_pointCount; ++i) {
        LwoPoint& point = layer->m_points[i];
        point.m_mapRefs = refs != nullptr && point.m_mapRefCount > 0 ? refs : nullptr;
        if (refs != nullptr)
            refs += point.m_mapRefCount;
        point.m_mapRefCount = 0;
    }
    if (refs == nullptr)
        return;
    for (LwoVertexMap* map = layer->m_vertexMaps; map != nullptr; map = map->m_next) {
        if (map->m_perPolygon != 0)
            continue;
        for (int32_t r = 0; r < map->m_recordCount; ++r) {
            LwoPoint& point = layer->m_points[map->m_points[r]];
            point.m_mapRefs[point.m_mapRefCount++] = LwoMapRef{map, r};
        }
    }
}

LwoCorner* CornerOfRecord(LwoLayer* layer, const LwoVertexMap* map, int32_t record)
{
    LwoPolygon& polygon = layer->m_polygons[map->m_polygons[record]];
    for (int32_t c = 0; c < polygon.m_cornerCount; ++c) {
        if (polygon.m_corners[c].m_point == map->m_points[record])
            return &polygon.m_corners[c];
    }
    return nullptr;
}

void LinkCornerMaps(LwoLayer* layer)
{
    uint64_t total = 0;
    for (const LwoVertexMap* map = layer->m_vertexMaps; map != nullptr; map = map->m_next) {
        if (map->m_perPolygon == 0)
            continue;
        for (int32_t r = 0; r < map->m_recordCount; ++r) {
            if (LwoCorner* corner = CornerOfRecord(layer, map, r)) {
                ++corner->m_mapRefCount;
                ++total;
            }
        }
    }
    LwoMapRef* refs = LwoAllocate<LwoMapRef>(total);
    for (int32_t i = 0; i < layer->m_cornerCount; ++i) {
        LwoCorner& corner = layer->m_corners[i];
        corner.m_mapRefs = refs != nullptr && corner.m_mapRefCount > 0 ? refs : nullptr;
        if (refs != nullptr)
            refs += corner.m_mapRefCount;
        corner.m_mapRefCount = 0;
    }
    if (refs == nullptr)
        return;
    for (LwoVertexMap* map = layer->m_vertexMaps; map != nullptr; map = map->m_next) {
        if (map->m_perPolygon == 0)
            continue;
        for (int32_t r = 0; r < map->m_recordCount; ++r) {
            if (LwoCorner* corner = CornerOfRecord(layer, map, r))
                corner->m_mapRefs[corner->m_mapRefCount++] = LwoMapRef{map, r};
        }
    }
}

void RenameSurfaces(LwoFile* file, const char* path)
{
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    for (LwoSurface* surface = file->m_surfaces; surface != nullptr; surface = surface->m_next) {
        const std::string renamed = name + "." + (surface->m_name != nullptr ? surface->m_name : "");
        LWLibAllocator::Free(surface->m_name);
        surface->m_name = LwoCopyText(renamed.c_str());
    }
}

} // namespace

// ---- Shared helpers ------------------------------------------------------------------

char* LwoCopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = LwoAllocate<char>(length + 1);
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void LwoReadContext::AppendSurface(LwoSurface* surface)
{
    if (m_lastSurface != nullptr)
        m_lastSurface->m_next = surface;
    else
        m_file->m_surfaces = surface;
    m_lastSurface = surface;
    ++m_file->m_surfaceCount;
}

void LwoReadContext::AppendClip(LwoClip* clip)
{
    if (m_lastClip != nullptr)
        m_lastClip->m_next = clip;
    else
        m_file->m_clips = clip;
    m_lastClip = clip;
    ++m_file->m_clipCount;
}

void LwoReadContext::AppendEnvelope(LwoEnvelope* envelope)
{
    if (m_lastEnvelope != nullptr)
        m_lastEnvelope->m_next = envelope;
    else
        m_file->m_envelopes = envelope;
    m_lastEnvelope = envelope;
    ++m_file->m_envelopeCount;
}

// ---- Reading -------------------------------------------------------------------------

bool ReadLwoFile(const char* path, LwoFile** out)
{
    if (LwoFileAccess == nullptr)
        return false;
    if (LWLibAllocator::GetInstance() == nullptr) {
        ORV_ASSERT(kModule, LWLibAllocator::GetInstance()) << "no LightWave arena for " << (path ? path : "");
        return false;
    }
    if (path == nullptr)
        path = "";
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!LwoFileAccess(path, kLwoAccessAcquire, &data, &size))
        return false;

    LwoStream stream(data, size);
    LwoFile* file = LwoAllocate<LwoFile>();
    if (out != nullptr)
        *out = file;
    file->m_fileName = LwoCopyText(path);
    LwoReadContext context;
    context.m_file = file;
    LwoLayer* layer = LwoAllocate<LwoLayer>();
    file->m_layers = layer;
    LwoVertexMap* lastMap = nullptr;

    // "FORM", the form size and the form type are passed over unchecked.
    stream.SetPosition(12);
    while (stream.GetPosition() < stream.GetSize()) {
        const uint32_t id = stream.ReadID4();
        const uint32_t chunkSize = stream.ReadU4();
        const uint32_t start = stream.GetPosition();
        const uint32_t end = stream.EndOf(start, chunkSize);
        switch (id) {
        case LwoId("LAYR"):
            if (file->m_layerCount > 0) {
                LwoLayer* added = LwoAllocate<LwoLayer>();
                layer->m_next = added;
                layer = added;
                lastMap = nullptr;
            }
            ++file->m_layerCount;
            ReadLayer(stream, end, layer);
            break;
        case LwoId("PNTS"):
            ReadPoints(stream, end, layer);
            break;
        case LwoId("POLS"):
            ReadPolygons(stream, end, layer);
            break;
        case LwoId("PTAG"):
            ReadPolygonTags(stream, end, layer, file);
            break;
        case LwoId("TAGS"):
            ReadTags(stream, end, file);
            break;
        case LwoId("VMAP"):
        case LwoId("VMAD"):
            if (LwoVertexMap* map = ReadVertexMap(stream, end, layer, id == LwoId("VMAD"))) {
                if (lastMap != nullptr)
                    lastMap->m_next = map;
                else
                    layer->m_vertexMaps = map;
                lastMap = map;
                ++layer->m_vertexMapCount;
            }
            break;
        case LwoId("BBOX"):
            for (float& v : layer->m_boundingBox)
                v = stream.ReadF4();
            break;
        case LwoId("SURF"):
            if (LwoSurface* surface = ReadLwoSurface(stream, end, context))
                context.AppendSurface(surface);
            break;
        case LwoId("CLIP"):
            if (LwoClip* clip = ReadLwoClip(stream, end))
                context.AppendClip(clip);
            break;
        case LwoId("ENVL"):
            if (LwoEnvelope* envelope = ReadLwoEnvelope(stream, end))
                context.AppendEnvelope(envelope);
            break;
        default:
            break;
        }
        // No pad byte is skipped after an odd size.
        stream.SetPosition(static_cast<uint64_t>(start) + chunkSize);
    }
    if (file->m_layerCount == 0)
        file->m_layerCount = 1;

    const std::vector<LwoSurface*> tagSurfaces = ResolveTagSurfaces(context);
    for (LwoLayer* l = file->m_layers; l != nullptr; l = l->m_next) {
        ComputeBoundingBox(l);
        ComputePolygonNormals(l);
        ListPointPolygons(l);
        AssignSurfaces(l, tagSurfaces);
        ComputeCornerNormals(l);
        LinkPointMaps(l);
        LinkCornerMaps(l);
    }
    RenameSurfaces(file, path);

    LwoFileAccess(path, kLwoAccessRelease, &data, &size);
    return true;
}

// ---- Release -------------------------------------------------------------------------

namespace {

void FreePlugins(LwoPlugin* plugin)
{
    while (plugin != nullptr) {
        LwoPlugin* next = plugin->m_next;
        LWLibAllocator::Free(plugin->m_ordinal);
        LWLibAllocator::Free(plugin->m_name);
        LWLibAllocator::Free(plugin->m_data);
        LWLibAllocator::Free(plugin);
        plugin = next;
    }
}

void FreeTextures(LwoTexture* texture)
{
    while (texture != nullptr) {
        LwoTexture* next = texture->m_next;
        LWLibAllocator::Free(texture->m_ordinal);
        LWLibAllocator::Free(texture->m_imageMap.m_uvMapName);
        LWLibAllocator::Free(texture->m_procedural.m_function);
        LWLibAllocator::Free(texture->m_procedural.m_data);
        LWLibAllocator::Free(texture->m_mapping.m_referenceObject);
        LWLibAllocator::Free(texture);
        texture = next;
    }
}

} // namespace

void FreeLwoFile(LwoFile* file)
{
    if (file == nullptr)
        return;
    for (LwoLayer* layer = file->m_layers; layer != nullptr;) {
        LwoLayer* next = layer->m_next;
        FreeRuns(layer);
        for (LwoVertexMap* map = layer->m_vertexMaps; map != nullptr;) {
            LwoVertexMap* nextMap = map->m_next;
            LWLibAllocator::Free(map->m_name);
            LWLibAllocator::Free(map->m_points);
            LWLibAllocator::Free(map->m_polygons);
            LWLibAllocator::Free(map->m_values);
            LWLibAllocator::Free(map);
            map = nextMap;
        }
        LWLibAllocator::Free(layer->m_name);
        LWLibAllocator::Free(layer->m_points);
        LWLibAllocator::Free(layer->m_polygons);
        LWLibAllocator::Free(layer->m_corners);
        LWLibAllocator::Free(layer);
        layer = next;
    }
    for (LwoSurface* surface = file->m_surfaces; surface != nullptr;) {
        LwoSurface* next = surface->m_next;
        for (LwoChannelValue* channel :
             {&surface->m_colour, &surface->m_luminosity, &surface->m_diffuse, &surface->m_specularity,
              &surface->m_glossiness, &surface->m_reflection, &surface->m_transparency, &surface->m_refractionIndex,
              &surface->m_translucency, &surface->m_bump})
            FreeTextures(channel->m_textures);
        FreeTextures(surface->m_normalMaps);
        FreePlugins(surface->m_shaders);
        LWLibAllocator::Free(surface->m_name);
        LWLibAllocator::Free(surface->m_sourceName);
        LWLibAllocator::Free(surface);
        surface = next;
    }
    for (LwoClip* clip = file->m_clips; clip != nullptr;) {
        LwoClip* next = clip->m_next;
        FreePlugins(clip->m_imageFilters);
        FreePlugins(clip->m_pixelFilters);
        LWLibAllocator::Free(clip);
        clip = next;
    }
    for (LwoEnvelope* envelope = file->m_envelopes; envelope != nullptr;) {
        LwoEnvelope* next = envelope->m_next;
        for (LwoKey* key = envelope->m_keys; key != nullptr;) {
            LwoKey* nextKey = key->m_next;
            LWLibAllocator::Free(key);
            key = nextKey;
        }
        FreePlugins(envelope->m_plugins);
        LWLibAllocator::Free(envelope);
        envelope = next;
    }
    LWLibAllocator::Free(file->m_tags);
    LWLibAllocator::Free(file->m_fileName);
    LWLibAllocator::Free(file);
}

} // namespace Orvane::OrvaneResource
