#pragma once
// Base of the editor gizmo renderer, with which nodes show themselves in an editor view. The
// drawing operations are virtual slots that draw nothing here (three are pure); the renderer of
// the engine layer implements them. The view grid and the falloff operations turn their settings
// into calls of those slots and keep no state.
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {
class Matrix4;
struct Colour;
struct Vector2;
struct Vector3;
} // namespace Orvane::Core

namespace Orvane::Scenegraph {

class RenderContext;

class EditorObjectRenderer : public Core::RefCounter {
public:
    // Falloff shapes ("Falloff Mode" of the effectors).
    static constexpr int32_t kFalloffInfinite = 0;
    static constexpr int32_t kFalloffBox = 1;
    static constexpr int32_t kFalloffLinear = 5;
    static constexpr int32_t kFalloffSphere = 6;
    static constexpr int32_t kFalloffProcedural = 9;

    EditorObjectRenderer() = default;
    ~EditorObjectRenderer() override;

    // The drawing slots, in their fixed order. Every draw takes the render context of the view
    // being drawn; matrices are row-vector world matrices, colours RGBA.

    // True when the point (normalised device coordinates, y up) lies on the projected polygons
    // of the gizmo model's layer.
    virtual bool HitTestGizmoModel(RenderContext* context, float x, float y, const Core::Matrix4& world,
                                   int32_t layer);
    // One layer of the gizmo model, optionally highlighted, optionally without the scene's depth.
    virtual void DrawGizmoModel(RenderContext* context, const Core::Matrix4& world, int32_t layer, bool highlight,
                                bool ignoreDepth);
    // A solid cone, apex at the origin, base of radius 1 at z = 1.
    virtual void DrawCone(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) = 0;
    // A solid box with corners at -1 and +1 on every axis.
    virtual void DrawBox(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) = 0;
    // The twelve edges of the box with corners at -1 and +1 on every axis, through the matrix.
    virtual void DrawBoxLines(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    // A line list: `count` lines, each two ends of three floats in `positions` and two colours of
    // four floats in `colours`.
    virtual void DrawLines(RenderContext* context, const Core::Matrix4& world, const float* positions,
                           const float* colours, uint32_t count) = 0;
    // The unit circle in the XY plane, through the matrix.
    virtual void DrawCircle(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    // An arrow of lines from z = -1 to its tip at z = 1.
    virtual void DrawArrow(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    // The grid lines of the quad with corners (+-1, +-1, 0).
    virtual void DrawGridLines(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    // The quad with corners (+-1, +-1, 0); with soft depth it is hidden behind the scene's depth.
    virtual void DrawQuad(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour,
                          bool softDepth);
    // An unbounded grid on the plane of the matrix (the quad with corners (+-1, +-1, 0) marks it).
    virtual void DrawGridPlane(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    virtual void DrawSphereLines(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    virtual void DrawCylinderLines(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    virtual void DrawPyramidLines(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    // Squares of `size` pixels over the whole viewport in two colours, the first at the top left.
    virtual void Draw2DCheckerboard(RenderContext* context, uint32_t size, const Core::Colour& first,
                                    const Core::Colour& second);

    // A spherical falloff: a circle of the outer radius facing the camera, three in the
    // falloff's own planes at half the alpha, and one of the inner radius when there is one.
    virtual void DrawFalloffOutline(RenderContext* context, const Core::Colour& colour, const Core::Matrix4& world,
                                    float inner, float outer);

    // Lines a direction that one DrawLines call of the view grid carries.
    static constexpr int32_t kGridBatchLines = 1024;
    // Segments of each range circle of the view grid.
    static constexpr int32_t kGridCircleSegments = 1024;
    // The view grid in the plane across the axis (0, 1 or 2), reaching the half extent on the
    // other two axes, with `subdivisions` lines per step (fewer than one counts as one); its two
    // axis lines; and two range circles at 0.9 x the camera's far distance around the camera.
    // A step of zero or less draws nothing.
    void DrawGrid(RenderContext* context, int32_t axis, int32_t halfExtent, int32_t subdivisions, int32_t step);

    // The edge (of 12, each two points) nearest to the point (normalised device coordinates)
    // after projection through A x B, ends behind the camera moved up to w = 0.002, edges wholly
    // behind it skipped. Its distance goes to `distance`; the index is answered when the
    // distance is below the threshold, else -1.
    static int32_t HitTestBoxEdges(float& distance, const Core::Vector2& point, const Core::Vector3 (&edges)[12][2],
                                   const Core::Matrix4& a, const Core::Matrix4& b, float threshold);
    // The angle triple whose rotation matches RotationHPB(reference) x T, searched one angle at
    // a time from the start angles with steps from the hint, at most 10,000 steps.
    static Core::Vector3 SolveEulerAngles(const Core::Vector3& reference, const Core::Matrix4& t, float hint,
                                          const Core::Vector3& start);
    // The uniform-scale drag: the start scale times max(1 + 5 x the larger mouse motion, 0);
    // a growing drag lifts components near zero to the growth. False when the mouse has not
    // moved enough.
    static bool DragUniformScale(const Core::Vector3& start, const Core::Vector2& reference,
                                 const Core::Vector2& current, Core::Vector3& scale);

    // Nothing for shape 0, the boxes for shape 1, a plane for shape 5 and the sphere outline
    // for every other shape.
    void DrawFalloffShape(RenderContext* context, const Core::Colour& colour, const Core::Matrix4& world,
                          float inner, float outer, const Core::Vector3& size, int32_t shape);
    // The outer box, reaching inner + (outer - inner) x size along each axis of the matrix,
    // then the inner box, reaching inner along every axis.
    void DrawFalloffBoxes(RenderContext* context, const Core::Colour& colour, const Core::Matrix4& world,
                          float inner, float outer, const Core::Vector3& size);
};

} // namespace Orvane::Scenegraph
