// The import passes of a LightWave layer over a grid of 1,000 x 500 quads with one UV set:
//
//   import/quads500k/ours   polygon pass (corner records, welding), sort, tangents, mesh
//                           assembly and index remap
//   import/quads500k/ref    a plain weld of the same corners through an unordered map keyed on
//                           point, texture coordinate and normal
//
// Goal: the chain takes at most three times the reference. Before timing, both sides' corner
// vertex numbers (numbered by first use) and vertex counts are checked equal.

#include "bench/common/BenchSupport.h"

#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectImportPasses.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/lightwave/LwoFile.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using Orvane::Bench::Check;
using Orvane::Bench::Checksum;
namespace Res = Orvane::OrvaneResource;

constexpr uint32_t kColumns = 1000;
constexpr uint32_t kRows = 500;

// The parsed layer: points, quads, their corners, a TXUV map and a surface reading it.
struct Grid {
    std::vector<Res::LwoPoint> points;
    std::vector<Res::LwoPolygon> polygons;
    std::vector<Res::LwoCorner> corners;
    std::vector<float> uvs;
    Res::LwoVertexMap uvMap{};
    Res::LwoTexture texture{};
    Res::LwoSurface surface{};
    Res::LwoFile file{};
    Res::LwoPolygonRun run{};
    char mapName[8] = "UV";

    Grid()
    {
        const uint32_t row = kColumns + 1;
        for (uint32_t y = 0; y <= kRows; ++y)
            for (uint32_t x = 0; x <= kColumns; ++x) {
                Res::LwoPoint point{};
                point.m_position[0] = static_cast<float>(x);
                point.m_position[1] = static_cast<float>(y);
                points.push_back(point);
                uvs.push_back(static_cast<float>(x) / kColumns);
                uvs.push_back(static_cast<float>(y) / kRows);
            }
        uvMap.m_name = mapName;
        uvMap.m_type = Res::LwoId("TXUV");
        uvMap.m_dimension = 2;
        uvMap.m_recordCount = static_cast<int32_t>(points.size());
        uvMap.m_values = uvs.data();
        texture.m_type = Res::LwoId("IMAP");
        texture.m_imageMap.m_projection = 5;
        texture.m_imageMap.m_uvMapName = mapName;
        surface.m_colour.m_textures = &texture;
        corners.reserve(static_cast<size_t>(kColumns) * kRows * 4);
        for (uint32_t y = 0; y < kRows; ++y)
            for (uint32_t x = 0; x < kColumns; ++x) {
                const int32_t a = static_cast<int32_t>(y * row + x);
                for (int32_t p : {a, a + 1, a + static_cast<int32_t>(row) + 1, a + static_cast<int32_t>(row)}) {
                    Res::LwoCorner corner{};
                    corner.m_point = p;
                    corner.m_normal[2] = 1.0f;
                    corners.push_back(corner);
                }
            }
        for (size_t q = 0; q < corners.size() / 4; ++q) {
            Res::LwoPolygon polygon{};
            polygon.m_surface = &surface;
            polygon.m_type = Res::LwoId("FACE");
            polygon.m_cornerCount = 4;
            polygon.m_corners = &corners[q * 4];
            polygons.push_back(polygon);
        }
        run.m_type = Res::LwoId("FACE");
        run.m_polygonCount = static_cast<int32_t>(polygons.size());
        run.m_polygons = polygons.data();
    }
};

const Grid& TheGrid()
{
    static const Grid grid;
    return grid;
}

struct Result {
    std::vector<uint32_t> cornerVertices;
    uint32_t vertexCount = 0;
};

// Point records as the conversion leaves them before the passes: positions and the UV map
// linked at each point.
void PreparePoints(Res::ObjectLoadTemporaryBuffers& pools, std::vector<Res::ImportPoint>& points)
{
    const Grid& grid = TheGrid();
    pools.Reset();
    points.assign(grid.points.size(), Res::ImportPoint{});
    for (size_t i = 0; i < points.size(); ++i) {
        std::memcpy(points[i].m_position, grid.points[i].m_position, sizeof(float) * 3);
        Res::MapLink* link = pools.m_mapLinkBuffer.AllocateItem();
        link->m_map = &grid.uvMap;
        link->m_index = static_cast<uint32_t>(i);
        link->m_next = nullptr;
        points[i].m_mapLinks[Res::kImportMapTexture] = link;
    }
}

