#include "scenegraph/MoveGizmo.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Scenegraph {

namespace {

// Handle shapes in gizmo units (the gizmo's screen scale is one unit): an arrow is a
// segment along its axis from kArrowStart to kArrowEnd, picked within kArrowRadius; a
// plane handle is the square kPlaneMin..kPlaneMax of its two axes.
constexpr float kArrowStart = 0.1f;
constexpr float kArrowEnd = 1.0f;
constexpr float kArrowRadius = 0.08f;
constexpr float kPlaneMin = 0.2f;
constexpr float kPlaneMax = 0.45f;

Core::Vector3 Unit(int32_t axis)
{
    Core::Vector3 v(0.0f, 0.0f, 0.0f);
    v[axis] = 1.0f;
    return v;
}

Core::Vector3 GizmoNormalised(Core::Vector3 v)
{
    v.Normalise();
    return v;
}

Core::Vector3 GizmoRow(const Core::Matrix4& m, int32_t row) { return Core::Vector3(m.m[row][0], m.m[row][1], m.m[row][2]); }

// The two axes of a plane handle: 3 is X and Y, 4 is Y and Z, 5 is Z and X.
void PlaneAxes(int32_t handle, int32_t& first, int32_t& second)
{
    first = handle % 3;
    second = (handle - 2) % 3;
}

// Distance between a ray and the segment a + u * e, u in [u0, u1], at the segment point
// nearest the ray.
float RaySegmentDistance(const GizmoRay& ray, const Core::Vector3& a, const Core::Vector3& e, float u0, float u1)
{
    const Core::Vector3 w0 = ray.m_origin - a;
    const float b = Core::Dot(ray.m_direction, e);
    const float c = Core::Dot(e, e);
    const float d = Core::Dot(ray.m_direction, w0);
    const float f = Core::Dot(e, w0);
    const float denominator = c - b * b;
    float u = denominator > 1e-8f ? (f - b * d) / denominator : f / c;
    u = std::clamp(u, u0, u1);
    const Core::Vector3 p = a + e * u;
    const float t = std::max(0.0f, Core::Dot(ray.m_direction, p - ray.m_origin));
    return (ray.m_origin + ray.m_direction * t - p).Length();
}

bool HitMoveHandle(const GizmoRay& local, int32_t handle)
{
    if (handle < 3)
        return RaySegmentDistance(local, Core::Vector3(0.0f, 0.0f, 0.0f), Unit(handle), kArrowStart, kArrowEnd) <
               kArrowRadius;
    int32_t first = 0;
    int32_t second = 0;
    PlaneAxes(handle, first, second);
    const int32_t normal = 3 - first - second;
    const float denominator = local.m_direction[normal];
    if (std::fabs(denominator) < 1e-6f)
        return false;
    const float t = -local.m_origin[normal] / denominator;
    if (t < 0.0f)
        return false;
    const Core::Vector3 hit = local.m_origin + local.m_direction * t;
    return hit[first] >= kPlaneMin && hit[first] <= kPlaneMax && hit[second] >= kPlaneMin && hit[second] <= kPlaneMax;
}

// A screen direction of unit length, or zero.
Core::Vector2 ScreenDirection(const Core::Vector3& axis, const Core::Matrix4& toClip)
{
    const Core::Vector3 d = Core::TransformNormal(axis, toClip);
    Core::Vector2 screen(d.x, d.y);
    const float length = screen.Length();
    return length > 0.0f ? screen * (1.0f / length) : screen;
}

float Dot2(const Core::Vector2& a, const Core::Vector2& b) { return a.x * b.x + a.y * b.y; }

// Where the ray meets the plane through `point` with normal `normal`; false when it runs
// parallel to the plane.
bool IntersectPlane(const GizmoRay& ray, const Core::Vector3& point, const Core::Vector3& normal, Core::Vector3& out)
{
    const float denominator = Core::Dot(ray.m_direction, normal);
    if (std::fabs(denominator) < 1e-8f)
        return false;
    const float t = Core::Dot(point - ray.m_origin, normal) / denominator;
    out = ray.m_origin + ray.m_direction * t;
    return true;
}

} // namespace

bool IsMoveHandleMasked(int32_t handle, uint32_t mask)
{
    if (handle < 0 || handle >= kNumMoveHandles)
        return true;
    if (handle < 3)
        return (mask >> handle) & 1u;
    int32_t first = 0;
    int32_t second = 0;
    PlaneAxes(handle, first, second);
    return ((mask >> first) & 1u) || ((mask >> second) & 1u);
}

