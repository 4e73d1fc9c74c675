#pragma once
// The renderer's scene: the engine scene plus the driver of a view's frame. RenderView
// runs the engine's per-frame order for one temporal sub-sample: time propagation, the
// render manager's frame start, animation time, the registered nodes' transforms and
// activity, the camera, then BeginFrame and Update over the hierarchy, and finally the
// render manager's jobs and passes.
//
// The editor gizmo renderer and picking come with the editor renderer; until then the
// engine scene's answers hold (no renderer, nothing picked).

#include "scenegraph/Scene.h"

namespace Orvane::Scenegraph {
class BaseRenderManager;
class RenderContext;
} // namespace Orvane::Scenegraph

namespace Orvane::Fwd {

class RenderContext;
class RenderManager;

// The times of one temporal sub-sample, in seconds of document time.
struct ViewTimes {
    double m_time = 0.0;
    double m_secondTime = 0.0;
    double m_deltaTime = 0.0;
    double m_globalTime = 0.0;
};

class Scene : public Scenegraph::Scene {
public:
    Scene();
    ~Scene() override;

    // Drops every instance record of the registered nodes and creates them anew, one per
    // path, then runs each registered node's hook.
    void Reset() override;
    // After a rebuild of the layer graph the instance records follow the new graph.
    void OnGraphRebuilt() override;

    // One view's frame for one sub-sample. `includeInactive` sets the render manager's
    // inactive-nodes flag. The instance table and parent stack of the context are emptied
    // first; its other state (jitter, previous projection) is the caller's. The manager's
    // frame begins after the time propagation; after the traversal the manager prepares
    // the frame and runs the pre-render jobs, the passes and the post-render jobs.
    void RenderView(RenderContext& context, RenderManager& renderManager, const ViewTimes& times,
                    bool includeInactive);
    // The traversal alone, for callers that evaluate a hierarchy without rendering it.
    void RenderView(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                    const ViewTimes& times, bool includeInactive);

private:
    // The traversal; the frame steps of `frame` around it when given.
    void RunView(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                 const ViewTimes& times, bool includeInactive, RenderContext* fwdContext, RenderManager* frame);
};

} // namespace Orvane::Fwd