Result RunOurs(Res::Object& object, Res::BaseObjectLoaderHandler& handler, std::vector<Res::ImportPoint>& points,
               Res::ImportPolygonList& list)
{
    const Grid& grid = TheGrid();
    Res::ObjectLayer layer(&object);
    Res::AllocatePolygonList(list, static_cast<uint32_t>(grid.polygons.size()), Res::CountRunCorners(grid.run));
    layer.BuildPolygonsFromLightWave(&grid.file, list, grid.run, points.data(), 0);
    Res::SortPolygonList(list);
    Res::ComputeTangents(points.data(), static_cast<uint32_t>(points.size()));
    uint32_t triangles = 0;
    Res::AssembleMeshes(list, points.data(), 1, layer, handler, true, false, triangles);
    Res::RemapMeshIndices(layer, static_cast<uint32_t>(points.size()), points.data());
    Result result;
    if (!layer.m_meshes.empty() && layer.m_meshes[0]->m_meshGeometry) {
        result.cornerVertices = layer.m_meshes[0]->m_meshGeometry->m_polygonIndices;
        result.vertexCount = layer.m_meshes[0]->m_meshGeometry->m_numVertices;
    }
    for (Res::Mesh* mesh : layer.m_meshes)
        delete mesh;
    layer.m_meshes.clear();
    return result;
}

struct WeldKey {
    uint32_t point;
    float u, v, nx, ny, nz;
    bool operator==(const WeldKey& o) const
    {
        return point == o.point && u == o.u && v == o.v && nx == o.nx && ny == o.ny && nz == o.nz;
    }
};

struct WeldKeyHash {
    size_t operator()(const WeldKey& k) const
    {
        uint32_t bits[6];
        std::memcpy(bits, &k, sizeof(bits));
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : bits)
            h = (h ^ b) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

Result RunReference()
{
    const Grid& grid = TheGrid();
    std::unordered_map<WeldKey, uint32_t, WeldKeyHash> welded;
    welded.reserve(grid.points.size());
    Result result;
    result.cornerVertices.reserve(grid.corners.size());
    for (const Res::LwoPolygon& polygon : grid.polygons)
        for (int32_t k = 0; k < polygon.m_cornerCount; ++k) {
            const Res::LwoCorner& corner = polygon.m_corners[k];
            const float* uv = &grid.uvs[static_cast<size_t>(corner.m_point) * 2];
            const WeldKey key{static_cast<uint32_t>(corner.m_point), uv[0], 1.0f - uv[1],
                              corner.m_normal[0], corner.m_normal[1], corner.m_normal[2]};
            const auto [it, added] = welded.try_emplace(key, static_cast<uint32_t>(welded.size()));
            result.cornerVertices.push_back(it->second);
        }
    result.vertexCount = static_cast<uint32_t>(welded.size());
    return result;
}

struct Session {
    Res::ObjectLoadTemporaryBuffers* pools = Res::ObjectLoadTemporaryBuffers::GetInstance();
    Res::BaseObjectLoaderHandler* handler = new Res::BaseObjectLoaderHandler();
    Res::Object* object = new Res::Object();
    std::vector<Res::ImportPoint> points;
    Res::ImportPolygonList list; // kept from run to run, as a conversion keeps it from layer to layer
    Session()
    {
        object->GetSurfaces().resize(1);
        object->GetSurfaces()[0].m_sourceSurface = const_cast<Res::LwoSurface*>(&TheGrid().surface);
    }
    ~Session()
    {
        object->Release();
        handler->Release();
        pools->Release();
    }
};

void CheckSame()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    static Session session;
    PreparePoints(*session.pools, session.points);
    const Result ours = RunOurs(*session.object, *session.handler, session.points, session.list);
    const Result ref = RunReference();
    Check(ours.vertexCount == ref.vertexCount, "import: vertex counts differ");
    Check(ours.cornerVertices.size() == ref.cornerVertices.size() &&
              Checksum(ours.cornerVertices.data(), ours.cornerVertices.size() * 4) ==
                  Checksum(ref.cornerVertices.data(), ref.cornerVertices.size() * 4),
          "import: corner vertex numbers differ");
}

void BM_Import_Ours(benchmark::State& state)
{
    CheckSame();
    // One session for every run, as one load converts layer after layer: the pools' pages
    // are made once and reused.
    static Session session;
    for (auto _ : state) {
        state.PauseTiming();
        PreparePoints(*session.pools, session.points);
        state.ResumeTiming();
        Result result = RunOurs(*session.object, *session.handler, session.points, session.list);
        benchmark::DoNotOptimize(result.vertexCount);
    }
    state.SetLabel("goal: time<=3");
}

void BM_Import_Reference(benchmark::State& state)
{
    CheckSame();
    for (auto _ : state) {
        Result result = RunReference();
        benchmark::DoNotOptimize(result.vertexCount);
    }
}

} // namespace

BENCHMARK(BM_Import_Ours)->Name("import/quads500k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import_Reference)->Name("import/quads500k/ref")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
