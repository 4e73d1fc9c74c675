#pragma once
// CPU reference of the GPU topology passes, in their order of operations, for the small
// meshes of the topology generator's tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace TopologyReference {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kReversed = 0x80000000u;

struct Polygon {
    uint32_t m_first, m_count;
};
struct Float4 {
    float x, y, z, w;
};
struct Float2 {
    float u, v;
};

struct Mesh {
    std::vector<Polygon> m_polygons;
    std::vector<uint32_t> m_corners;
    std::vector<Float4> m_positions;

    void Add(std::initializer_list<uint32_t> corners)
    {
        m_polygons.push_back({static_cast<uint32_t>(m_corners.size()), static_cast<uint32_t>(corners.size())});
        m_corners.insert(m_corners.end(), corners);
    }
    uint32_t VertexCount() const { return static_cast<uint32_t>(m_positions.size()); }
    uint32_t PolygonCount() const { return static_cast<uint32_t>(m_polygons.size()); }
};

// A unit cube of six outward-facing quads.
inline Mesh Cube()
{
    Mesh mesh;
    for (uint32_t i = 0; i < 8; ++i)
        mesh.m_positions.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1), 1.0f});
    mesh.Add({0, 2, 3, 1}); // z = 0
    mesh.Add({4, 5, 7, 6}); // z = 1
    mesh.Add({0, 1, 5, 4}); // y = 0
    mesh.Add({2, 6, 7, 3}); // y = 1
    mesh.Add({0, 4, 6, 2}); // x = 0
    mesh.Add({1, 3, 7, 5}); // x = 1
    return mesh;
}

inline std::vector<uint32_t> ExclusiveScan(const std::vector<uint32_t>& counts)
{
    std::vector<uint32_t> sums(counts.size());
    uint32_t sum = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        sums[i] = sum;
        sum += counts[i];
    }
    return sums;
}

// Per vertex the sorted polygons naming it (a polygon naming it twice listed twice).
inline std::vector<std::vector<uint32_t>> VertexPolygons(const Mesh& mesh)
{
    std::vector<std::vector<uint32_t>> lists(mesh.VertexCount());
    for (uint32_t p = 0; p < mesh.PolygonCount(); ++p)
        for (uint32_t k = 0; k < mesh.m_polygons[p].m_count; ++k)
            lists[mesh.m_corners[mesh.m_polygons[p].m_first + k]].push_back(p);
    return lists;
}

// A winged edge made comparable: the vertex pair low first and the two sides' wings, each
// with bit 31 when its polygon runs the edge from the higher vertex to the lower, sorted.
using CanonicalEdge = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;

// From (a, b, wing 0, wing 1) with a the lower vertex and bit 31 where a side runs b to a.
inline CanonicalEdge CanonicalFromLowFirst(uint32_t a, uint32_t b, uint32_t w0, uint32_t w1)
{
    return {a, b, std::min(w0, w1), std::max(w0, w1)};
}

// From the GPU form: (a, b) in polygon 0's direction, wing 0 plain, bit 31 of wing 1 when
// polygon 1 runs the edge from b to a.
inline CanonicalEdge CanonicalFromGpu(uint32_t a, uint32_t b, uint32_t w0, uint32_t w1)
{
    const bool flipped = a > b; // polygon 0 runs high to low
    const uint32_t side0 = w0 | (flipped ? kReversed : 0);
    uint32_t side1 = w1;
    if (w1 != kNone) {
        const bool side1HighToLow = ((w1 & kReversed) != 0) != flipped;
        side1 = (w1 & ~kReversed) | (side1HighToLow ? kReversed : 0);
    }
    return CanonicalFromLowFirst(std::min(a, b), std::max(a, b), side0, side1);
}

// The polygon normal rule: (normalised cross of the normalised first two sides, L1 size of
// the raw cross), zero for degenerate or empty polygons.
inline Float4 PolygonNormal(const Mesh& mesh, uint32_t p)
{
    const Polygon polygon = mesh.m_polygons[p];
    if (polygon.m_count == 0)
        return {0, 0, 0, 0};
    const auto at = [&](uint32_t k) {
        const Float4 v = mesh.m_positions[mesh.m_corners[polygon.m_first + k % polygon.m_count]];
        return std::array<float, 3>{v.x, v.y, v.z};
    };
    const auto sub = [](std::array<float, 3> a, std::array<float, 3> b) {
        return std::array<float, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    const auto cross = [](std::array<float, 3> a, std::array<float, 3> b) {
        return std::array<float, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const auto normalise = [](std::array<float, 3> a) {
        const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        return std::array<float, 3>{a[0] / l, a[1] / l, a[2] / l};
    };
    const auto e1 = sub(at(1), at(0));
    const auto e2 = sub(at(2), at(0));
    const auto c = cross(e1, e2);
    const float m = std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]);
    if (!(m > 1e-30f))
        return {0, 0, 0, 0};
    const auto n = normalise(cross(normalise(e1), normalise(e2)));
    return {n[0], n[1], n[2], m};
}

