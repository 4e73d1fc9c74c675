#pragma once
// The region camera as the renderer has it: the engine region camera plus its editor
// drawing (the camera gizmo at the node and the framed rectangle as a grid in world space).

#include "scenegraph/RegionCameraNode.h"

namespace Orvane::Fwd {

class EditorObjectRenderer;

class RegionCameraNode : public Scenegraph::RegionCameraNode {
public:
    RegionCameraNode();
    ~RegionCameraNode() override;

    // Nothing for the camera that is rendering; else gizmo model 19 at the world matrix and
    // the rectangle's grid lines.
    void DrawHelpers(Scenegraph::RenderContext& context) override;
    // Where the rectangle's grid lines are drawn: the unit grid scaled to the rectangle,
    // turned into its plane and moved to its centre.
    Core::Matrix4 GetRectangleMatrix() const;

private:
    EditorObjectRenderer* m_gizmoRenderer = nullptr; // created on first use
};

} // namespace Orvane::Fwd
