#include "scenegraph/EditorObjectRenderer.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <utility>

namespace Orvane::Scenegraph {

namespace EditorObjectRendererDetail {

// Multiplies all four elements of a row (the fourth row, the translation, is never scaled).
void ScaleRow(Core::Matrix4& m, int row, float factor)
{
    for (int c = 0; c < 4; ++c)
        m.m[row][c] *= factor;
}

// The lines of one view-grid direction, as DrawLines takes them.
struct LineList {
    std::vector<float> positions;
    std::vector<float> colours;

    void Add(const float from[3], const float to[3], const float colour[4])
    {
        positions.insert(positions.end(), from, from + 3);
        positions.insert(positions.end(), to, to + 3);
        colours.insert(colours.end(), colour, colour + 4);
        colours.insert(colours.end(), colour, colour + 4);
    }
    uint32_t Count() const { return static_cast<uint32_t>(positions.size() / 6); }
};

// Draws the list in calls of at most `batch` lines.
void DrawInBatches(EditorObjectRenderer& renderer, RenderContext* context, const LineList& lines, uint32_t batch)
{
    const Core::Matrix4 identity = Core::Matrix4::Identity();
    for (uint32_t first = 0; first < lines.Count(); first += batch) {
        const uint32_t count = std::min(batch, lines.Count() - first);
        renderer.DrawLines(context, identity, lines.positions.data() + first * 6, lines.colours.data() + first * 8,
                           count);
    }
}

// Alpha of grid line j of m between two steps: halved-ish for every finer level it belongs to.
float GridLineAlpha(int64_t j, int64_t m)
{
    float alpha = 0.5f;
    for (int64_t e = 1; e < m; e *= 2) {
        const bool multiple = e < 62 ? j % (int64_t(1) << e) == 0 : j == 0;
        if (!multiple)
            alpha *= 0.7f;
    }
    return alpha;
}

} // namespace EditorObjectRendererDetail

EditorObjectRenderer::~EditorObjectRenderer() = default;

bool EditorObjectRenderer::HitTestGizmoModel(RenderContext* /*context*/, float /*x*/, float /*y*/,
                                             const Core::Matrix4& /*world*/, int32_t /*layer*/)
{
    return false;
}

void EditorObjectRenderer::DrawGizmoModel(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                          int32_t /*layer*/, bool /*highlight*/, bool /*ignoreDepth*/)
{
}

void EditorObjectRenderer::DrawArrow(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                     const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawGridLines(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                         const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawQuad(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                    const Core::Colour& /*colour*/, bool /*softDepth*/)
{
}

void EditorObjectRenderer::DrawSphereLines(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                           const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawCylinderLines(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                             const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawPyramidLines(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                            const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::Draw2DCheckerboard(RenderContext* /*context*/, uint32_t /*size*/,
                                              const Core::Colour& /*first*/, const Core::Colour& /*second*/)
{
}

void EditorObjectRenderer::DrawBoxLines(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                        const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawCircle(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                      const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawGridPlane(RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                         const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawFalloffOutline(RenderContext* context, const Core::Colour& colour,
                                              const Core::Matrix4& world, float inner, float outer)
{
    if (!context)
        return;
    const float radius = std::max(outer, inner + 0.001f);
    const Core::Vector3 inverseScales = InverseAxisScales(world);
    const Core::Matrix4 axisLengths =
        Core::Matrix4::Scaling(1.0f / inverseScales.x, 1.0f / inverseScales.y, 1.0f / inverseScales.z);
    // The camera's orientation: circles through it face the viewer.
    Core::Matrix4 facing = Core::Matrix4::Inverse(context->m_view);
    facing.SetTranslation(0, 0, 0);
    Core::Matrix4 position = Core::Matrix4::Identity();
    position.SetTranslation(world.m[3][0], world.m[3][1], world.m[3][2]);

    const Core::Matrix4 scale = Core::Matrix4::Scaling(radius, radius, radius);
    DrawCircle(context, scale * axisLengths * facing * position, colour);

    Core::Colour half = colour;
    half.a *= 0.5f;
    const float quarter = 1.5707963267948966f;
    DrawCircle(context, Core::Matrix4::RotationX(quarter) * scale * world, half);
    DrawCircle(context, Core::Matrix4::RotationY(quarter) * scale * world, half);
    DrawCircle(context, Core::Matrix4::RotationZ(quarter) * scale * world, half);

    if (inner > 1e-4f)
        DrawCircle(context, Core::Matrix4::Scaling(inner, inner, inner) * facing * world, colour);
}

void EditorObjectRenderer::DrawGrid(RenderContext* context, int32_t axis, int32_t halfExtent, int32_t subdivisions,
                                    int32_t step)
{
    using EditorObjectRendererDetail::LineList;
    // A step that never advances would never end the grid.
    if (!context || step <= 0 || axis < 0 || axis > 2)
        return;
    const int64_t n = halfExtent;
    const int64_t m = std::max(subdivisions, 1);
    const int b = (axis + 1) % 3;
    const int c = (axis + 2) % 3;
    const float extent = static_cast<float>(n);

    LineList alongB;
    LineList alongC;
    for (int64_t k = -n; k <= n; k += step) {
        const int64_t lines = k == n ? 1 : m;
        for (int64_t j = 0; j < lines; ++j) {
            const float r = static_cast<float>(k) + static_cast<float>(j) / static_cast<float>(m);
            const float colour[4] = {0.5f, 0.5f, 0.5f, EditorObjectRendererDetail::GridLineAlpha(j, m)};
            float from[3] = {0, 0, 0};
            float to[3] = {0, 0, 0};
            from[b] = -extent;
            to[b] = extent;
            from[c] = to[c] = r;
            alongB.Add(from, to, colour);
            float fromC[3] = {0, 0, 0};
            float toC[3] = {0, 0, 0};
            fromC[c] = -extent;
            toC[c] = extent;
            fromC[b] = toC[b] = r;
            alongC.Add(fromC, toC, colour);
        }
    }
    EditorObjectRendererDetail::DrawInBatches(*this, context, alongB, kGridBatchLines);
    EditorObjectRendererDetail::DrawInBatches(*this, context, alongC, kGridBatchLines);

    LineList axes;
    const float axisColour[4] = {0.3f, 0.3f, 1.0f, 1.0f};
    float from[3] = {0, 0, 0};
    float to[3] = {0, 0, 0};
    from[b] = -extent;
    to[b] = extent;
    axes.Add(from, to, axisColour);
    from[b] = to[b] = 0;
    from[c] = -extent;
    to[c] = extent;
    axes.Add(from, to, axisColour);
    EditorObjectRendererDetail::DrawInBatches(*this, context, axes, kGridBatchLines);

    // Range circles around the camera, one in the XZ plane and one in the YZ plane.
    const float radius = 0.9f * context->m_cameraFar;
    const Core::Vector3& eye = context->m_eyePosition;
    const float circleColour[4] = {0.5f, 0.5f, 0.8f, 1.0f};
    const int planes[2][2] = {{0, 2}, {1, 2}};
    for (const auto& plane : planes) {
        LineList circle;
        const float centre[3] = {eye.x, eye.y, eye.z};
        float previous[3] = {0, 0, 0};
        for (int32_t i = 0; i <= kGridCircleSegments; ++i) {
            const float angle = 6.283185307179586f * static_cast<float>(i % kGridCircleSegments) /
                                static_cast<float>(kGridCircleSegments);
            float point[3] = {0, 0, 0};
            point[plane[0]] = centre[plane[0]] + radius * std::sin(angle);
            point[plane[1]] = centre[plane[1]] + radius * std::cos(angle);
            if (i > 0)
                circle.Add(previous, point, circleColour);
            std::copy(point, point + 3, previous);
        }
        EditorObjectRendererDetail::DrawInBatches(*this, context, circle, kGridCircleSegments);
    }
}

int32_t EditorObjectRenderer::HitTestBoxEdges(float& distance, const Core::Vector2& point,
                                              const Core::Vector3 (&edges)[12][2], const Core::Matrix4& a,
                                              const Core::Matrix4& b, float threshold)
{
    constexpr float kNearW = 0.002f;
    const Core::Matrix4 m = a * b;
    float best = std::numeric_limits<float>::max();
    int32_t bestEdge = -1;
    for (int32_t e = 0; e < 12; ++e) {
        Core::Vector4 p0 = Core::TransformVector4(Core::Vector4(edges[e][0].x, edges[e][0].y, edges[e][0].z, 1), m);
        Core::Vector4 p1 = Core::TransformVector4(Core::Vector4(edges[e][1].x, edges[e][1].y, edges[e][1].z, 1), m);
        if (p0.w <= kNearW && p1.w <= kNearW)
            continue;
        // Move an end behind the camera along the edge to where w reaches the near limit.
        auto clip = [](Core::Vector4& behind, const Core::Vector4& front) {
            const float f = (kNearW - behind.w) / (front.w - behind.w);
            behind = Core::Vector4(behind.x + (front.x - behind.x) * f, behind.y + (front.y - behind.y) * f,
                                   behind.z + (front.z - behind.z) * f, kNearW);
        };
        if (p0.w < kNearW)
            clip(p0, p1);
        else if (p1.w < kNearW)
            clip(p1, p0);
        const float ax = p0.x / p0.w, ay = p0.y / p0.w;
        const float bx = p1.x / p1.w, by = p1.y / p1.w;
        const float dx = bx - ax, dy = by - ay;
        const float lengthSq = dx * dx + dy * dy;
        float t = 0.0f;
        if (lengthSq >= 1e-5f)
            t = std::clamp(((point.x - ax) * dx + (point.y - ay) * dy) / lengthSq, 0.0f, 1.0f);
        const float ex = ax + dx * t - point.x, ey = ay + dy * t - point.y;
        const float d = std::sqrt(ex * ex + ey * ey);
        if (d < best) {
            best = d;
            bestEdge = e;
        }
    }
    distance = best;
    return threshold > best ? bestEdge : -1;
}

void EditorObjectRenderer::DrawFalloffShape(RenderContext* context, const Core::Colour& colour,
                                            const Core::Matrix4& world, float inner, float outer,
                                            const Core::Vector3& size, int32_t shape)
{
    switch (shape) {
    case kFalloffInfinite:
        return;
    case kFalloffBox:
        DrawFalloffBoxes(context, colour, world, inner, outer, size);
        return;
    case kFalloffLinear: {
        // First and third rows exchanged: the quad spans the matrix's third and second axes
        // and faces along its first, through the matrix's translation.
        Core::Matrix4 plane = world;
        for (int c = 0; c < 4; ++c)
            std::swap(plane.m[0][c], plane.m[2][c]);
        DrawGridPlane(context, plane, colour);
        return;
    }
    default:
        DrawFalloffOutline(context, colour, world, inner, outer);
        return;
    }
}

void EditorObjectRenderer::DrawFalloffBoxes(RenderContext* context, const Core::Colour& colour,
                                            const Core::Matrix4& world, float inner, float outer,
                                            const Core::Vector3& size)
{
    const float reach[3] = {inner + (outer - inner) * size.x, inner + (outer - inner) * size.y,
                            inner + (outer - inner) * size.z};
    Core::Matrix4 outerBox = world;
    for (int row = 0; row < 3; ++row)
        EditorObjectRendererDetail::ScaleRow(outerBox, row, reach[row]);
    DrawBoxLines(context, outerBox, colour);

    Core::Matrix4 innerBox = world;
    for (int row = 0; row < 3; ++row)
        EditorObjectRendererDetail::ScaleRow(innerBox, row, inner);
    DrawBoxLines(context, innerBox, colour);
}

} // namespace Orvane::Scenegraph
