// The transform gizmo of the editor object renderer: placement of the move, rotate and scale
// handles (3D and 2D), their draws and hit tests through the gizmo-model slots, and the drags
// that turn two mouse positions into new transform values.

#include "scenegraph/EditorObjectRenderer.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Scenegraph {

namespace TransformGizmo {

constexpr float kPi = 3.14159265358979323846f;

Core::Vector3 Unit(int32_t axis)
{
    Core::Vector3 v(0.0f, 0.0f, 0.0f);
    v[axis] = 1.0f;
    return v;
}

Core::Vector3 Normalised(Core::Vector3 v)
{
    v.Normalise();
    return v;
}

Core::Vector2 Normalised2(const Core::Vector2& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

Core::Vector3 Row(const Core::Matrix4& m, int32_t row) { return Core::Vector3(m.m[row][0], m.m[row][1], m.m[row][2]); }

float Dot2(const Core::Vector2& a, const Core::Vector2& b) { return a.x * b.x + a.y * b.y; }

// The two axes of a plane handle: 3 is X and Y, 4 is Y and Z, 5 is Z and X.
void PlaneAxes(int32_t handle, int32_t& first, int32_t& second)
{
    first = handle % 3;
    second = (handle - 2) % 3;
}

// A screen direction of unit length, or zero.
Core::Vector2 ScreenDirection(const Core::Vector3& axis, const Core::Matrix4& toClip)
{
    const Core::Vector3 d = Core::TransformNormal(axis, toClip);
    return Normalised2(Core::Vector2(d.x, d.y));
}

// Where the ray meets the plane through `point` with normal `normal`; false when it runs
// parallel to the plane.
bool IntersectPlane(const Core::Vector3& origin, const Core::Vector3& direction, const Core::Vector3& point,
                    const Core::Vector3& normal, Core::Vector3& out)
{
    const float denominator = Core::Dot(direction, normal);
    if (std::fabs(denominator) < 1e-8f)
        return false;
    const float t = Core::Dot(point - origin, normal) / denominator;
    out = origin + direction * t;
    return true;
}

// The mouse motion in view units: divided by the projection's scales in an orthographic view.
Core::Vector2 ViewMotion(const RenderContext& context, const Core::Vector2& from, const Core::Vector2& to)
{
    Core::Vector2 d = to - from;
    if (EditorObjectRenderer::IsOrthographicView(context)) {
        d.x /= context.m_projection.m[0][0];
        d.y /= context.m_projection.m[1][1];
    }
    return d;
}

// The mouse motion divided by the view-projection's scales, as the 2D drags measure it.
Core::Vector2 FlatMotion(const RenderContext& context, const Core::Vector2& from, const Core::Vector2& to)
{
    const Core::Matrix4 vp = context.m_view * context.m_projection;
    return Core::Vector2((to.x - from.x) / vp.m[0][0], (to.y - from.y) / vp.m[1][1]);
}

// The handle placement of the rotate, scale and uniform-scale handles: screen-constant size
// whatever the frame's own scale, at the position, in the frame.
Core::Matrix4 HandleMatrix(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position)
{
    const float k = EditorObjectRenderer::ScreenScale(context, frame, position);
    const Core::Vector3 s = EditorObjectRenderer::InverseAxisScales(frame);
    Core::Matrix4 g = Core::Matrix4::Scaling(k * s.x, k * s.y, k * s.z);
    g.SetTranslation(position.x, position.y, position.z);
    return g * frame;
}

// The move handles: screen-constant size, turned by the orientation, at the position.
Core::Matrix4 MoveMatrix(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position,
                         const Core::Matrix4& orientation)
{
    const float k = EditorObjectRenderer::ScreenScale(context, frame, position);
    Core::Matrix4 m = Core::Matrix4::Scaling(k, k, k) * orientation;
    m.SetTranslation(position.x, position.y, position.z);
    return m * frame;
}

// The ring of rotation about X (0), Y (1) or Z (2) in a coordinate mode.
Core::Matrix4 RingMatrix(const Core::Matrix4& handles, const Core::Vector3& angles, int32_t ring,
                         int32_t coordinateMode)
{
    if (coordinateMode == 0)
        return Core::Matrix4::RotationHPB(angles) * handles;
    if (coordinateMode != 1)
        return handles;
    // Euler: each ring is turned by the rotations applied after its own.
    const Core::Matrix4 heading = Core::Matrix4::RotationY(angles.y);
    if (ring == 0)
        return Core::Matrix4::RotationX(angles.x) * heading * handles;
    if (ring == 1)
        return heading * handles;
    return Core::Matrix4::RotationHPB(angles) * handles;
}

// Height over width of the render device's output viewport; 1 without a device.
float ViewportAspect()
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 1;
    int32_t height = 1;
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance())
        device->GetViewportRect(x, y, width, height);
    return width > 0 && height > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
}

