#include "fwd/CameraNode.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "fwd/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

#include <cmath>

namespace Orvane::Fwd {

namespace {

// The output's aspect ratio (the project's resolution); 1 before it is known.
float OutputAspectRatio()
{
    const Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (!device || device->GetProjectWidth() <= 0 || device->GetProjectHeight() <= 0)
        return 1.0f;
    return static_cast<float>(device->GetProjectWidth()) / static_cast<float>(device->GetProjectHeight());
}

} // namespace

void DrawCameraHelpers(Scenegraph::CameraNode& camera, Scenegraph::RenderContext& context)
{
    if (!camera.m_editorRenderer)
        camera.m_editorRenderer = new EditorObjectRenderer();
    if (context.m_cameraNode == &camera)
        return;
    Scenegraph::EditorObjectRenderer* renderer = camera.m_editorRenderer;
    renderer->DrawGizmoModel(&context, camera.m_world, kCameraGizmoModel, false, true);

    // The outline follows the output's aspect ratio, not the viewport being drawn, and is
    // the perspective one whatever the projection.
    const float a = camera.m_lockAspectRatio ? camera.m_aspectRatio.GetValue() : OutputAspectRatio();
    float v = static_cast<float>(static_cast<double>(camera.GetFieldOfViewY()) * 0.017453292519943295);
    if (camera.m_fovIsHorizontal && camera.m_useFieldOfView)
        v = 2.0f * std::atan(std::tan(v / 2.0f) / a);
    const float t = std::tan(v / 2.0f);
    const Core::Matrix4 frustum = Core::Matrix4::Scaling(t * a * 5.0f, t * 5.0f, 5.0f) * camera.m_world;
    renderer->DrawPyramidLines(&context, frustum, Core::Colour(1.0f, 1.0f, 1.0f, 0.7f));
}

CameraNode::CameraNode() = default;

CameraNode::~CameraNode() = default;

void CameraNode::DrawHelpers(Scenegraph::RenderContext& context) { DrawCameraHelpers(*this, context); }

OrbitCameraNode::OrbitCameraNode() = default;

OrbitCameraNode::~OrbitCameraNode() = default;

void OrbitCameraNode::DrawHelpers(Scenegraph::RenderContext& context) { DrawCameraHelpers(*this, context); }

} // namespace Orvane::Fwd
