#pragma once
// Base of the editor gizmo renderer, with which nodes show themselves in an editor view. The
// drawing operations are virtual slots that draw nothing here (three are pure); the renderer of
// the engine layer implements them. The transform gizmo (move, rotate and scale handles, 3D and
// 2D), the view grid and the falloff operations turn their settings into calls of those slots
// and keep no state; the gizmo drags are pure computations (EditorObjectRendererGizmo.cpp).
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

    // ---- transform gizmo --------------------------------------------------------------------
    // Handles and the drags that turn two mouse positions into new transform values. W is the
    // matrix of the frame in which the node's position is given (placement, rays and depths
    // are computed in it); mouse points are normalised device coordinates of the view, -1..1
    // with y up. Draws and hit tests go through the gizmo-model slots above; a draw or hit
    // test without a context does nothing (-1). A drag answers false, leaving its output
    // alone, when the mouse has not moved enough or the value would not change.

    // Handle indices: the X, Y and Z axes (rings: rotation about them), then the XY, YZ and
    // ZX planes. 2D handles: along X, along Y, in XY.
    static constexpr int32_t kHandleX = 0;
    static constexpr int32_t kHandleY = 1;
    static constexpr int32_t kHandleZ = 2;
    static constexpr int32_t kHandleXY = 3;
    static constexpr int32_t kHandleYZ = 4;
    static constexpr int32_t kHandleZX = 5;
    static constexpr int32_t kNumHandles = 6;
    static constexpr int32_t kNumRings = 3;
    static constexpr int32_t kNum2DHandles = 3;

    // Gizmo-model layers of the handles: first of each run, indexed by handle.
    static constexpr int32_t kLayerMove = 3;
    static constexpr int32_t kLayerRingY = 9;
    static constexpr int32_t kLayerRingX = 10;
    static constexpr int32_t kLayerRingZ = 11;
    static constexpr int32_t kLayerScale = 12;
    static constexpr int32_t kLayerUniformScale = 18;
    static constexpr int32_t kLayer2DMove = 31;
    static constexpr int32_t kLayer2DRotate = 34;
    static constexpr int32_t kLayer2DScale = 35;

    // Whether the mask hides the handle: bit i hides axis i and every plane that contains it.
    static bool IsHandleMasked(int32_t handle, uint32_t mask);
    // The same for the 2D handles (0 X, 1 Y, 2 XY).
    static bool Is2DHandleMasked(int32_t handle, uint32_t mask);

    // The camera node's orthographic answer, or without a camera node |P[3][3]| > 0.1.
    static bool IsOrthographicView(const RenderContext& context);
    // The size factor that keeps a gizmo at a constant size on screen.
    static float ScreenScale(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position);
    // The reciprocal lengths of the matrix's first three rows, each length at least 1e-6.
    static Core::Vector3 InverseAxisScales(const Core::Matrix4& matrix);
    // The mouse ray in the frame: its origin and unit direction.
    static void MouseRay(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector2& point,
                         Core::Vector3& origin, Core::Vector3& direction);
    // Whether the mouse ray meets the sphere at the position of radius ScreenScale x factor.
    static bool HitGizmoSphere(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position,
                               const Core::Vector2& point, float radiusFactor);

    // Move handles, turned by the orientation Q (identity: the frame's own axes).
    void DrawMoveHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector3& position,
                         const Core::Matrix4& orientation, int32_t selected, uint32_t mask);
    // The first visible handle under the point (0 to 5) once the gizmo's sphere is hit, or -1.
    int32_t HitTestMoveHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector3& position,
                               const Core::Matrix4& orientation, const Core::Vector2& point, uint32_t mask);
    // The position after dragging a handle; also false when the start lies behind a
    // perspective camera.
    static bool DragMove(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& start,
                         const Core::Matrix4& orientation, const Core::Vector2& reference, const Core::Vector2& current,
                         int32_t handle, Core::Vector3& position);
    // A drag without handle in the plane through the start facing the camera: mode 1 moves
    // along Y only, any other mode in X and Z.
    static bool DragFreeMove(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& start,
                             const Core::Vector2& reference, const Core::Vector2& current, int32_t mode,
                             Core::Vector3& position);

    // Rotation rings for the angle triple (pitch, heading, bank) in a coordinate mode: 0 local,
    // 1 Euler, other values the parent's axes. Drawn X ring, Y ring, Z ring.
    void DrawRotateHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector3& position,
                           const Core::Vector3& angles, int32_t coordinateMode, int32_t selected, uint32_t mask);
    // The first visible ring under the point (0 to 2) once the gizmo's sphere is hit, or -1.
    int32_t HitTestRotateHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector3& position,
                                 const Core::Vector3& angles, const Core::Vector2& point, int32_t coordinateMode,
                                 uint32_t mask);
    // The angles after dragging a ring from the last point to the current one. `result` holds
    // the previous angles on entry: outside Euler mode the solved angles are taken to the
    // nearest turn of them. `frameMatrix` is the frame S the rotation is applied in.
    static bool DragRotate(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& angles,
                           const Core::Vector2& last, const Core::Vector2& current, int32_t ring,
                           const Core::Matrix4& frameMatrix, int32_t coordinateMode, Core::Vector3& result);
    // A rotation without ring: mode 0 turns the heading and mode 1 the bank with horizontal
    // motion, mode 2 the pitch with vertical motion (any other mode the pitch, horizontally).
    static bool DragFreeRotate(const RenderContext& context, const Core::Vector3& angles, const Core::Vector2& last,
                               const Core::Vector2& current, int32_t mode, const Core::Matrix4& frameMatrix,
                               int32_t coordinateMode, Core::Vector3& result);
    // The angle triple whose rotation matches RotationHPB(reference) x T, searched one angle at
    // a time from the start angles with steps from the hint, at most 10,000 steps.
    static Core::Vector3 SolveEulerAngles(const Core::Vector3& reference, const Core::Matrix4& t, float hint,
                                          const Core::Vector3& start);

    // Scale handles: along X, Y, Z, then in the XY, YZ and ZX planes.
    void DrawScaleHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector3& position,
                          int32_t selected, uint32_t mask);
    int32_t HitTestScaleHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector3& position,
                                const Core::Vector2& point, uint32_t mask);
    static bool DragScale(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& start,
                          const Core::Vector2& reference, const Core::Vector2& current, int32_t handle,
                          Core::Vector3& scale);
    // A scale without handle: mode 1 scales Y with horizontal motion, other modes X with
    // horizontal and Z with vertical motion.
    static bool DragFreeScale(const Core::Vector3& start, const Core::Vector2& reference, const Core::Vector2& current,
                              int32_t mode, Core::Vector3& scale);

    void DrawUniformScaleHandle(RenderContext* context, const Core::Matrix4& frame, const Core::Vector3& position,
                                bool highlight);
    // 0 when the handle is under the point, else -1.
    int32_t HitTestUniformScaleHandle(RenderContext* context, const Core::Matrix4& frame,
                                      const Core::Vector3& position, const Core::Vector2& point);
    // The uniform-scale drag: the start scale times max(1 + 5 x the larger mouse motion, 0);
    // a growing drag lifts components near zero to the growth.
    static bool DragUniformScale(const Core::Vector3& start, const Core::Vector2& reference,
                                 const Core::Vector2& current, Core::Vector3& scale);

    // 2D handles of an item at `position`, at a fixed size on the output viewport (its width
    // and height from the render device; square without one).
    void Draw2DMoveHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector2& position,
                           int32_t selected, uint32_t mask);
    int32_t HitTest2DMoveHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector2& position,
                                 const Core::Vector2& point, uint32_t mask);
    static bool Drag2DMove(const RenderContext& context, const Core::Vector2& start, const Core::Vector2& reference,
                           const Core::Vector2& current, int32_t handle, Core::Vector2& position);
    // The rotate handle turned by the angle; highlighted when the selection is 0; nothing
    // while hidden.
    void Draw2DRotateHandle(RenderContext* context, const Core::Matrix4& frame, const Core::Vector2& position,
                            float angle, int32_t selection, bool hidden);
    int32_t HitTest2DRotateHandle(RenderContext* context, const Core::Matrix4& frame, const Core::Vector2& position,
                                  float angle, const Core::Vector2& point, bool hidden);
    static bool Drag2DRotate(const RenderContext& context, float start, const Core::Vector2& reference,
                             const Core::Vector2& current, float& angle);
    // Scale handles at the offset (in the frame's units at half scale).
    void Draw2DScaleHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector2& offset,
                            int32_t selected, uint32_t mask);
    // The X and Y scale handles only, both highlighted while any handle is selected.
    void Draw2DProportionalScaleHandles(RenderContext* context, const Core::Matrix4& frame,
                                        const Core::Vector2& offset, int32_t selected, uint32_t mask);
    int32_t HitTest2DScaleHandles(RenderContext* context, const Core::Matrix4& frame, const Core::Vector2& offset,
                                  const Core::Vector2& point, uint32_t mask);
    // The item's scale after a drag; the handle's axis is turned by the item matrix R.
    static bool Drag2DScale(const RenderContext& context, const Core::Matrix4& item, const Core::Vector2& start,
                            const Core::Vector2& reference, const Core::Vector2& current, int32_t handle,
                            Core::Vector2& scale);
    // Both components by one factor, from the motion along or across the handle's axis.
    static bool Drag2DProportionalScale(const RenderContext& context, const Core::Matrix4& item,
                                        const Core::Vector2& start, const Core::Vector2& reference,
                                        const Core::Vector2& current, int32_t handle, Core::Vector2& scale);

    // ---- overlay geometry -------------------------------------------------------------------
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
