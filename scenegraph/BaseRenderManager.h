#pragma once
// The render manager handed down the per-frame traversal. The renderer's manager derives
// from it and schedules render jobs, passes and draw calls; this base carries what the
// traversal reads and the two steps of a view's frame, with no passes of its own.

#include <cstdint>

namespace Orvane::Scenegraph {

class RenderContext;

class BaseRenderManager {
public:
    BaseRenderManager();
    virtual ~BaseRenderManager();

    BaseRenderManager(const BaseRenderManager&) = delete;
    BaseRenderManager& operator=(const BaseRenderManager&) = delete;

    // Starts the frame of a view (or temporal sub-sample), before the nodes are updated.
    virtual void StartFrame();
    // Runs the frame's render passes after the traversal; the base has none.
    virtual void ExecutePasses(RenderContext& context);

    // When set, Traverse and Update also process nodes that are not active at the
    // context's global time.
    uint8_t m_renderInactiveNodes = 0;
};

} // namespace Orvane::Scenegraph