bool Is2DMoveHandleMasked(int32_t handle, uint32_t mask)
{
    if (handle < 0 || handle >= kNum2DMoveHandles)
        return true;
    if (handle < 2)
        return (mask >> handle) & 1u;
    return (mask & 3u) != 0;
}

bool IsOrthographicView(const RenderContext& context)
{
    if (const Core::BaseNode* node = context.m_cameraNode) {
        if (node->IsKindOf(BaseCameraNode::kTypeId))
            return static_cast<const BaseCameraNode*>(node)->IsOrthographic();
    }
    return std::fabs(context.m_projection.m[3][3]) > 0.1f;
}

float ScreenScale(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position)
{
    const Core::Matrix4& p = context.m_projection;
    if (std::fabs(p.m[3][3]) < 0.1f) {
        const float z = Core::TransformPoint(position, frame * context.m_view).z;
        return 3.0f * std::max(0.2f * std::fabs(z), 0.001f) * std::min(1.0f / p.m[0][0], 1.0f / p.m[1][1]);
    }
    return 0.25f * std::max(1.0f / p.m[0][0], 1.0f / p.m[1][1]);
}

Core::Vector3 InverseAxisScales(const Core::Matrix4& matrix)
{
    Core::Vector3 out;
    for (int32_t row = 0; row < 3; ++row)
        out[row] = 1.0f / std::max(GizmoRow(matrix, row).Length(), 1e-6f);
    return out;
}

GizmoRay MouseRay(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector2& point)
{
    const Core::Matrix4& p = context.m_projection;
    GizmoRay view;
    if (IsOrthographicView(context)) {
        view.m_origin = Core::Vector3(point.x / p.m[0][0], point.y / p.m[1][1], 0.0f);
        view.m_direction = Core::Vector3(0.0f, 0.0f, 1.0f);
    } else {
        view.m_direction = GizmoNormalised(Core::Vector3(point.x / p.m[0][0], point.y / p.m[1][1], 1.0f));
    }
    const Core::Matrix4 toFrame = Core::Matrix4::Inverse(frame * context.m_view);
    GizmoRay out;
    out.m_origin = Core::TransformPoint(view.m_origin, toFrame);
    out.m_direction = GizmoNormalised(Core::TransformNormal(view.m_direction, toFrame));
    return out;
}

bool HitGizmoSphere(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position,
                    const Core::Vector2& point, float radiusFactor)
{
    const GizmoRay ray = MouseRay(context, frame, point);
    const float r = ScreenScale(context, frame, position) * radiusFactor;
    const Core::Vector3 d = ray.m_origin - position;
    const float b = Core::Dot(d, ray.m_direction);
    return b * b - (d.LengthSquared() - r * r) > 0.0f;
}

int32_t HitTestMoveHandles(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& position,
                           const Core::Matrix4& orientation, const Core::Vector2& point, uint32_t mask)
{
    const Core::Vector3 s = InverseAxisScales(frame);
    if (!HitGizmoSphere(context, frame, position, point, 1.2f * std::max({s.x, s.y, s.z})))
        return -1;
    const float k = ScreenScale(context, frame, position);
    // The ray in gizmo units, where the handle shapes are given.
    const Core::Matrix4 gizmo = Core::Matrix4::Scaling(k, k, k) * orientation;
    Core::Matrix4 placed = gizmo;
    placed.SetTranslation(position.x, position.y, position.z);
    const Core::Matrix4 toGizmo = Core::Matrix4::Inverse(placed);
    const GizmoRay ray = MouseRay(context, frame, point);
    GizmoRay local;
    local.m_origin = Core::TransformPoint(ray.m_origin, toGizmo);
    local.m_direction = GizmoNormalised(Core::TransformNormal(ray.m_direction, toGizmo));
    for (int32_t handle = 0; handle < kNumMoveHandles; ++handle) {
        if (!IsMoveHandleMasked(handle, mask) && HitMoveHandle(local, handle))
            return handle;
    }
    return -1;
}

