#pragma once
// The move gizmo of interactive views: the screen-constant handle placement, the mouse
// ray, the hit test of the six move handles (the X, Y and Z arrows, then the XY, YZ and
// ZX planes) and the drag solvers that turn two pointer positions into a new position,
// in 3D and for 2D items. The editor object renderer draws the handles; until it exists
// the hit test uses the handle shapes below in place of its model's polygons.
//
// Conventions: row vectors (p x M), matrices applied left to right. `frame` is the matrix
// of the frame in which the node's position is given; pointer points are normalised
// view coordinates, -1 to 1 with y upward. Handle masks: bit i hides axis i and every
// plane that contains it.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class RenderContext;

struct GizmoRay {
    Core::Vector3 m_origin{0.0f, 0.0f, 0.0f};
    Core::Vector3 m_direction{0.0f, 0.0f, 1.0f};
};

// Handle indices of the move gizmo.
constexpr int32_t kMoveHandleX = 0;
constexpr int32_t kMoveHandleY = 1;
constexpr int32_t kMoveHandleZ = 2;
constexpr int32_t kMoveHandleXY = 3;
constexpr int32_t kMoveHandleYZ = 4;
constexpr int32_t kMoveHandleZX = 5;
constexpr int32_t kNumMoveHandles = 6;
// 2D move handles: along X, along Y, in XY.
constexpr int32_t kNum2DMoveHandles = 3;

// Whether the mask hides the 3D handle (0 to 5).
bool IsMoveHandleMasked(int32_t handle, uint32_t mask);
// Whether the mask hides the 2D handle (0 X, 1 Y, 2 XY).
bool Is2DMoveHandleMasked(int32_t handle, uint32_t mask);

// The camera node's orthographic answer, or without a camera node |P[3][3]| > 0.1.
bool IsOrthographicView(const RenderContext& context);
// The size factor that keeps a gizmo at a constant size on screen.
float ScreenScale(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position);
// The reciprocal lengths of the matrix's first three rows, each length at least 1e-6.
Core::Vector3 InverseAxisScales(const Core::Matrix4& matrix);
// The pointer's ray (origin and unit direction) in the frame.
GizmoRay MouseRay(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector2& point);
// Whether the pointer's ray meets the sphere at the position of radius
// ScreenScale x radiusFactor.
bool HitGizmoSphere(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position,
                    const Core::Vector2& point, float radiusFactor);

// The first visible handle under the point in the order 0 to 5, or -1. `orientation`
// turns the handles (identity: the frame's own axes).
int32_t HitTestMoveHandles(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position,
                           const Core::Matrix4& orientation, const Core::Vector2& point, uint32_t mask);
// The position after dragging handle 0 to 5 from `reference` to `current`; false, with
// `out` untouched, when nothing changes or the start lies behind a perspective camera.
bool DragMove(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& start,
              const Core::Matrix4& orientation, const Core::Vector2& reference, const Core::Vector2& current,
              int32_t handle, Core::Vector3& out);
// A drag without handle, in the plane through the start that faces the camera: mode 1
// moves along Y only, any other mode in X and Z.
bool DragFreeMove(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& start,
                  const Core::Vector2& reference, const Core::Vector2& current, int32_t mode, Core::Vector3& out);

// The 2D handles of an item at `position`, drawn at a fixed size: 0, 1 or 2, or -1.
// The viewport width and height come from the render device (square without one).
int32_t HitTest2DMoveHandles(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector2& position,
                             const Core::Vector2& point, uint32_t mask);
bool Drag2DMove(const RenderContext& context, const Core::Vector2& start, const Core::Vector2& reference,
                const Core::Vector2& current, int32_t handle, Core::Vector2& out);

} // namespace Orvane::Scenegraph