// The 2D move and rotate handles: half a view unit, corrected for the viewport's aspect.
Core::Matrix4 Flat2DMatrix(const Core::Matrix4& frame, const Core::Vector2& position)
{
    Core::Matrix4 m = Core::Matrix4::Scaling(0.5f * ViewportAspect(), 0.5f, 0.5f);
    m.SetTranslation(position.x, position.y, 0.0f);
    return m * frame;
}

// The 2D scale handles: translated by the offset, then halved.
Core::Matrix4 Scale2DMatrix(const Core::Matrix4& frame, const Core::Vector2& offset)
{
    Core::Matrix4 m = Core::Matrix4::Scaling(0.5f, 0.5f, 0.5f);
    m.SetTranslation(0.5f * offset.x, 0.5f * offset.y, 0.0f);
    return m * frame;
}

// The 3D hit tests reject a point whose ray misses the gizmo's sphere before testing handles.
bool HitsHandleSphere(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position,
                      const Core::Vector2& point)
{
    const Core::Vector3 s = EditorObjectRenderer::InverseAxisScales(frame);
    return EditorObjectRenderer::HitGizmoSphere(context, frame, position, point, 1.2f * std::max({s.x, s.y, s.z}));
}

// Turns the angles by c about the axis (0 X, 1 Y, 2 Z) in the frame S, solved back into an
// angle triple started from the previous angles; each component moves from the previous
// angle by at most half a turn.
Core::Vector3 TurnAngles(const Core::Vector3& angles, const Core::Matrix4& frameMatrix, int32_t axis, float c,
                         const Core::Vector3& previous)
{
    const Core::Matrix4 turn = Core::Matrix4::RotationAxis(c, Unit(axis));
    const Core::Matrix4 t = frameMatrix * turn * Core::Matrix4::Inverse(frameMatrix);
    const Core::Vector3 solved = EditorObjectRenderer::SolveEulerAngles(angles, t, c, previous);
    Core::Vector3 result = previous;
    for (int i = 0; i < 3; ++i) {
        float delta = solved[i] - previous[i];
        if (delta > kPi)
            delta -= 2.0f * kPi;
        else if (delta < -kPi)
            delta += 2.0f * kPi;
        result[i] = previous[i] + delta;
    }
    return result;
}

} // namespace TransformGizmo

// ---- shared pieces ------------------------------------------------------------------------------------

bool EditorObjectRenderer::IsHandleMasked(int32_t handle, uint32_t mask)
{
    if (handle < 0 || handle >= kNumHandles)
        return true;
    if (handle < 3)
        return (mask >> handle) & 1u;
    int32_t first = 0;
    int32_t second = 0;
    TransformGizmo::PlaneAxes(handle, first, second);
    return ((mask >> first) & 1u) || ((mask >> second) & 1u);
}

bool EditorObjectRenderer::Is2DHandleMasked(int32_t handle, uint32_t mask)
{
    if (handle < 0 || handle >= kNum2DHandles)
        return true;
    if (handle < 2)
        return (mask >> handle) & 1u;
    return (mask & 3u) != 0;
}

bool EditorObjectRenderer::IsOrthographicView(const RenderContext& context)
{
    if (const Core::BaseNode* node = context.m_cameraNode) {
        if (node->IsKindOf(BaseCameraNode::kTypeId))
            return static_cast<const BaseCameraNode*>(node)->IsOrthographic();
    }
    return std::fabs(context.m_projection.m[3][3]) > 0.1f;
}

float EditorObjectRenderer::ScreenScale(const RenderContext& context, const Core::Matrix4& frame,
                                        const Core::Vector3& position)
{
    const Core::Matrix4& p = context.m_projection;
    if (std::fabs(p.m[3][3]) < 0.1f) {
        const float z = Core::TransformPoint(position, frame * context.m_view).z;
        return 3.0f * std::max(0.2f * std::fabs(z), 0.001f) * std::min(1.0f / p.m[0][0], 1.0f / p.m[1][1]);
    }
    return 0.25f * std::max(1.0f / p.m[0][0], 1.0f / p.m[1][1]);
}