bool DragMove(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& start,
              const Core::Matrix4& orientation, const Core::Vector2& reference, const Core::Vector2& current,
              int32_t handle, Core::Vector3& out)
{
    if (handle < 0 || handle >= kNumMoveHandles)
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
        PlaneAxes(handle, first, second);
    const Core::Vector3 a1 = Core::TransformNormal(Unit(first), orientation);
    Core::Vector2 d1 = ScreenDirection(a1, toClip);
    // An axis pointing straight at the viewer follows horizontal motion, towards the
    // screen centre.
    if (d1.Length() < 0.001f)
        d1 = Core::Vector2(clip.x < 0.0f ? 1.0f : -1.0f, 0.0f);
    const float t1 = Dot2(delta, d1) * ww;
    if (!(std::fabs(t1) > 1e-4f))
        return false;
    Core::Vector3 result = start + a1 * t1;
    if (second >= 0) {
        const Core::Vector3 a2 = Core::TransformNormal(Unit(second), orientation);
        const Core::Vector2 d2 = ScreenDirection(a2, toClip);
        result = result + a2 * (Dot2(delta, d2) * ww);
    }
    out = result;
    return true;
}

bool DragFreeMove(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector3& start,
                  const Core::Vector2& reference, const Core::Vector2& current, int32_t mode, Core::Vector3& out)
{
    const GizmoRay centre = MouseRay(context, frame, Core::Vector2(0.0f, 0.0f));
    const Core::Vector3 normal = -centre.m_direction;
    Core::Vector3 from;
    Core::Vector3 to;
    if (!IntersectPlane(MouseRay(context, frame, reference), start, normal, from) ||
        !IntersectPlane(MouseRay(context, frame, current), start, normal, to))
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
    out = result;
    return true;
}

int32_t HitTest2DMoveHandles(const RenderContext& context, const Core::Matrix4& frame, const Core::Vector2& position,
                             const Core::Vector2& point, uint32_t mask)
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 1;
    int32_t height = 1;
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance())
        device->GetViewportRect(x, y, width, height);
    const float aspect = width > 0 && height > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    Core::Matrix4 gizmo = Core::Matrix4::Scaling(0.5f * aspect, 0.5f, 0.5f);
    gizmo.SetTranslation(position.x, position.y, 0.0f);
    // The handles lie in the item's z = 0 plane, which the 2D view maps affinely onto the
    // screen: solve for the gizmo point under the pointer.
    const Core::Matrix4 toScreen = gizmo * frame * context.m_view * context.m_projection;
    const float a = toScreen.m[0][0];
    const float b = toScreen.m[1][0];
    const float c = toScreen.m[0][1];
    const float d = toScreen.m[1][1];
    const float determinant = a * d - b * c;
    if (std::fabs(determinant) < 1e-12f)
        return -1;
    const float px = point.x - toScreen.m[3][0];
    const float py = point.y - toScreen.m[3][1];
    const float u = (px * d - py * b) / determinant;
    const float v = (a * py - c * px) / determinant;
    for (int32_t handle = 0; handle < kNum2DMoveHandles; ++handle) {
        if (Is2DMoveHandleMasked(handle, mask))
            continue;
        bool hit = false;
        if (handle == 0)
            hit = u >= kArrowStart && u <= kArrowEnd && std::fabs(v) < kArrowRadius;
        else if (handle == 1)
            hit = v >= kArrowStart && v <= kArrowEnd && std::fabs(u) < kArrowRadius;
        else
            hit = u >= kPlaneMin && u <= kPlaneMax && v >= kPlaneMin && v <= kPlaneMax;
        if (hit)
            return handle;
    }
    return -1;
}

bool Drag2DMove(const RenderContext& context, const Core::Vector2& start, const Core::Vector2& reference,
                const Core::Vector2& current, int32_t handle, Core::Vector2& out)
{
    if (handle < 0 || handle >= kNum2DMoveHandles)
        return false;
    const Core::Matrix4 vp = context.m_view * context.m_projection;
    const Core::Vector2 delta((current.x - reference.x) / vp.m[0][0], (current.y - reference.y) / vp.m[1][1]);
    if (!(delta.Length() > 1e-5f))
        return false;
    const Core::Vector2 axis = handle == 1 ? Core::Vector2(0.0f, 1.0f) : Core::Vector2(1.0f, 0.0f);
    const float t = Dot2(delta, axis);
    if (!(std::fabs(t) > 0.0f))
        return false;
    Core::Vector2 result = start + axis * t;
    if (handle == 2)
        result.y += delta.y;
    out = result;
    return true;
}

} // namespace Orvane::Scenegraph
