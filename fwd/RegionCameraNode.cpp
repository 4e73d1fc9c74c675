#include "fwd/RegionCameraNode.h"

#include "fwd/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

namespace {
constexpr int32_t kRegionGizmoModel = 19;
constexpr float kHalfPi = 1.57079632679489661923f;
} // namespace

RegionCameraNode::RegionCameraNode() = default;

RegionCameraNode::~RegionCameraNode()
{
    if (m_gizmoRenderer)
        m_gizmoRenderer->Release();
}

Core::Matrix4 RegionCameraNode::GetRectangleMatrix() const
{
    const float x1 = m_topLeftX.GetValue();
    const float y1 = m_topLeftY.GetValue();
    const float x2 = m_bottomRightX.GetValue();
    const float y2 = m_bottomRightY.GetValue();
    const Core::Matrix4 scale = Core::Matrix4::Scaling((x2 - x1) / 2.0f, (y2 - y1) / 2.0f, 1.0f);
    Core::Matrix4 rotation;
    if (m_axis == 1)
        rotation = Core::Matrix4::RotationX(kHalfPi);
    else if (m_axis == 0)
        rotation = Core::Matrix4::RotationY(kHalfPi);
    Core::Matrix4 matrix = scale * rotation;
    const Core::Vector3 centre = GetPlacement().m_centre;
    matrix.m[3][0] += centre.x;
    matrix.m[3][1] += centre.y;
    matrix.m[3][2] += centre.z;
    return matrix;
}

void RegionCameraNode::DrawHelpers(Scenegraph::RenderContext& context)
{
    if (!m_gizmoRenderer)
        m_gizmoRenderer = new EditorObjectRenderer();
    if (context.m_cameraNode == this)
        return;
    m_gizmoRenderer->DrawGizmoModel(&context, m_world, kRegionGizmoModel, false, false);
    m_gizmoRenderer->DrawGridLines(&context, GetRectangleMatrix(), Core::Colour(1.0f, 1.0f, 1.0f, 0.7f));
}

} // namespace Orvane::Fwd