Core::Vector3 EditorObjectRenderer::InverseAxisScales(const Core::Matrix4& matrix)
{
    Core::Vector3 out;
    for (int32_t row = 0; row < 3; ++row)
        out[row] = 1.0f / std::max(TransformGizmo::Row(matrix, row).Length(), 1e-6f);
    return out;
}

void EditorObjectRenderer::MouseRay(const RenderContext& context, const Core::Matrix4& frame,
                                    const Core::Vector2& point, Core::Vector3& origin, Core::Vector3& direction)
{
    const Core::Matrix4& p = context.m_projection;
    Core::Vector3 viewOrigin(0.0f, 0.0f, 0.0f);
    Core::Vector3 viewDirection(0.0f, 0.0f, 1.0f);
    if (IsOrthographicView(context))
        viewOrigin = Core::Vector3(point.x / p.m[0][0], point.y / p.m[1][1], 0.0f);
    else
        viewDirection = TransformGizmo::Normalised(Core::Vector3(point.x / p.m[0][0], point.y / p.m[1][1], 1.0f));
    const Core::Matrix4 toFrame = Core::Matrix4::Inverse(frame * context.m_view);
    origin = Core::TransformPoint(viewOrigin, toFrame);
    direction = TransformGizmo::Normalised(Core::TransformNormal(viewDirection, toFrame));
}

bool EditorObjectRenderer::HitGizmoSphere(const RenderContext& context, const Core::Matrix4& frame,
                                          const Core::Vector3& position, const Core::Vector2& point,
                                          float radiusFactor)
{
    Core::Vector3 origin;
    Core::Vector3 direction;
    MouseRay(context, frame, point, origin, direction);
    const float r = ScreenScale(context, frame, position) * radiusFactor;
    const Core::Vector3 d = origin - position;
    const float b = Core::Dot(d, direction);
    return b * b - (d.LengthSquared() - r * r) > 0.0f;
}

// ---- move ---------------------------------------------------------------------------------------------

void EditorObjectRenderer::DrawMoveHandles(RenderContext* context, const Core::Matrix4& frame,
                                           const Core::Vector3& position, const Core::Matrix4& orientation,
                                           int32_t selected, uint32_t mask)
{
    if (!context)
        return;
    const Core::Matrix4 world = TransformGizmo::MoveMatrix(*context, frame, position, orientation);
    for (int32_t handle = 0; handle < kNumHandles; ++handle) {
        if (!IsHandleMasked(handle, mask))
            DrawGizmoModel(context, world, kLayerMove + handle, handle == selected, false);
    }
}

int32_t EditorObjectRenderer::HitTestMoveHandles(RenderContext* context, const Core::Matrix4& frame,
                                                 const Core::Vector3& position, const Core::Matrix4& orientation,
                                                 const Core::Vector2& point, uint32_t mask)
{
    if (!context || !TransformGizmo::HitsHandleSphere(*context, frame, position, point))
        return -1;
    const Core::Matrix4 world = TransformGizmo::MoveMatrix(*context, frame, position, orientation);
    for (int32_t handle = 0; handle < kNumHandles; ++handle) {
        if (!IsHandleMasked(handle, mask) && HitTestGizmoModel(context, point.x, point.y, world, kLayerMove + handle))
            return handle;
    }
    return -1;
}

