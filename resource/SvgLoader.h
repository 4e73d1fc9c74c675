#pragma once
// Turns the filled and stroked shapes of an SVG file into flat triangle geometry (a shape
// set): each fill is flattened and tessellated (non-zero winding, whatever the file's fill
// rule), each stroke becomes a band of quads along its flattened outline, and every fill and
// stroke adds one record with its colour. Main thread; one call at a time per shape set.

#include "resource/SvgShapeSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

// False only when the file can't be opened (search paths and the mounted archive apply);
// a file that is not an SVG, or draws nothing, answers true with an empty set.
bool LoadSvgShapes(SvgShapeSet& shapes, const std::string& path);

namespace SvgLoader {

// The GL primitive kinds the tessellator emits.
constexpr int32_t kTriangles = 4;
constexpr int32_t kTriangleStrip = 5;
constexpr int32_t kTriangleFan = 6;

// The tessellation of one fill in progress: the shape set it adds to, and the first error
// the tessellator reported (0 for none).
struct Tessellation {
    SvgShapeSet* m_shapes;
    uint32_t m_error = 0;
};

// Tessellator callbacks; the polygon data is a Tessellation.
void OnBegin(unsigned int type, void* polygonData);
void OnVertex(void* vertexData, void* polygonData);
void OnCombine(double coordinates[3], void* sourceData[4], float weights[4], void** outData, void* polygonData);
void OnEnd(void* polygonData);
void OnError(unsigned int error, void* polygonData);

// Appends a triangle, reversed when its cross product in SVG coordinates is negative; one
// with two equal indices, or naming a point the set lacks, is dropped.
void AddTriangle(SvgShapeSet& shapes, uint32_t a, uint32_t b, uint32_t c);

// The outline of a cubic path as points: the start, then each segment split at its middle
// until flat within the tolerance (at most ten levels); points nearer than 0.01 to the
// previous one are left out. Points are x, y pairs.
void FlattenPath(const float* pathPoints, uint32_t segmentCount, std::vector<SvgPoint>& out);

} // namespace SvgLoader

} // namespace Orvane::OrvaneResource
