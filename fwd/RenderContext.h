#pragma once
// The renderer's per-layer render context: the scene-graph context plus what the view
// loop and the viewport tools keep with it, such as the viewport position that picking
// looks at.

#include "Core/Math/Vector.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

class RenderContext : public Scenegraph::RenderContext {
public:
    // Viewport position of the pending pick, in pixels.
    Core::Vector2 m_pickPosition{0.0f, 0.0f};
};

} // namespace Orvane::Fwd
