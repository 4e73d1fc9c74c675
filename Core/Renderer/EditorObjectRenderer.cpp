#include "Core/Renderer/EditorObjectRenderer.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <utility>

namespace Orvane::Scenegraph {

namespace {

// Multiplies all four elements of a row (the fourth row, the translation, is never scaled).
void ScaleRow(Core::Matrix4& m, int row, float factor)
{
    for (int c = 0; c < 4; ++c)
        m.m[row][c] *= factor;
}

} // namespace

EditorObjectRenderer::~EditorObjectRenderer() = default;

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

void EditorObjectRenderer::DrawFalloffOutline(RenderContext* /*context*/, const Core::Colour& /*colour*/,
                                              const Core::Matrix4& /*world*/, float /*inner*/, float /*outer*/)
{
}

void EditorObjectRenderer::DrawGrid(RenderContext* /*context*/, int32_t /*axis*/, int32_t /*halfExtent*/,
                                    int32_t /*subdivisions*/, int32_t /*step*/)
{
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
        ScaleRow(outerBox, row, reach[row]);
    DrawBoxLines(context, outerBox, colour);

    Core::Matrix4 innerBox = world;
    for (int row = 0; row < 3; ++row)
        ScaleRow(innerBox, row, inner);
    DrawBoxLines(context, innerBox, colour);
}

} // namespace Orvane::Scenegraph
