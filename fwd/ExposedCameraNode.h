#pragma once
// The exposed camera as the renderer has it: the engine camera plus its editor drawing
// (the camera gizmo and a frustum outline from the focal scales).

#include "scenegraph/ExposedCameraNode.h"

namespace Orvane::Fwd {

class EditorObjectRenderer;

class ExposedCameraNode : public Scenegraph::ExposedCameraNode {
public:
    ExposedCameraNode();
    ~ExposedCameraNode() override;

    // Nothing for the camera that is rendering; else gizmo model 46 at the world matrix and
    // the frustum 5 units deep.
    void DrawHelpers(Scenegraph::RenderContext& context) override;

private:
    EditorObjectRenderer* m_gizmoRenderer = nullptr; // created on first use
};

} // namespace Orvane::Fwd
