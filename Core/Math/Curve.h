#pragma once
// Curves: a named response curve of at most eight points with quintic smoothing, and the
// sampling of glyph outline segments into polyline points.

#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"

#include <cstdint>

namespace Orvane::Core {

// Fixed layout (name, eight points, count): shaders receive the eight point slots as is.
class SimpleCurve {
public:
    static constexpr uint32_t kMaxPoints = 8;

    const char* m_name = "";
    // x ascending among the points in use; unused slots keep their values.
    Vector2 m_points[kMaxPoints];
    uint32_t m_count = 0;

    SimpleCurve() = default;

    // All eight points become (1, value), count 1.
    void SetConstant(float value);
    // The first point's y up to the first x, the last used point's y from the last x,
    // quintic smoothstep between neighbouring points.
    float Evaluate(float x) const;
};

// A glyph outline being turned into a polyline: each segment adds eleven samples
// (t = 0, 0.1, ... 1), skipping a sample equal to the last point added.
class GlyphContour {
public:
    DynamicArray<Vector2> m_points;
    Vector2 m_p0;
    Vector2 m_p1;
    Vector2 m_p2;
    Vector2 m_p3;

    // The quadratic Bezier p0, p1, p2.
    void AddQuadraticSegment();
    // The cubic Bezier p0, p1, p2, p3.
    void AddCubicSegment();

private:
    void AddPoint(const Vector2& p);
};

} // namespace Orvane::Core
