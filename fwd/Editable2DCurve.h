#pragma once
// The renderer's editable 2D curve: the scene-graph contour with its editor drawing. The
// gizmo shows each control point as a small cross and its tangent as a line, in the
// curve's own -1 .. 1 space corrected for the target's aspect.

#include "scenegraph/Editable2DCurve.h"

#include <cstdint>
#include <vector>

namespace Orvane::Scenegraph {
class EditorObjectRenderer;
class RenderContext;
} // namespace Orvane::Scenegraph

namespace Orvane::Fwd {

class Editable2DCurve : public Scenegraph::Editable2DCurve {
public:
    // The gizmo's lines for a target of width x height: 3 positions and 4 colour values per
    // line end.
    void BuildGizmoLines(uint32_t width, uint32_t height, std::vector<float>& positions,
                         std::vector<float>& colours) const;
    // Draws the lines through the draw context (nothing without one).
    void DrawGizmo(Scenegraph::RenderContext& context, uint32_t width, uint32_t height);

    // The editor's line drawer; not owned.
    Scenegraph::EditorObjectRenderer* m_drawContext = nullptr;
};

} // namespace Orvane::Fwd