bool EditorObjectRenderer::DragMove(const RenderContext& context, const Core::Matrix4& frame,
                                    const Core::Vector3& start, const Core::Matrix4& orientation,
                                    const Core::Vector2& reference, const Core::Vector2& current, int32_t handle,
                                    Core::Vector3& position)
{
    if (handle < 0 || handle >= kNumHandles)
        return false;
    const Core::Matrix4& p = context.m_projection;
    const Core::Matrix4 toClip = frame * context.m_view * context.m_projection;
    const Core::Vector4 clip = Core::TransformVector4(Core::Vector4(start, 1.0f), toClip);
    float ww = 1.0f;
    if (!IsOrthographicView(context)) {
        ww = clip.w;
        if (!(ww > 0.0f))
            return false;
    }
    const Core::Vector2 delta((current.x - reference.x) / p.m[0][0], (current.y - reference.y) / p.m[1][1]);
    if (!(delta.Length() > 1e-5f))
        return false;

    int32_t first = handle % 3;
    int32_t second = -1;
    if (handle >= 3)
        TransformGizmo::PlaneAxes(handle, first, second);
    const Core::Vector3 a1 = Core::TransformNormal(TransformGizmo::Unit(first), orientation);
    Core::Vector2 d1 = TransformGizmo::ScreenDirection(a1, toClip);
    // An axis pointing straight at the viewer follows horizontal motion, towards the
    // screen centre.
    if (d1.Length() < 0.001f)
        d1 = Core::Vector2(clip.x < 0.0f ? 1.0f : -1.0f, 0.0f);
    const float t1 = TransformGizmo::Dot2(delta, d1) * ww;
    if (!(std::fabs(t1) > 1e-4f))
        return false;
    Core::Vector3 result = start + a1 * t1;
    if (second >= 0) {
        const Core::Vector3 a2 = Core::TransformNormal(TransformGizmo::Unit(second), orientation);
        const Core::Vector2 d2 = TransformGizmo::ScreenDirection(a2, toClip);
        result = result + a2 * (TransformGizmo::Dot2(delta, d2) * ww);
    }
    position = result;
    return true;
}

bool EditorObjectRenderer::DragFreeMove(const RenderContext& context, const Core::Matrix4& frame,
                                        const Core::Vector3& start, const Core::Vector2& reference,
                                        const Core::Vector2& current, int32_t mode, Core::Vector3& position)
{
    Core::Vector3 origin;
    Core::Vector3 direction;
    MouseRay(context, frame, Core::Vector2(0.0f, 0.0f), origin, direction);
    const Core::Vector3 normal = -direction;
    Core::Vector3 from;
    Core::Vector3 to;
    MouseRay(context, frame, reference, origin, direction);
    if (!TransformGizmo::IntersectPlane(origin, direction, start, normal, from))
        return false;
    MouseRay(context, frame, current, origin, direction);
    if (!TransformGizmo::IntersectPlane(origin, direction, start, normal, to))
        return false;
    const Core::Vector3 delta = to - from;
    Core::Vector3 result = start;
    if (mode == 1) {
        if (!(std::fabs(delta.y) > 1e-4f))
            return false;
        result.y += delta.y;
    } else {
        if (!(std::fabs(delta.x) > 1e-4f) && !(std::fabs(delta.z) > 1e-4f))
            return false;
        result.x += delta.x;
        result.z += delta.z;
    }
    position = result;
    return true;
}

// ---- rotate -------------------------------------------------------------------------------------------

void EditorObjectRenderer::DrawRotateHandles(RenderContext* context, const Core::Matrix4& frame,
                                             const Core::Vector3& position, const Core::Vector3& angles,
                                             int32_t coordinateMode, int32_t selected, uint32_t mask)
{
    if (!context)
        return;
    static constexpr int32_t kRingLayers[kNumRings] = {kLayerRingX, kLayerRingY, kLayerRingZ};
    const Core::Matrix4 handles = TransformGizmo::HandleMatrix(*context, frame, position);
    for (int32_t ring = 0; ring < kNumRings; ++ring) {
        if (IsHandleMasked(ring, mask))
            continue;
        const Core::Matrix4 world = TransformGizmo::RingMatrix(handles, angles, ring, coordinateMode);
        DrawGizmoModel(context, world, kRingLayers[ring], ring == selected, false);
    }
}

int32_t EditorObjectRenderer::HitTestRotateHandles(RenderContext* context, const Core::Matrix4& frame,
                                                   const Core::Vector3& position, const Core::Vector3& angles,
                                                   const Core::Vector2& point, int32_t coordinateMode, uint32_t mask)
{
    if (!context || !TransformGizmo::HitsHandleSphere(*context, frame, position, point))
        return -1;
    static constexpr int32_t kRingLayers[kNumRings] = {kLayerRingX, kLayerRingY, kLayerRingZ};
    const Core::Matrix4 handles = TransformGizmo::HandleMatrix(*context, frame, position);
    for (int32_t ring = 0; ring < kNumRings; ++ring) {
        if (IsHandleMasked(ring, mask))
            continue;
        const Core::Matrix4 world = TransformGizmo::RingMatrix(handles, angles, ring, coordinateMode);
        if (HitTestGizmoModel(context, point.x, point.y, world, kRingLayers[ring]))
            return ring;
    }
    return -1;
}

