#include "resource/CurveGroup.h"

#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "resource/lightwave/LwoFile.h"

#include <algorithm>
#include <cmath>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "ObjectLoadHelpers";

Core::Vector3 ControlPoint(const Curve& curve, uint32_t i)
{
    const float* p = curve.m_points.data() + 3 * static_cast<size_t>(i % curve.m_pointCount);
    return {p[0], p[1], p[2]};
}

Core::Vector3 NormalisedOrSame(Core::Vector3 v)
{
    if (v.Length() != 0.0f)
        v.Normalise();
    return v;
}

// Arc length up to each sample, over the length up to t = 1, so the entries rise from 0 to
// below 1. 0 when the curve has no length (all control points at one place).
float MeasureArcLength(Curve& curve)
{
    constexpr uint32_t n = Curve::kSamples;
    bool coincident = true;
    for (size_t i = 3; i < curve.m_points.size() && coincident; ++i)
        coincident = curve.m_points[i] == curve.m_points[i % 3];
    if (coincident)
        return 0.0f; // the weights' rounding would make a length up
    float previous[3];
    float tangent[3];
    EvaluateCurve(curve, 0.0f, previous, tangent);
    float travelled = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        curve.m_arcLength[i] = travelled;
        float position[3];
        EvaluateCurve(curve, static_cast<float>(i + 1) / n, position, tangent);
        const float dx = position[0] - previous[0];
        const float dy = position[1] - previous[1];
        const float dz = position[2] - previous[2];
        travelled += std::sqrt(dx * dx + dy * dy + dz * dz);
        std::copy(position, position + 3, previous);
    }
    return travelled;
}

void BuildTables(Curve& curve)
{
    constexpr uint32_t n = Curve::kSamples;
    curve.m_arcLength.assign(n, 0.0f);
    curve.m_parameters.assign(n, 0.0f);
    curve.m_frames.assign(static_cast<size_t>(n) * 3, 0.0f);

    const float total = MeasureArcLength(curve);
    if (total > 0.0f) {
        for (float& length : curve.m_arcLength)
            length /= total;
        uint32_t j = 0;
        for (uint32_t k = 0; k < n; ++k) {
            while (j + 1 < n && static_cast<int32_t>(curve.m_arcLength[j] * n) < static_cast<int32_t>(k))
                ++j;
            curve.m_parameters[k] = static_cast<float>(j) / n;
        }
    } else {
        // No length to divide by: arc length 0 and a parameter that runs evenly.
        std::fill(curve.m_arcLength.begin(), curve.m_arcLength.end(), 0.0f);
        for (uint32_t k = 0; k < n; ++k)
            curve.m_parameters[k] = static_cast<float>(k) / n;
    }

    float tangent[3];
    Core::Vector3 up(0.0f, 1.0f, 0.0f);
    for (uint32_t i = 0; i < n; ++i) {
        float position[3];
        EvaluateCurve(curve, static_cast<float>(i) / n, position, tangent);
        const Core::Vector3 t(tangent[0], tangent[1], tangent[2]);
        const Core::Vector3 b = NormalisedOrSame(Core::Cross(up, t));
        up = NormalisedOrSame(Core::Cross(t, b));
        curve.m_frames[3 * i] = up.x;
        curve.m_frames[3 * i + 1] = up.y;
        curve.m_frames[3 * i + 2] = up.z;
    }
}

// Place in the triangle index list of the corners of the edge from local corner k of a
// polygon of n corners whose triangles begin at base.
void EdgeCornerPositions(uint32_t base, uint32_t k, uint32_t n, uint32_t& p0, uint32_t& p1)
{
    if (n < 3) {
        p0 = p1 = MeshEdge::kNone;
    } else if (k + 1 == n) {
        p0 = base + 3 * (n - 3) + 2;
        p1 = base + 3 * (n - 3);
    } else if (k < 2) {
        p0 = base + k;
        p1 = base + k + 1;
    } else {
        p0 = base + 3 * k - 2;
        p1 = base + 3 * k - 1;
    }
}

} // namespace

void EvaluateCurve(const Curve& curve, float t, float position[3], float tangent[3])
{
    const uint32_t n = curve.m_pointCount;
    const float x = static_cast<float>(n - 3) * t;
    const float s = std::trunc(x);
    const float f = x - s;
    const uint32_t first = static_cast<uint32_t>(s);
    const float f2 = f * f;
    const float f3 = f2 * f;
    const float w[4] = {-f3 / 2 + f2 - f / 2, 3 * f3 / 2 - 5 * f2 / 2 + 1, -3 * f3 / 2 + 2 * f2 + f / 2, f3 / 2 - f2 / 2};
    const float d[4] = {-3 * f2 / 2 + 2 * f - 0.5f, 9 * f2 / 2 - 5 * f, -9 * f2 / 2 + 4 * f + 0.5f, 3 * f2 / 2 - f};
    Core::Vector3 p;
    Core::Vector3 dp;
    for (uint32_t i = 0; i < 4; ++i) {
        const Core::Vector3 c = ControlPoint(curve, first + i);
        p = p + c * w[i];
        dp = dp + c * d[i];
    }
    dp = NormalisedOrSame(dp);
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    tangent[0] = dp.x;
    tangent[1] = dp.y;
    tangent[2] = dp.z;
}

