#include "resource/SvgLoader.h"

#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "resource/SvgDocument.h"
#include "resource/WholeFile.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Orvane::OrvaneResource {

namespace {
constexpr const char* kModule = "SVGLoader";
} // namespace

namespace SvgLoader {
namespace {

// Flattening tolerances: the squared flatness limit of a cubic against its chord, and the
// distance below which a point repeats the previous one.
constexpr float kTessellationTolerance = 0.25f;
constexpr float kDistanceTolerance = 0.01f;
constexpr int kMaxSplitLevel = 10;

void* IndexToData(uint32_t index)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(index));
}

uint32_t DataToIndex(void* data)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
}

Tessellation& Caller(void* polygonData)
{
    return *static_cast<Tessellation*>(polygonData);
}

bool Near(const SvgPoint& a, float x, float y)
{
    const float dx = x - a.m_x;
    const float dy = y - a.m_y;
    return dx * dx + dy * dy < kDistanceTolerance * kDistanceTolerance;
}

void AddPoint(std::vector<SvgPoint>& out, float x, float y)
{
    if (!out.empty() && Near(out.back(), x, y))
        return;
    out.push_back({x, y});
}

void FlattenCubic(std::vector<SvgPoint>& out, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                  float y4, int level)
{
    if (level > kMaxSplitLevel)
        return;
    const float dx = x4 - x1;
    const float dy = y4 - y1;
    const float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
    const float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
    if ((d2 + d3) * (d2 + d3) < kTessellationTolerance * (dx * dx + dy * dy)) {
        AddPoint(out, x4, y4);
        return;
    }
    const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
    const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
    const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
    const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
    const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
    const float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
    FlattenCubic(out, x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1);
    FlattenCubic(out, x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1);
}

// Blue, green, red and alpha from a paint colour (red in bits 0-7), alpha times the
// shape's opacity.
void SetColour(SvgShapeRecord& record, uint32_t colour, float opacity)
{
    record.m_colour[0] = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    record.m_colour[1] = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    record.m_colour[2] = static_cast<float>(colour & 0xFFu) / 255.0f;
    record.m_colour[3] = static_cast<float>((colour >> 24) & 0xFFu) / 255.0f * opacity;
}

SvgShapeRecord BeginRecord(const SvgShapeSet& shapes)
{
    SvgShapeRecord record{};
    record.m_firstTriangle = shapes.m_triangles.GetCount();
    record.m_firstPoint = shapes.m_points.GetCount();
    return record;
}

void EndRecord(SvgShapeSet& shapes, SvgShapeRecord& record, uint32_t colour, float opacity)
{
    record.m_triangleCount = shapes.m_triangles.GetCount() - record.m_firstTriangle;
    record.m_pointCount = shapes.m_points.GetCount() - record.m_firstPoint;
    SetColour(record, colour, opacity);
    shapes.m_shapeRecords.PushBack(record);
}

// Drops everything a shape added after the given counts (a reserve below the count cuts it).
void RollBack(SvgShapeSet& shapes, uint32_t triangles, uint32_t points)
{
    shapes.m_triangles.Reserve(triangles);
    shapes.m_points.Reserve(points);
    shapes.m_tessellatedIndices.Clear();
}