bool EditorObjectRenderer::DragRotate(const RenderContext& context, const Core::Matrix4& frame,
                                      const Core::Vector3& angles, const Core::Vector2& last,
                                      const Core::Vector2& current, int32_t ring, const Core::Matrix4& frameMatrix,
                                      int32_t coordinateMode, Core::Vector3& result)
{
    if (ring < 0 || ring >= kNumRings)
        return false;
    // The ring's own frame: what turns its axis.
    Core::Matrix4 ringFrame;
    if (coordinateMode == 1) {
        if (ring == 0)
            ringFrame = Core::Matrix4::RotationY(angles.y);
        else if (ring == 2)
            ringFrame = Core::Matrix4::RotationX(angles.x) * Core::Matrix4::RotationY(angles.y);
    } else if (coordinateMode == 0) {
        ringFrame = Core::Matrix4::RotationHPB(angles);
    }
    // The mouse turns the ring along the screen tangent of its axis.
    const Core::Vector3 axis =
        Core::TransformNormal(Core::TransformNormal(TransformGizmo::Unit(ring), ringFrame), frame);
    const Core::Vector3 viewAxis = Core::TransformNormal(axis, context.m_view);
    Core::Vector2 tangent(-viewAxis.y, viewAxis.x);
    if (std::fabs(tangent.x - tangent.y) < 1e-4f)
        tangent = Core::Vector2(1.0f, 1.0f);
    tangent = TransformGizmo::Normalised2(tangent);
    const float c = 5.0f * TransformGizmo::Dot2(TransformGizmo::ViewMotion(context, last, current), tangent);
    if (!(std::fabs(c) > 1e-4f))
        return false;
    if (coordinateMode == 1) {
        Core::Vector3 turned = angles;
        turned[ring] += c;
        result = turned;
        return true;
    }
    result = TransformGizmo::TurnAngles(angles, frameMatrix, ring, c, result);
    return true;
}

bool EditorObjectRenderer::DragFreeRotate(const RenderContext& /*context*/, const Core::Vector3& angles,
                                          const Core::Vector2& last, const Core::Vector2& current, int32_t mode,
                                          const Core::Matrix4& frameMatrix, int32_t coordinateMode,
                                          Core::Vector3& result)
{
    const float c = 5.0f * (mode == 2 ? current.y - last.y : current.x - last.x);
    const int32_t component = mode == 0 ? 1 : (mode == 1 ? 2 : 0);
    if (!(std::fabs(c) > 1e-4f))
        return false;
    if (coordinateMode == 1) {
        Core::Vector3 turned = angles;
        turned[component] += c;
        result = turned;
        return true;
    }
    // Without a ring there are no earlier drag angles to follow: the solve starts from, and
    // stays within half a turn of, the given angles.
    result = TransformGizmo::TurnAngles(angles, frameMatrix, component, c, angles);
    return true;
}

Core::Vector3 EditorObjectRenderer::SolveEulerAngles(const Core::Vector3& reference, const Core::Matrix4& t, float hint,
                                                    const Core::Vector3& start)
{
    const Core::Matrix4 target = Core::Matrix4::RotationHPB(reference) * t;
    // The row products of a rotation against the target, and their sum.
    auto match = [&target](const Core::Vector3& angles, double rows[3]) {
        const Core::Matrix4 r = Core::Matrix4::RotationHPB(angles);
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            rows[i] = 0.0;
            for (int c = 0; c < 3; ++c)
                rows[i] += static_cast<double>(r.m[i][c]) * static_cast<double>(target.m[i][c]);
            sum += rows[i];
        }
        return sum;
    };
    const float first = std::clamp(hint, -0.1f, 0.1f) * 0.1f;
    float steps[3] = {first, first, first};
    Core::Vector3 current = start;
    double rows[3];
    double score = match(current, rows);
    for (int iteration = 0; iteration < 10000; ++iteration) {
        if (rows[0] > 0.999999 && rows[1] > 0.999999 && rows[2] > 0.999999)
            break;
        const int k = iteration % 3;
        Core::Vector3 trial = current;
        float* components[3] = {&trial.x, &trial.y, &trial.z};
        *components[k] += steps[k];
        double trialRows[3];
        const double trialScore = match(trial, trialRows);
        if (trialScore > score) {
            current = trial;
            score = trialScore;
            std::copy(trialRows, trialRows + 3, rows);
        } else {
            steps[k] *= -0.9f;
            if (std::fabs(steps[k]) < 2e-5f)
                steps[k] = steps[k] < 0.0f ? -2e-5f : 2e-5f;
        }
    }
    return current;
}

