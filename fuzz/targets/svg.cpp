// SVG drawings: the document read, every visible fill tessellated and every stroke banded;
// then every triangle and every fill or stroke record followed back to the points it names.
#include "fuzz/FuzzTarget.h"

#include "resource/SvgLoader.h"
#include "resource/SvgShapeSet.h"

#include <cmath>

namespace SvgFuzz {
// What the walks add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;
} // namespace SvgFuzz

ORVANE_FUZZ_TARGET(svg)
{
    namespace Res = ::Orvane::OrvaneResource;
    const Orvane::Fuzz::MemoryFileScope file(data, size);
    Res::SvgShapeSet shapes;
    if (!Res::LoadSvgShapes(shapes, "\\media\\fuzz.svg"))
        return false;
    // Every index the loader hands on must name a point it made, and no point may be out of
    // range: a stray one is a fault.
    const auto check = [](bool inside) {
        if (!inside)
            __builtin_trap();
    };
    const uint32_t points = shapes.m_points.GetCount();
    const uint32_t triangles = shapes.m_triangles.GetCount();
    float sum = 0.0f;
    for (uint32_t t = 0; t < triangles; ++t)
        for (uint32_t index : shapes.m_triangles.At(t)->m_indices) {
            check(index < points);
            sum += shapes.m_points.At(index)->m_x;
        }
    for (uint32_t p = 0; p < points; ++p)
        check(std::isfinite(shapes.m_points.At(p)->m_x) && std::isfinite(shapes.m_points.At(p)->m_y));
    for (uint32_t r = 0; r < shapes.m_shapeRecords.GetCount(); ++r) {
        const Res::SvgShapeRecord& record = *shapes.m_shapeRecords.At(r);
        check(uint64_t(record.m_firstTriangle) + record.m_triangleCount <= triangles);
        check(uint64_t(record.m_firstPoint) + record.m_pointCount <= points);
        sum += record.m_colour[3];
    }
    SvgFuzz::g_sink = sum;
    return points > 0;
}