void BuildCurveGroup(CurveGroup& group, const LwoPolygonRun& run, const LwoPoint* points)
{
    group.m_curves.clear();
    group.m_points.clear();
    for (int32_t p = 0; p < run.m_polygonCount; ++p) {
        const LwoPolygon& polygon = run.m_polygons[p];
        if (polygon.m_cornerCount < 4)
            continue;
        Curve& curve = group.m_curves.emplace_back();
        curve.m_pointCount = static_cast<uint32_t>(polygon.m_cornerCount);
        for (int32_t k = 0; k < polygon.m_cornerCount; ++k) {
            const float* position = points[polygon.m_corners[k].m_point].m_position;
            curve.m_points.insert(curve.m_points.end(), position, position + 3);
        }
        BuildTables(curve);
        group.m_points.insert(group.m_points.end(), curve.m_points.begin(), curve.m_points.end());
    }
}

bool BuildEdgeList(MeshEdgeData& edges, const uint32_t* cornerVertices, const uint32_t* cornerCounts,
                   uint32_t polygonCount, uint32_t vertexCount)
{
    edges = MeshEdgeData();
    uint64_t total = 0;
    for (uint32_t p = 0; p < polygonCount; ++p)
        total += cornerCounts[p];
    if (total > UINT32_MAX)
        return false;
    const uint32_t cornerCount = static_cast<uint32_t>(total);
    for (uint32_t c = 0; c < cornerCount; ++c)
        if (cornerVertices[c] >= vertexCount)
            return false;

    // Counting pass: each edge counts at its lower vertex; offsets are the sums before.
    std::vector<uint32_t>& counts = edges.m_vertexEdgeCounts;
    std::vector<uint32_t>& offsets = edges.m_vertexEdgeOffsets;
    counts.assign(vertexCount, 0);
    offsets.assign(vertexCount, 0);
    uint32_t first = 0;
    for (uint32_t p = 0; p < polygonCount; ++p) {
        const uint32_t n = cornerCounts[p];
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t a = cornerVertices[first + k];
            const uint32_t b = cornerVertices[first + (k + 1) % n];
            if (a != b)
                ++counts[std::min(a, b)];
        }
        first += n;
    }
    uint32_t sum = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        offsets[v] = sum;
        sum += counts[v];
        counts[v] = 0;
    }

    // Building pass, polygon by polygon.
    std::vector<MeshEdge> slots(sum);
    edges.m_polygonEdgeIndices.assign(cornerCount, MeshEdge::kNone);
    edges.m_numPolygonEdgeIndices = cornerCount;
    first = 0;
    uint32_t triangleBase = 0;
    for (uint32_t p = 0; p < polygonCount; ++p) {
        const uint32_t n = cornerCounts[p];
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t a = cornerVertices[first + k];
            const uint32_t b = cornerVertices[first + (k + 1) % n];
            if (a == b)
                continue;
            const uint32_t lo = std::min(a, b);
            const uint32_t hi = std::max(a, b);
            uint32_t edge = MeshEdge::kNone;
            for (uint32_t e = offsets[lo]; e < offsets[lo] + counts[lo]; ++e)
                if (slots[e].m_b == hi) {
                    edge = e;
                    break;
                }
            if (edge != MeshEdge::kNone) {
                slots[edge].m_polygon1 = p;
            } else {
                edge = offsets[lo] + counts[lo]++;
                MeshEdge& created = slots[edge];
                created.m_a = lo;
                created.m_b = hi;
                created.m_polygon0 = p;
                created.m_polygon1 = MeshEdge::kNone;
                EdgeCornerPositions(triangleBase, k, n, created.m_cornerPosition0, created.m_cornerPosition1);
            }
            edges.m_polygonEdgeIndices[first + k] = edge;
        }
        first += n;
        if (n > 2)
            triangleBase += 3 * (n - 2);
    }

    // Compaction: each vertex's edges move down to follow the previous vertex's.
    std::vector<uint32_t> moved(sum, MeshEdge::kNone);
    uint32_t curOffset = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint32_t offset = offsets[v];
        if (offset < curOffset)
            ORV_LOG_AT(2, kModule, __LINE__, "offset <= curOffset");
        for (uint32_t i = 0; i < counts[v]; ++i) {
            slots[curOffset + i] = slots[offset + i];
            moved[offset + i] = curOffset + i;
        }
        offsets[v] = curOffset;
        curOffset += counts[v];
    }
    slots.resize(curOffset);
    edges.m_edges = std::move(slots);
    for (uint32_t& edge : edges.m_polygonEdgeIndices)
        if (edge != MeshEdge::kNone)
            edge = moved[edge];
    return true;
}

} // namespace Orvane::OrvaneResource
