// The CPU work of the object layer's topology build on triangle grids of 100,000 and
// 400,000 triangles: polygons from the mesh parts, edge extraction, winged edges, edge and
// vertex neighbour lists and connected chunks (everything but the upload of the finished
// tables, which is one copy per buffer).
//
//   topology/grid100k/ours, topology/grid400k/ours   Fwd::ObjectLayer::ComputeTopology
//   topology/grid100k/ref,  topology/grid400k/ref    a plain build of the same tables with
//                                                    per-vertex lists and a sort
//
// Before timing, each grid's tables of both sides are checked equal. Counter: ns_per_corner
// (CPU time of the timed loop per polygon corner); the goal is that it grows at most 1.5
// times from the 100k grid to the 400k grid, i.e. that the build stays linear.

#include "bench/common/BenchSupport.h"

#include "fwd/ObjectLayer.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <numeric>
#include <queue>
#include <string>
#include <vector>

namespace {

using Orvane::Bench::Check;
using Orvane::Bench::Checksum;
namespace Fwd = Orvane::Fwd;
namespace Res = Orvane::OrvaneResource;
using Layer = Fwd::ObjectLayer;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// A grid of side x side quads, each cut into two triangles, in one mesh part.
std::unique_ptr<Layer> MakeGrid(uint32_t side)
{
    auto layer = std::make_unique<Layer>();
    const uint32_t row = side + 1;
    layer->m_numVertices = row * row;
    layer->m_vertices.resize(layer->m_numVertices);
    for (uint32_t y = 0; y < row; ++y)
        for (uint32_t x = 0; x < row; ++x) {
            Res::ObjectVertex& vertex = layer->m_vertices[y * row + x];
            vertex.m_position[0] = static_cast<float>(x);
            vertex.m_position[1] = static_cast<float>(y);
        }
    auto* mesh = new Res::Mesh();
    auto* geometry = new Res::MeshGeometry();
    mesh->m_meshGeometry = geometry;
    geometry->m_vertexMap.resize(layer->m_numVertices);
    std::iota(geometry->m_vertexMap.begin(), geometry->m_vertexMap.end(), 0u);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const uint32_t a = y * row + x;
            geometry->m_polygonIndices.insert(geometry->m_polygonIndices.end(),
                                              {a, a + 1, a + row + 1, a, a + row + 1, a + row});
            geometry->m_polygonSizes.insert(geometry->m_polygonSizes.end(), {3, 3});
        }
    geometry->m_numPolygons = static_cast<uint32_t>(geometry->m_polygonSizes.size());
    geometry->m_numPolygonIndices = static_cast<uint32_t>(geometry->m_polygonIndices.size());
    geometry->m_numVertices = layer->m_numVertices;
    layer->m_meshes.push_back(mesh);
    return layer;
}

// --- the plain reference ------------------------------------------------------------------

struct Tables {
    std::vector<uint32_t> edgeVertices;   // a, b per edge
    std::vector<uint32_t> wingedEdges;    // a, b, wing 0, wing 1 per edge
    std::vector<uint32_t> polygonEdges;   // per corner
    std::vector<uint32_t> edgeNeighbours; // per vertex in vertex order
    std::vector<uint32_t> vertexChunks;
    std::vector<uint32_t> neighbourLists; // offset, count per vertex
    std::vector<uint32_t> neighbourEntries;
};

uint64_t Sum(const Tables& t)
{
    uint64_t hash = 1469598103934665603ull;
    for (const std::vector<uint32_t>* table : {&t.edgeVertices, &t.wingedEdges, &t.polygonEdges, &t.edgeNeighbours,
                                              &t.vertexChunks, &t.neighbourLists, &t.neighbourEntries})
        hash = Checksum(table->data(), table->size() * 4, hash);
    return hash;
}

template <typename T>
std::vector<uint32_t> Flat(const std::vector<T>& items)
{
    std::vector<uint32_t> words(items.size() * sizeof(T) / 4);
    std::memcpy(words.data(), items.data(), words.size() * 4);
    return words;
}

Tables OursAsTables(const Layer::Topology& t)
{
    return {Flat(t.m_edgeVertices), Flat(t.m_wingedEdges), t.m_polygonEdges, t.m_edgeNeighbours,
            t.m_vertexChunks, Flat(t.m_vertexNeighbours), t.m_neighbourEntries};
}

