#pragma once
// A plain transform node that shows its unit box (corners at -1 and +1) as a gizmo; the base
// of the automatic bounding box, the probe grid and the particle bounding box. Its type id is
// that of the transform node.
#include "fwd/BoundingBoxDrawer.h"
#include "scenegraph/Node.h"

namespace Orvane::Fwd {

class BoundingBoxNode : public Scenegraph::Node {
public:
    BoundingBoxNode();
    // Releases the drawer, then the node base goes.
    ~BoundingBoxNode() override;

    // The box lines with the node's world matrix, white at 0.8 opacity.
    void DrawGizmo(Scenegraph::RenderContext& context) override;

    BoundingBoxDrawer& GetDrawer() { return m_drawer; }

protected:
    BoundingBoxDrawer m_drawer;
};

} // namespace Orvane::Fwd