// The fill: every path one contour, closed by its first point again. Answers the first
// error the tessellator reported, 0 for none.
uint32_t Fill(GLUtesselator* tess, SvgShapeSet& shapes, const SvgShape& shape)
{
    std::vector<std::vector<SvgPoint>> contours;
    size_t total = 0;
    for (const SvgPath& path : shape.m_paths) {
        std::vector<SvgPoint>& contour = contours.emplace_back();
        FlattenPath(path.m_points.data(), path.GetSegmentCount(), contour);
        if (!contour.empty())
            AddPoint(contour, contour.front().m_x, contour.front().m_y);
        total += contour.size();
    }
    // The tessellator reports coordinates beyond its range but takes a NaN in: such a fill
    // fails as out of range before it gets there.
    for (const std::vector<SvgPoint>& contour : contours)
        for (const SvgPoint& p : contour)
            if (std::isnan(p.m_x) || std::isnan(p.m_y))
                return GLU_TESS_COORD_TOO_LARGE;
    // The tessellator keeps pointers to the coordinates until the polygon ends.
    std::vector<GLdouble> coordinates(total * 3);
    Tessellation call{&shapes};
    gluTessBeginPolygon(tess, &call);
    GLdouble* xyz = coordinates.data();
    for (const std::vector<SvgPoint>& contour : contours) {
        gluTessBeginContour(tess);
        for (const SvgPoint& p : contour) {
            const uint32_t index = shapes.m_points.GetCount();
            shapes.m_points.PushBack(p);
            xyz[0] = p.m_x;
            xyz[1] = p.m_y;
            xyz[2] = 0.0;
            gluTessVertex(tess, xyz, IndexToData(index));
            xyz += 3;
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    return call.m_error;
}

// The stroke: two points per outline point, w to either side across the segment, and two
// triangles per segment between consecutive pairs.
void Stroke(SvgShapeSet& shapes, const SvgShape& shape)
{
    const float w = shape.m_strokeWidth;
    std::vector<SvgPoint> p;
    std::vector<SvgPoint> band;
    for (const SvgPath& path : shape.m_paths) {
        p.clear();
        FlattenPath(path.m_points.data(), path.GetSegmentCount(), p);
        bool closed = path.m_closed;
        if (p.size() > 1 && Near(p.front(), p.back().m_x, p.back().m_y)) {
            p.pop_back();
            closed = true;
        }
        const uint32_t n = static_cast<uint32_t>(p.size());
        if (n <= 2)
            continue;
        const uint32_t segments = closed ? n : n - 1;
        band.clear();
        float dx = 0.0f;
        float dy = 0.0f;
        for (uint32_t j = 0; j < segments; ++j) {
            const SvgPoint& a = p[j];
            const SvgPoint& b = p[(j + 1) % n];
            dx = b.m_x - a.m_x;
            dy = b.m_y - a.m_y;
            const float length = std::sqrt(dx * dx + dy * dy);
            if (length > 0.0f) {
                dx /= length;
                dy /= length;
            }
            band.push_back({a.m_x - w * dy, a.m_y + w * dx});
            band.push_back({a.m_x + w * dy, a.m_y - w * dx});
        }
        if (!closed) {
            const SvgPoint& end = p[n - 1];
            band.push_back({end.m_x - w * dy, end.m_y + w * dx});
            band.push_back({end.m_x + w * dy, end.m_y - w * dx});
        }
        // A band out of range (an outline or a width beyond what floats hold) would carry
        // infinities into every position of the layer: that outline adds nothing.
        if (std::any_of(band.begin(), band.end(),
                        [](const SvgPoint& q) { return !std::isfinite(q.m_x) || !std::isfinite(q.m_y); }))
            continue;
        const uint32_t t = shapes.m_points.GetCount();
        for (const SvgPoint& q : band)
            shapes.m_points.PushBack(q);
        for (uint32_t k = 1; k <= segments; ++k) {
            const uint32_t u = t + 2 * (k - 1) + 1;
            const uint32_t v = t + 2 * (k % n);
            AddTriangle(shapes, u - 1, u, v);
            AddTriangle(shapes, v, u, v + 1);
        }
    }
}

} // namespace

void FlattenPath(const float* pts, uint32_t segmentCount, std::vector<SvgPoint>& out)
{
    out.clear();
    if (segmentCount == 0)
        return;
    AddPoint(out, pts[0], pts[1]);
    for (uint32_t s = 0; s < segmentCount; ++s) {
        const float* c = pts + 6 * s; // the segment's start, then its three points
        FlattenCubic(out, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], 0);
    }
}

void AddTriangle(SvgShapeSet& shapes, uint32_t a, uint32_t b, uint32_t c)
{
    if (a == b || b == c || a == c)
        return;
    const uint32_t count = shapes.m_points.GetCount();
    if (a >= count || b >= count || c >= count)
        return;
    const SvgPoint& A = *shapes.m_points.At(a);
    const SvgPoint& B = *shapes.m_points.At(b);
    const SvgPoint& C = *shapes.m_points.At(c);
    const float cross = (B.m_x - A.m_x) * (C.m_y - A.m_y) - (B.m_y - A.m_y) * (C.m_x - A.m_x);
    shapes.m_triangles.PushBack(cross < 0.0f ? SvgTriangle{{c, b, a}} : SvgTriangle{{a, b, c}});
}

void OnBegin(unsigned int type, void* polygonData)
{
    Caller(polygonData).m_shapes->m_primitiveType = static_cast<int32_t>(type);
}

void OnVertex(void* vertexData, void* polygonData)
{
    Caller(polygonData).m_shapes->m_tessellatedIndices.PushBack(DataToIndex(vertexData));
}

