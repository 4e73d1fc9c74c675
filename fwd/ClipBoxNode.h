#pragma once
// A transform node whose box limits what of its children may appear: the cube from -1 to
// +1 of its local space. While its children are updated the render context carries the
// box (the world-to-box transform and the clip-box flag), so shaders that support clip
// boxes discard what lies outside; nested boxes restore the outer one afterwards. In the
// editor it draws the box's edges. Its type id is that of the transform node.

#include "scenegraph/Node.h"

#include <memory>

namespace Orvane::Fwd {

class BoundingBoxDrawer;

class ClipBoxNode : public Scenegraph::Node {
public:
    ClipBoxNode();
    ~ClipBoxNode() override;

    // The box's twelve edges in white with the node's world matrix.
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    // Saves the context's clip-box transform and flag, puts this box in force (flag 1,
    // transform the inverse world matrix), updates the children, then restores both.
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;

    // Made on the first gizmo draw.
    std::unique_ptr<BoundingBoxDrawer> m_boxDrawer;
};

} // namespace Orvane::Fwd