// (T, B) of a polygon from its first three corners' positions and corner UVs.
inline std::array<float, 6> TangentBinormal(const Mesh& mesh, const std::vector<Float2>& cornerUVs, uint32_t p)
{
    const Polygon polygon = mesh.m_polygons[p];
    if (polygon.m_count == 0)
        return {};
    const uint32_t c0 = polygon.m_first, c1 = polygon.m_first + 1 % polygon.m_count,
                   c2 = polygon.m_first + 2 % polygon.m_count;
    const Float4 p0 = mesh.m_positions[mesh.m_corners[c0]], p1 = mesh.m_positions[mesh.m_corners[c1]],
                 p2 = mesh.m_positions[mesh.m_corners[c2]];
    const float e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const float e2[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    const float du1 = cornerUVs[c1].u - cornerUVs[c0].u, dv1 = cornerUVs[c1].v - cornerUVs[c0].v;
    const float du2 = cornerUVs[c2].u - cornerUVs[c0].u, dv2 = cornerUVs[c2].v - cornerUVs[c0].v;
    const float det = du1 * dv2 - du2 * dv1;
    const float r = std::fabs(det) > 0.00001f ? 1.0f / det : 1.0f;
    std::array<float, 6> tb{};
    for (int i = 0; i < 3; ++i) {
        tb[i] = r * (dv2 * e1[i] - dv1 * e2[i]);
        tb[3 + i] = r * (du1 * e2[i] - du2 * e1[i]);
    }
    return tb;
}

using Triangle = std::array<uint32_t, 3>;

// The fan triangles (c0, c(k-1), c(k)) of the polygons chosen by the filter, sorted.
template <typename Filter>
std::vector<Triangle> Fans(const Mesh& mesh, Filter filter)
{
    std::vector<Triangle> triangles;
    for (uint32_t p = 0; p < mesh.PolygonCount(); ++p) {
        const Polygon polygon = mesh.m_polygons[p];
        if (!filter(p) || polygon.m_count < 3)
            continue;
        const uint32_t* c = mesh.m_corners.data() + polygon.m_first;
        for (uint32_t k = 2; k < polygon.m_count; ++k)
            triangles.push_back({c[0], c[k - 1], c[k]});
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Per polygon corner: the other polygon sharing the side that leaves it, kNone if none.
inline std::vector<uint32_t> PolygonNeighbours(const Mesh& mesh)
{
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> sides;
    const auto side = [&](uint32_t p, uint32_t k) {
        const Polygon polygon = mesh.m_polygons[p];
        const uint32_t a = mesh.m_corners[polygon.m_first + k];
        const uint32_t b = mesh.m_corners[polygon.m_first + (k + 1) % polygon.m_count];
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    for (uint32_t p = 0; p < mesh.PolygonCount(); ++p)
        for (uint32_t k = 0; k < mesh.m_polygons[p].m_count; ++k)
            sides[side(p, k)].push_back(p);
    std::vector<uint32_t> neighbours(mesh.m_corners.size(), kNone);
    for (uint32_t p = 0; p < mesh.PolygonCount(); ++p)
        for (uint32_t k = 0; k < mesh.m_polygons[p].m_count; ++k)
            for (uint32_t other : sides[side(p, k)])
                if (other != p)
                    neighbours[mesh.m_polygons[p].m_first + k] = other;
    return neighbours;
}

// The byte-wise integer mean of two packed colours.
inline uint32_t MeanColour(uint32_t x, uint32_t y)
{
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8)
        result |= ((((x >> shift) & 0xFF) + ((y >> shift) & 0xFF)) / 2) << shift;
    return result;
}

// The mean of packed colours per byte, as fractions of 255, times 255, integer part.
inline uint32_t MeanColourOf(const std::vector<uint32_t>& colours)
{
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        float sum = 0;
        for (uint32_t c : colours)
            sum += float((c >> shift) & 0xFF) / 255.0f;
        const float mean = std::clamp(sum * (1.0f / float(colours.size())), 0.0f, 1.0f);
        result |= uint32_t(mean * 255.0f) << shift;
    }
    return result;
}

} // namespace TopologyReference
