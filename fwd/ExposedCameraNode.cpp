#include "fwd/ExposedCameraNode.h"

#include "fwd/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

namespace {
constexpr int32_t kExposedGizmoModel = 46;
} // namespace

ExposedCameraNode::ExposedCameraNode() = default;

ExposedCameraNode::~ExposedCameraNode()
{
    if (m_gizmoRenderer)
        m_gizmoRenderer->Release();
}

void ExposedCameraNode::DrawHelpers(Scenegraph::RenderContext& context)
{
    if (!m_gizmoRenderer)
        m_gizmoRenderer = new EditorObjectRenderer();
    if (context.m_cameraNode == this)
        return;
    m_gizmoRenderer->DrawGizmoModel(&context, m_world, kExposedGizmoModel, false, true);
    const Core::Matrix4 frustum =
        Core::Matrix4::Scaling(5.0f / m_focalScale[0], 5.0f / m_focalScale[1], 5.0f) * m_world;
    m_gizmoRenderer->DrawPyramidLines(&context, frustum, Core::Colour(1.0f, 1.0f, 1.0f, 0.7f));
}

} // namespace Orvane::Fwd
