#pragma once
// Curve groups of imported layers and the edge lists of meshes.
//
// A LightWave CURV polygon run becomes a curve group: one Catmull-Rom curve per polygon of at
// least four points, each with 4,096-sample tables of arc length, parameter by arc length and
// frame (up vector), so playback maps arc length to parameter and looks frames up without
// evaluating the spline again.
//
// The edge list of a mesh names, for every edge, its two vertices, the one or two polygons
// that use it and where its two corners sit in the fan-order triangle index list.

#include "resource/EdgeExtraction.h"

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

struct LwoPoint;
struct LwoPolygonRun;

struct Curve {
    static constexpr uint32_t kSamples = 4096;
    std::vector<float> m_points; // three floats a control point
    std::vector<float> m_arcLength; // kSamples, 0 to below 1
    std::vector<float> m_parameters; // kSamples: parameter by arc length
    std::vector<float> m_frames; // kSamples x three floats
    uint32_t m_pointCount = 0;
};

struct CurveGroup {
    std::vector<Curve> m_curves;
    std::vector<float> m_points; // every curve's control points, concatenated
    uint32_t GetPointCount() const { return static_cast<uint32_t>(m_points.size() / 3); }
};

// Rebuilds the group from the run's polygons of four or more corners; the other polygons
// are skipped.
void BuildCurveGroup(CurveGroup& group, const LwoPolygonRun& run, const LwoPoint* points);

// Position and unit tangent of the curve at t in [0, 1].
void EvaluateCurve(const Curve& curve, float t, float position[3], float tangent[3]);

// Edge list of polygons given by their corners' vertex numbers and corner counts. An edge
// whose two vertex numbers are equal is skipped (its corner's edge number is kNone). False,
// with the list empty, when a corner names a vertex at or past the vertex count.
bool BuildEdgeList(MeshEdgeData& edges, const uint32_t* cornerVertices, const uint32_t* cornerCounts,
                   uint32_t polygonCount, uint32_t vertexCount);

} // namespace Orvane::OrvaneResource
