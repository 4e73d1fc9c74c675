#pragma once
// The flat triangle geometry of an SVG drawing: its 2D points, its triangles and one record
// per fill or stroke with the triangles and points it added and its colour. The SVG loader
// fills it; the triangulated-shape pass turns it into a layer.

#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {

struct SvgTriangle {
    uint32_t m_indices[3];
};

struct SvgPoint {
    float m_x;
    float m_y; // downward, as in the file
};

// Eight 32-bit fields per fill or stroke, in drawing order.
struct SvgShapeRecord {
    uint32_t m_firstTriangle;
    uint32_t m_triangleCount;
    uint32_t m_firstPoint;
    uint32_t m_pointCount;
    float m_colour[4]; // blue, green, red, alpha
};
static_assert(sizeof(SvgShapeRecord) == 32, "a shape record is eight 32-bit fields");

struct SvgShapeSet {
    std::string m_name;
    Core::DynamicArray<SvgTriangle> m_triangles;
    Core::DynamicArray<SvgPoint> m_points;
    Core::DynamicArray<uint32_t> m_tessellatedIndices;
    Core::DynamicArray<SvgShapeRecord> m_shapeRecords;
    int32_t m_primitiveType = 0;
};

} // namespace Orvane::OrvaneResource