// ---- scale --------------------------------------------------------------------------------------------

void EditorObjectRenderer::DrawScaleHandles(RenderContext* context, const Core::Matrix4& frame,
                                            const Core::Vector3& position, int32_t selected, uint32_t mask)
{
    if (!context)
        return;
    const Core::Matrix4 world = TransformGizmo::HandleMatrix(*context, frame, position);
    for (int32_t handle = 0; handle < kNumHandles; ++handle) {
        if (!IsHandleMasked(handle, mask))
            DrawGizmoModel(context, world, kLayerScale + handle, handle == selected, false);
    }
}

int32_t EditorObjectRenderer::HitTestScaleHandles(RenderContext* context, const Core::Matrix4& frame,
                                                  const Core::Vector3& position, const Core::Vector2& point,
                                                  uint32_t mask)
{
    if (!context || !TransformGizmo::HitsHandleSphere(*context, frame, position, point))
        return -1;
    const Core::Matrix4 world = TransformGizmo::HandleMatrix(*context, frame, position);
    for (int32_t handle = 0; handle < kNumHandles; ++handle) {
        if (!IsHandleMasked(handle, mask) && HitTestGizmoModel(context, point.x, point.y, world, kLayerScale + handle))
            return handle;
    }
    return -1;
}

bool EditorObjectRenderer::DragScale(const RenderContext& context, const Core::Matrix4& frame,
                                     const Core::Vector3& start, const Core::Vector2& reference,
                                     const Core::Vector2& current, int32_t handle, Core::Vector3& scale)
{
    if (handle < 0 || handle >= kNumHandles)
        return false;
    const Core::Vector3 axis =
        Core::TransformNormal(Core::TransformNormal(TransformGizmo::Unit(handle % 3), frame), context.m_view);
    Core::Vector2 direction(axis.x, axis.y);
    if (std::fabs(direction.x - direction.y) < 1e-4f)
        direction = Core::Vector2(1.0f, 1.0f);
    direction = TransformGizmo::Normalised2(direction);
    const float c = 5.0f * TransformGizmo::Dot2(TransformGizmo::ViewMotion(context, reference, current), direction);
    if (!(std::fabs(c) > 1e-4f))
        return false;
    Core::Vector3 result = start;
    if (handle < 3) {
        result[handle] += c;
    } else {
        int32_t first = 0;
        int32_t second = 0;
        TransformGizmo::PlaneAxes(handle, first, second);
        result[first] += c;
        result[second] += c;
    }
    scale = result;
    return true;
}

bool EditorObjectRenderer::DragFreeScale(const Core::Vector3& start, const Core::Vector2& reference,
                                         const Core::Vector2& current, int32_t mode, Core::Vector3& scale)
{
    const float cx = 5.0f * (current.x - reference.x);
    const float cy = 5.0f * (current.y - reference.y);
    Core::Vector3 result = start;
    if (mode == 1) {
        if (!(std::fabs(cx) > 1e-4f))
            return false;
        result.y = (cx + 1.0f) * start.y;
    } else {
        if (!(std::fabs(cx) > 1e-4f) && !(std::fabs(cy) > 1e-4f))
            return false;
        result.x = (cx + 1.0f) * start.x;
        result.z = (cy + 1.0f) * start.z;
    }
    scale = result;
    return true;
}

void EditorObjectRenderer::DrawUniformScaleHandle(RenderContext* context, const Core::Matrix4& frame,
                                                  const Core::Vector3& position, bool highlight)
{
    if (context)
        DrawGizmoModel(context, TransformGizmo::HandleMatrix(*context, frame, position), kLayerUniformScale, highlight,
                       false);
}

int32_t EditorObjectRenderer::HitTestUniformScaleHandle(RenderContext* context, const Core::Matrix4& frame,
                                                        const Core::Vector3& position, const Core::Vector2& point)
{
    if (!context || !TransformGizmo::HitsHandleSphere(*context, frame, position, point))
        return -1;
    return HitTestGizmoModel(context, point.x, point.y, TransformGizmo::HandleMatrix(*context, frame, position),
                             kLayerUniformScale)
               ? 0
               : -1;
}