Tables Reference(const Layer& layer)
{
    const Res::MeshGeometry& part = *layer.m_meshes[0]->m_meshGeometry;
    const uint32_t vertices = layer.m_numVertices;
    const std::vector<uint32_t>& sizes = part.m_polygonSizes;
    std::vector<uint32_t> corners(part.m_polygonIndices.size());
    for (size_t c = 0; c < corners.size(); ++c)
        corners[c] = part.m_vertexMap[part.m_polygonIndices[c]];
    std::vector<uint32_t> first(sizes.size());
    for (size_t p = 1; p < sizes.size(); ++p)
        first[p] = first[p - 1] + sizes[p - 1];

    // Edges in the order met, then sorted by lower vertex (stable).
    struct Edge {
        uint32_t a, b, polygon0, polygon1;
    };
    std::vector<Edge> met;
    std::vector<std::vector<uint32_t>> edgesAt(vertices);
    std::vector<uint32_t> cornerEdge(corners.size());
    for (uint32_t p = 0; p < sizes.size(); ++p)
        for (uint32_t k = 0; k < sizes[p]; ++k) {
            const uint32_t u = corners[first[p] + k];
            const uint32_t w = corners[first[p] + (k + 1) % sizes[p]];
            const uint32_t a = std::min(u, w), b = std::max(u, w);
            uint32_t found = kNone;
            for (const uint32_t e : edgesAt[a])
                if (met[e].b == b)
                    found = e;
            if (found == kNone) {
                found = static_cast<uint32_t>(met.size());
                met.push_back({a, b, p, kNone});
                edgesAt[a].push_back(found);
            } else if (met[found].polygon1 == kNone && met[found].polygon0 != p) {
                met[found].polygon1 = p;
            }
            cornerEdge[first[p] + k] = found;
        }
    std::vector<uint32_t> order(met.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return met[x].a < met[y].a; });
    std::vector<uint32_t> renumber(met.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        renumber[order[i]] = i;

    Tables t;
    for (const uint32_t e : order) {
        const Edge& edge = met[e];
        t.edgeVertices.insert(t.edgeVertices.end(), {edge.a, edge.b});
        uint32_t wings[2] = {kNone, kNone};
        const uint32_t sides[2] = {edge.polygon0, edge.polygon1};
        for (int s = 0; s < 2; ++s) {
            if (sides[s] == kNone)
                continue;
            const uint32_t n = sizes[sides[s]];
            const uint32_t* ring = &corners[first[sides[s]]];
            for (uint32_t k = 0; k < n; ++k)
                if (ring[k] == edge.a) {
                    wings[s] = ring[(k + 1) % n] == edge.b ? ring[(k + 2) % n] : ring[(k + 1) % n] | 0x80000000u;
                    break;
                }
        }
        t.wingedEdges.insert(t.wingedEdges.end(), {edge.a, edge.b, wings[0], wings[1]});
    }
    for (const uint32_t e : cornerEdge)
        t.polygonEdges.push_back(renumber[e]);

    std::vector<std::vector<uint32_t>> around(vertices);
    for (const uint32_t e : order) {
        around[met[e].a].push_back(met[e].b);
        around[met[e].b].push_back(met[e].a);
    }
    for (const std::vector<uint32_t>& list : around)
        t.edgeNeighbours.insert(t.edgeNeighbours.end(), list.begin(), list.end());

    t.vertexChunks.assign(vertices, kNone);
    uint32_t chunk = 0;
    for (uint32_t start = 0; start < vertices; ++start) {
        if (t.vertexChunks[start] != kNone)
            continue;
        std::queue<uint32_t> pending;
        pending.push(start);
        t.vertexChunks[start] = chunk;
        while (!pending.empty()) {
            const uint32_t v = pending.front();
            pending.pop();
            for (const uint32_t next : around[v])
                if (next != v && t.vertexChunks[next] == kNone) {
                    t.vertexChunks[next] = chunk;
                    pending.push(next);
                }
        }
        ++chunk;
    }

    std::vector<uint32_t> room(vertices, 0);
    std::vector<std::vector<uint32_t>> neighbours(vertices);
    for (uint32_t p = 0; p < sizes.size(); ++p)
        for (uint32_t k = 0; k < sizes[p]; ++k) {
            const uint32_t v = corners[first[p] + k];
            room[v] += sizes[p] - 1;
            for (uint32_t j = 0; j < sizes[p]; ++j) {
                const uint32_t other = corners[first[p] + j];
                if (other != v && std::find(neighbours[v].begin(), neighbours[v].end(), other) == neighbours[v].end())
                    neighbours[v].push_back(other);
            }
        }
    uint32_t offset = 0;
    for (uint32_t v = 0; v < vertices; ++v) {
        t.neighbourLists.insert(t.neighbourLists.end(), {offset, static_cast<uint32_t>(neighbours[v].size())});
        t.neighbourEntries.insert(t.neighbourEntries.end(), neighbours[v].begin(), neighbours[v].end());
        t.neighbourEntries.resize(offset + room[v], 0);
        offset += room[v];
    }
    return t;
}

// --- benchmarks ---------------------------------------------------------------------------

// 224 x 224 x 2 = 100,352 triangles; 448 x 448 x 2 = 401,408.
constexpr uint32_t kSides[2] = {224, 448};

Layer& Grid(int which)
{
    static std::unique_ptr<Layer> grids[2];
    if (!grids[which]) {
        grids[which] = MakeGrid(kSides[which]);
        Layer::Topology ours;
        Check(grids[which]->ComputeTopology(ours), "the grid has a topology");
        Check(Sum(OursAsTables(ours)) == Sum(Reference(*grids[which])),
              "grid " + std::to_string(kSides[which]) + ": the topology tables equal the reference's");
    }
    return *grids[which];
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void SetCounters(benchmark::State& state, const Layer& layer, double start)
{
    const double corners = static_cast<double>(layer.m_meshes[0]->m_meshGeometry->m_numPolygonIndices);
    state.counters["ns_per_corner"] =
        (CpuSeconds() - start) * 1e9 / (static_cast<double>(state.iterations()) * corners);
}

template <int which>
void BM_Topology_Ours(benchmark::State& state)
{
    Layer& layer = Grid(which);
    Layer::Topology topology;
    const double start = CpuSeconds();
    for (auto _ : state) {
        layer.ComputeTopology(topology);
        benchmark::DoNotOptimize(topology.m_wingedEdges.data());
    }
    SetCounters(state, layer, start);
}

template <int which>
void BM_Topology_Reference(benchmark::State& state)
{
    Layer& layer = Grid(which);
    const double start = CpuSeconds();
    for (auto _ : state) {
        Tables tables = Reference(layer);
        benchmark::DoNotOptimize(tables.wingedEdges.data());
    }
    SetCounters(state, layer, start);
}

} // namespace

BENCHMARK(BM_Topology_Ours<0>)->Name("topology/grid100k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Topology_Reference<0>)->Name("topology/grid100k/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Topology_Ours<1>)->Name("topology/grid400k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Topology_Reference<1>)->Name("topology/grid400k/ref")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
