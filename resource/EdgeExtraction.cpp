#include "resource/EdgeExtraction.h"

#include "Core/System/Log.h"

#include <algorithm>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "EdgeExtraction";

// Place of corner k of a polygon of n corners in the triangle index list, the polygon's
// triangles starting at base: corners 0 and 1 open the first triangle, corner k >= 2 closes
// triangle k - 2.
uint32_t TrianglePosition(uint32_t base, uint32_t k, uint32_t n)
{
    if (n < 3)
        return MeshEdge::kNone;
    if (k < 2)
        return base + k;
    return base + 3 * (k - 2) + 2;
}

} // namespace

bool ExtractEdges(const uint32_t* cornerIndices, const uint32_t* polygonSizes, uint32_t polygonCount,
                  uint32_t vertexCount, MeshEdgeData& out)
{
    out = MeshEdgeData();
    uint64_t total = 0;
    for (uint32_t p = 0; p < polygonCount; ++p)
        total += polygonSizes[p];
    if (total > UINT32_MAX)
        return false;
    const uint32_t cornerCount = static_cast<uint32_t>(total);
    for (uint32_t c = 0; c < cornerCount; ++c)
        if (cornerIndices[c] >= vertexCount)
            return false;

    // Each corner's polygon, each polygon's first corner and first triangle corner, and the
    // number of corners whose edge has each vertex as its lower end.
    std::vector<uint32_t> cornerPolygon(cornerCount);
    std::vector<uint32_t> polygonFirst(polygonCount);
    std::vector<uint32_t> triangleBase(polygonCount);
    std::vector<uint32_t> bucketStart(static_cast<size_t>(vertexCount) + 1, 0);
    uint32_t first = 0;
    uint32_t base = 0;
    for (uint32_t p = 0; p < polygonCount; ++p) {
        const uint32_t n = polygonSizes[p];
        polygonFirst[p] = first;
        triangleBase[p] = base;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t a = cornerIndices[first + k];
            const uint32_t b = cornerIndices[first + (k + 1) % n];
            cornerPolygon[first + k] = p;
            ++bucketStart[std::min(a, b) + 1];
        }
        first += n;
        if (n >= 3)
            base += 3 * n - 6;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        bucketStart[v + 1] += bucketStart[v];
    std::vector<uint32_t> bucketCorners(cornerCount);
    {
        std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (uint32_t c = 0; c < cornerCount; ++c) {
            const uint32_t p = cornerPolygon[c];
            const uint32_t n = polygonSizes[p];
            const uint32_t next = polygonFirst[p] + (c - polygonFirst[p] + 1) % n;
            bucketCorners[fill[std::min(cornerIndices[c], cornerIndices[next])]++] = c;
        }
    }

    // Vertex by vertex, the distinct edges of its bucket in the order their corners come.
    out.m_edges.reserve(cornerCount / 2 + 1);
    out.m_vertexEdgeCounts.assign(vertexCount, 0);
    out.m_vertexEdgeOffsets.assign(vertexCount, 0);
    out.m_polygonEdgeIndices.assign(cornerCount, MeshEdge::kNone);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint32_t offset = static_cast<uint32_t>(out.m_edges.size());
        for (uint32_t i = bucketStart[v]; i < bucketStart[v + 1]; ++i) {
            const uint32_t c = bucketCorners[i];
            const uint32_t p = cornerPolygon[c];
            const uint32_t n = polygonSizes[p];
            const uint32_t k = c - polygonFirst[p];
            const uint32_t next = polygonFirst[p] + (k + 1) % n;
            const uint32_t other = std::max(cornerIndices[c], cornerIndices[next]);
            uint32_t edge = MeshEdge::kNone;
            for (uint32_t e = offset; e < out.m_edges.size(); ++e)
                if (out.m_edges[e].m_b == other) {
                    edge = e;
                    break;
                }
            if (edge == MeshEdge::kNone) {
                edge = static_cast<uint32_t>(out.m_edges.size());
                MeshEdge entry;
                entry.m_a = v;
                entry.m_b = other;
                entry.m_polygon0 = p;
                const uint32_t here = TrianglePosition(triangleBase[p], k, n);
                const uint32_t there = TrianglePosition(triangleBase[p], (k + 1) % n, n);
                const bool fromA = cornerIndices[c] == v;
                entry.m_cornerPosition0 = fromA ? here : there;
                entry.m_cornerPosition1 = fromA ? there : here;
                out.m_edges.push_back(entry);
            } else if (out.m_edges[edge].m_polygon1 == MeshEdge::kNone && out.m_edges[edge].m_polygon0 != p) {
                out.m_edges[edge].m_polygon1 = p;
            }
            out.m_polygonEdgeIndices[c] = edge;
        }
        const uint32_t curOffset = static_cast<uint32_t>(out.m_edges.size());
        ORV_ASSERT(kModule, offset <= curOffset);
        out.m_vertexEdgeOffsets[v] = offset;
        out.m_vertexEdgeCounts[v] = curOffset - offset;
    }
    out.m_numPolygonEdgeIndices = cornerCount;
    return true;
}

} // namespace Orvane::OrvaneResource