bool EditorObjectRenderer::DragUniformScale(const Core::Vector3& start, const Core::Vector2& reference,
                                            const Core::Vector2& current, Core::Vector3& scale)
{
    const float dx = current.x - reference.x;
    const float dy = current.y - reference.y;
    const float c = 5.0f * (std::fabs(dx) >= std::fabs(dy) ? dx : dy);
    if (std::fabs(c) <= 1e-4f)
        return false;
    const float f = std::max(c + 1.0f, 0.0f);
    scale = Core::Vector3(start.x * f, start.y * f, start.z * f);
    if (f > 1.0f) {
        // A zero scale could never grow by a factor: it grows by the factor's excess instead.
        for (float* component : {&scale.x, &scale.y, &scale.z})
            if (std::fabs(*component) < 1e-5f)
                *component = f - 1.0f;
    }
    return true;
}


// ---- 2D handles ---------------------------------------------------------------------------------------

void EditorObjectRenderer::Draw2DMoveHandles(RenderContext* context, const Core::Matrix4& frame,
                                             const Core::Vector2& position, int32_t selected, uint32_t mask)
{
    if (!context)
        return;
    const Core::Matrix4 world = TransformGizmo::Flat2DMatrix(frame, position);
    for (int32_t handle = 0; handle < kNum2DHandles; ++handle) {
        if (!Is2DHandleMasked(handle, mask))
            DrawGizmoModel(context, world, kLayer2DMove + handle, handle == selected, false);
    }
}

int32_t EditorObjectRenderer::HitTest2DMoveHandles(RenderContext* context, const Core::Matrix4& frame,
                                                   const Core::Vector2& position, const Core::Vector2& point,
                                                   uint32_t mask)
{
    if (!context)
        return -1;
    const Core::Matrix4 world = TransformGizmo::Flat2DMatrix(frame, position);
    for (int32_t handle = 0; handle < kNum2DHandles; ++handle) {
        if (!Is2DHandleMasked(handle, mask) &&
            HitTestGizmoModel(context, point.x, point.y, world, kLayer2DMove + handle))
            return handle;
    }
    return -1;
}

bool EditorObjectRenderer::Drag2DMove(const RenderContext& context, const Core::Vector2& start,
                                      const Core::Vector2& reference, const Core::Vector2& current, int32_t handle,
                                      Core::Vector2& position)
{
    if (handle < 0 || handle >= kNum2DHandles)
        return false;
    const Core::Vector2 delta = TransformGizmo::FlatMotion(context, reference, current);
    if (!(delta.Length() > 1e-5f))
        return false;
    const Core::Vector2 axis = handle == 1 ? Core::Vector2(0.0f, 1.0f) : Core::Vector2(1.0f, 0.0f);
    const float t = TransformGizmo::Dot2(delta, axis);
    if (!(std::fabs(t) > 0.0f))
        return false;
    Core::Vector2 result = start + axis * t;
    if (handle == 2)
        result.y += delta.y;
    position = result;
    return true;
}

void EditorObjectRenderer::Draw2DRotateHandle(RenderContext* context, const Core::Matrix4& frame,
                                              const Core::Vector2& position, float angle, int32_t selection,
                                              bool hidden)
{
    if (!context || hidden)
        return;
    const Core::Matrix4 world = Core::Matrix4::RotationZ(angle) * TransformGizmo::Flat2DMatrix(frame, position);
    DrawGizmoModel(context, world, kLayer2DRotate, selection == 0, false);
}

int32_t EditorObjectRenderer::HitTest2DRotateHandle(RenderContext* context, const Core::Matrix4& frame,
                                                    const Core::Vector2& position, float angle,
                                                    const Core::Vector2& point, bool hidden)
{
    if (!context || hidden)
        return -1;
    const Core::Matrix4 world = Core::Matrix4::RotationZ(angle) * TransformGizmo::Flat2DMatrix(frame, position);
    return HitTestGizmoModel(context, point.x, point.y, world, kLayer2DRotate) ? 0 : -1;
}

bool EditorObjectRenderer::Drag2DRotate(const RenderContext& context, float start, const Core::Vector2& reference,
                                        const Core::Vector2& current, float& angle)
{
    const float dx = TransformGizmo::FlatMotion(context, reference, current).x;
    if (!(std::fabs(dx) > 1e-5f))
        return false;
    angle = start - 6.121f * dx;
    return true;
}

