#pragma once
// Test helper for the import passes: a small LightWave polygon run built in memory (points,
// polygons with their corners, optional surface and vertex maps), its point records, and a
// reference on the loader scratch buffers for the test's lifetime.

#include "resource/BaseObjectLoaderHandler.h"
#include "resource/ImportRecords.h"
#include "resource/Material.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/lightwave/LwoFile.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Test {

namespace Res = OrvaneResource;

class ImportRun {
public:
    ImportRun() : m_pools(Res::ObjectLoadTemporaryBuffers::GetInstance()) { m_pools->Reset(); }
    ~ImportRun() { m_pools->Release(); }
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    uint32_t AddPoint(float x, float y, float z)
    {
        Res::ImportPoint point;
        point.m_position[0] = x;
        point.m_position[1] = y;
        point.m_position[2] = z;
        m_points.push_back(point);
        Res::LwoPoint source{};
        source.m_position[0] = x;
        source.m_position[1] = y;
        source.m_position[2] = z;
        m_sourcePoints.push_back(source);
        return static_cast<uint32_t>(m_points.size() - 1);
    }

    // A polygon over the points with one normal at every corner.
    Res::LwoPolygon& AddPolygon(const std::vector<int32_t>& points, const float normal[3] = nullptr,
                                int32_t smoothingGroup = 0, Res::LwoSurface* surface = nullptr)
    {
        std::vector<Res::LwoCorner>& corners = m_corners.emplace_back(points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            corners[k] = Res::LwoCorner{};
            corners[k].m_point = points[k];
            if (normal)
                std::memcpy(corners[k].m_normal, normal, sizeof(float) * 3);
        }
        Res::LwoPolygon polygon{};
        polygon.m_cornerCount = static_cast<int32_t>(points.size());
        polygon.m_corners = corners.data();
        polygon.m_smoothingGroup = smoothingGroup;
        polygon.m_surface = surface;
        polygon.m_type = Res::LwoId("FACE");
        m_polygons.push_back(polygon);
        return m_polygons.back();
    }

    Res::LwoPolygonRun& Run()
    {
        m_run = Res::LwoPolygonRun{};
        m_run.m_type = Res::LwoId("FACE");
        m_run.m_polygonCount = static_cast<int32_t>(m_polygons.size());
        m_run.m_polygons = m_polygons.data();
        return m_run;
    }

    // A point-level value of a vertex map: linked into the point's list of that kind.
    void LinkPointMap(uint32_t point, Res::ImportMapKind kind, const Res::LwoVertexMap* map, uint32_t index)
    {
        Res::MapLink* link = m_pools->m_mapLinkBuffer.AllocateItem();
        link->m_map = map;
        link->m_index = index;
        link->m_next = m_points[point].m_mapLinks[kind];
        m_points[point].m_mapLinks[kind] = link;
    }

    // A two-dimensional TXUV map of the given name with one record per pair.
    Res::LwoVertexMap* MakeUVMap(const char* name, const std::vector<float>& pairs)
    {
        m_names.emplace_back(name);
        m_values.push_back(pairs);
        Res::LwoVertexMap& map = m_maps.emplace_back();
        map = Res::LwoVertexMap{};
        map.m_name = m_names.back().data();
        map.m_type = Res::LwoId("TXUV");
        map.m_dimension = 2;
        map.m_recordCount = static_cast<int32_t>(pairs.size() / 2);
        map.m_values = m_values.back().data();
        return &map;
    }

    // A surface whose colour channel holds one UV image map reading the named UV map.
    Res::LwoSurface* MakeUVSurface(const char* uvMapName)
    {
        m_names.emplace_back(uvMapName);
        Res::LwoTexture& texture = m_textures.emplace_back();
        texture = Res::LwoTexture{};
        texture.m_type = Res::LwoId("IMAP");
        texture.m_imageMap.m_projection = 5;
        texture.m_imageMap.m_uvMapName = m_names.back().data();
        Res::LwoSurface& surface = m_surfaces.emplace_back();
        surface = Res::LwoSurface{};
        surface.m_colour.m_textures = &texture;
        return &surface;
    }

    Res::ImportPoint* Points() { return m_points.data(); }
    uint32_t PointCount() const { return static_cast<uint32_t>(m_points.size()); }
    Res::ImportPoint& Point(uint32_t i) { return m_points[i]; }
    Res::ObjectLoadTemporaryBuffers& Pools() { return *m_pools; }
    const Res::LwoFile* File() const { return &m_file; }
    const Res::LwoPoint* SourcePoints() const { return m_sourcePoints.data(); }

    static uint32_t CountInstances(const Res::ImportPoint& point)
    {
        uint32_t count = 0;
        for (const Res::MeshVertex* v = point.m_vertexInstances; v; v = v->m_next)
            ++count;
        return count;
    }

private:
    Res::ObjectLoadTemporaryBuffers* m_pools;
    std::vector<Res::ImportPoint> m_points;
    std::vector<Res::LwoPoint> m_sourcePoints;
    std::deque<std::vector<Res::LwoCorner>> m_corners;
    std::vector<Res::LwoPolygon> m_polygons;
    Res::LwoPolygonRun m_run{};
    Res::LwoFile m_file{};
    std::deque<std::string> m_names;
    std::deque<std::vector<float>> m_values;
    std::deque<Res::LwoVertexMap> m_maps;
    std::deque<Res::LwoTexture> m_textures;
    std::deque<Res::LwoSurface> m_surfaces;
};

// Materials made on the heap and released, as reference-counted objects want.
struct MaterialRefs {
    explicit MaterialRefs(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            materials.push_back(new Res::Material());
    }
    ~MaterialRefs()
    {
        for (Res::Material* material : materials)
            material->Release();
    }
    MaterialRefs(const MaterialRefs&) = delete;
    MaterialRefs& operator=(const MaterialRefs&) = delete;
    Res::Material* operator[](size_t i) const { return materials[i]; }
    std::vector<Res::Material*> materials;
};

// The plain loader handler base, with the import options the test sets.
struct HandlerRef {
    HandlerRef() : handler(new Res::BaseObjectLoaderHandler()) { handler->m_importSettings = &options; }
    ~HandlerRef() { handler->Release(); }
    HandlerRef(const HandlerRef&) = delete;
    HandlerRef& operator=(const HandlerRef&) = delete;
    Res::ObjectLoadOptions options;
    Res::BaseObjectLoaderHandler* handler;
};

} // namespace Orvane::Test