void OnCombine(double coordinates[3], void* /*sourceData*/[4], float /*weights*/[4], void** outData,
               void* polygonData)
{
    SvgShapeSet& shapes = *Caller(polygonData).m_shapes;
    const uint32_t index = shapes.m_points.GetCount();
    shapes.m_points.PushBack({static_cast<float>(coordinates[0]), static_cast<float>(coordinates[1])});
    *outData = IndexToData(index);
}

void OnEnd(void* polygonData)
{
    SvgShapeSet& shapes = *Caller(polygonData).m_shapes;
    const Core::DynamicArray<uint32_t>& indices = shapes.m_tessellatedIndices;
    const uint32_t n = indices.GetCount();
    const auto I = [&indices](uint32_t k) { return *indices.At(k); };
    switch (shapes.m_primitiveType) {
    case kTriangles:
        if (n % 3 != 0)
            ORV_LOG_AT(2, kModule, __LINE__, "(caller->m_tessellatedIndices.size() % 3) == 0");
        // An incomplete last triangle is left out rather than read past the list.
        for (uint32_t k = 0; k + 2 < n; k += 3)
            AddTriangle(shapes, I(k), I(k + 1), I(k + 2));
        break;
    case kTriangleStrip:
        for (uint32_t j = 0; j + 2 < n; ++j) {
            if (j % 2 == 0)
                AddTriangle(shapes, I(j), I(j + 1), I(j + 2));
            else
                AddTriangle(shapes, I(j), I(j + 2), I(j + 1));
        }
        break;
    case kTriangleFan:
        for (uint32_t k = 2; k < n; ++k)
            AddTriangle(shapes, I(0), I(k - 1), I(k));
        break;
    default:
        ORV_LOG_AT(2, kModule, __LINE__, "0");
        break;
    }
    shapes.m_tessellatedIndices.Clear();
}

void OnError(unsigned int error, void* polygonData)
{
    Tessellation& call = Caller(polygonData);
    if (call.m_error == 0)
        call.m_error = error;
}

} // namespace SvgLoader

bool LoadSvgShapes(SvgShapeSet& shapes, const std::string& path)
{
    using namespace SvgLoader;
    shapes.m_name = path;
    shapes.m_triangles.Clear();
    shapes.m_points.Clear();
    shapes.m_tessellatedIndices.Clear();
    shapes.m_primitiveType = 0;

    Core::MemStream file;
    if (!ReadWholeFile(path, file))
        return false;
    std::vector<char> text(static_cast<size_t>(file.GetSize()) + 1, '\0');
    if (file.GetSize() > 0)
        std::memcpy(text.data(), file.GetData(), static_cast<size_t>(file.GetSize()));
    std::vector<SvgShape> parsed;
    if (!ParseSvgDocument(text.data(), parsed)) {
        ORV_WARNING(kModule) << "not an SVG drawing: " << path;
        return true;
    }
    if (parsed.empty())
        return true;

    GLUtesselator* tess = gluNewTess();
    if (!tess) {
        ORV_WARNING(kModule) << "no polygon tessellator for " << path;
        return true;
    }
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_TOLERANCE, 1e-4);
    gluTessNormal(tess, 0.0, 0.0, 1.0);

    for (size_t s = 0; s < parsed.size(); ++s) {
        const SvgShape& shape = parsed[s];
        if (!shape.m_visible)
            continue;
        const uint32_t trianglesBefore = shapes.m_triangles.GetCount();
        const uint32_t pointsBefore = shapes.m_points.GetCount();
        if (shape.m_hasFill) {
            SvgShapeRecord record = BeginRecord(shapes);
            if (const uint32_t error = Fill(tess, shapes, shape)) {
                // A shape the tessellator could not fill is dropped whole, stroke included.
                const GLubyte* text = gluErrorString(error);
                ORV_WARNING(kModule) << "shape " << s << " of " << path << " dropped: the tessellator reported "
                                     << (text ? reinterpret_cast<const char*>(text) : "an error") << " (" << error
                                     << ")";
                RollBack(shapes, trianglesBefore, pointsBefore);
                continue;
            }
            EndRecord(shapes, record, shape.m_fillColour, shape.m_opacity);
        }
        if (shape.m_hasStroke && shape.m_strokeWidth > kDistanceTolerance) {
            SvgShapeRecord record = BeginRecord(shapes);
            Stroke(shapes, shape);
            EndRecord(shapes, record, shape.m_strokeColour, shape.m_opacity);
        }
    }
    gluDeleteTess(tess);
    return true;
}

} // namespace Orvane::OrvaneResource