void EditorObjectRenderer::Draw2DScaleHandles(RenderContext* context, const Core::Matrix4& frame,
                                              const Core::Vector2& offset, int32_t selected, uint32_t mask)
{
    if (!context)
        return;
    const Core::Matrix4 world = TransformGizmo::Scale2DMatrix(frame, offset);
    for (int32_t handle = 0; handle < kNum2DHandles; ++handle) {
        if (!Is2DHandleMasked(handle, mask))
            DrawGizmoModel(context, world, kLayer2DScale + handle, handle == selected, false);
    }
}

void EditorObjectRenderer::Draw2DProportionalScaleHandles(RenderContext* context, const Core::Matrix4& frame,
                                                          const Core::Vector2& offset, int32_t selected,
                                                          uint32_t mask)
{
    if (!context)
        return;
    const Core::Matrix4 world = TransformGizmo::Scale2DMatrix(frame, offset);
    // Either handle scales both axes: both light up together.
    const bool highlight = selected >= 0 && selected < kNum2DHandles;
    for (int32_t handle = 0; handle < 2; ++handle) {
        if (!Is2DHandleMasked(handle, mask))
            DrawGizmoModel(context, world, kLayer2DScale + handle, highlight, false);
    }
}

int32_t EditorObjectRenderer::HitTest2DScaleHandles(RenderContext* context, const Core::Matrix4& frame,
                                                    const Core::Vector2& offset, const Core::Vector2& point,
                                                    uint32_t mask)
{
    if (!context)
        return -1;
    const Core::Matrix4 world = TransformGizmo::Scale2DMatrix(frame, offset);
    for (int32_t handle = 0; handle < kNum2DHandles; ++handle) {
        if (!Is2DHandleMasked(handle, mask) &&
            HitTestGizmoModel(context, point.x, point.y, world, kLayer2DScale + handle))
            return handle;
    }
    return -1;
}

namespace TransformGizmo {

// The 2D scale handle's axis (X for handles 0 and 2, Y for 1) turned by the item matrix's
// 2x2 part, of unit length (zero when the item collapses it).
Core::Vector2 ItemAxis(const Core::Matrix4& item, int32_t handle)
{
    const Core::Vector2 u = handle == 1 ? Core::Vector2(0.0f, 1.0f) : Core::Vector2(1.0f, 0.0f);
    return Normalised2(Core::Vector2(u.x * item.m[0][0] + u.y * item.m[1][0], u.x * item.m[0][1] + u.y * item.m[1][1]));
}

} // namespace TransformGizmo

bool EditorObjectRenderer::Drag2DScale(const RenderContext& context, const Core::Matrix4& item,
                                       const Core::Vector2& start, const Core::Vector2& reference,
                                       const Core::Vector2& current, int32_t handle, Core::Vector2& scale)
{
    if (handle < 0 || handle >= kNum2DHandles)
        return false;
    const Core::Vector2 delta = TransformGizmo::FlatMotion(context, reference, current);
    if (!(delta.Length() > 1e-5f))
        return false;
    const Core::Vector2 u = TransformGizmo::ItemAxis(item, handle);
    const float t = TransformGizmo::Dot2(delta, u);
    if (!(std::fabs(t) > 0.0f))
        return false;
    Core::Vector2 result = start;
    if (handle == 1) {
        result.y += t;
    } else {
        result.x += t;
        if (handle == 2)
            result.y -= u.y * delta.x - u.x * delta.y;
    }
    scale = result;
    return true;
}

bool EditorObjectRenderer::Drag2DProportionalScale(const RenderContext& context, const Core::Matrix4& item,
                                                   const Core::Vector2& start, const Core::Vector2& reference,
                                                   const Core::Vector2& current, int32_t handle, Core::Vector2& scale)
{
    if (handle < 0 || handle >= kNum2DHandles)
        return false;
    const Core::Vector2 delta = TransformGizmo::FlatMotion(context, reference, current);
    if (!(delta.Length() > 1e-5f))
        return false;
    const Core::Vector2 u = TransformGizmo::ItemAxis(item, handle);
    const float along = TransformGizmo::Dot2(delta, u);
    const float across = u.y * delta.x - u.x * delta.y;
    float f = std::fabs(along) >= std::fabs(across) ? along : across;
    if (!(std::fabs(f) > 0.0f))
        return false;
    f = std::max(f + 1.0f, 0.0f);
    scale = start * f;
    return true;
}

} // namespace Orvane::Scenegraph
