#pragma once
// The renderer's cameras: the scene camera and the orbit camera with what an editor
// viewport shows of them, the camera gizmo model and the outline of the view frustum.

#include "scenegraph/OrbitCameraNode.h"

namespace Orvane::Fwd {

class CameraNode : public Scenegraph::CameraNode {
public:
    CameraNode();
    ~CameraNode() override;

    void DrawHelpers(Scenegraph::RenderContext& context) override;
};

class OrbitCameraNode : public Scenegraph::OrbitCameraNode {
public:
    OrbitCameraNode();
    ~OrbitCameraNode() override;

    void DrawHelpers(Scenegraph::RenderContext& context) override;
};

// The editor drawing of a camera: nothing when it is the context's own camera, else the
// camera gizmo model (id 46) at its world matrix and the 5-unit-deep outline of its
// perspective frustum. The gizmo renderer is made on first use.
void DrawCameraHelpers(Scenegraph::CameraNode& camera, Scenegraph::RenderContext& context);

// The gizmo model of a camera.
inline constexpr int32_t kCameraGizmoModel = 46;

} // namespace Orvane::Fwd
