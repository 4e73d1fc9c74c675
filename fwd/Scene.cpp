#include "fwd/Scene.h"

#include "d3d11/GpuTimerProfiler.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

namespace {

// The time a time-source node publishes until one does: larger than any time.
constexpr double kNoTimeSource = 3.4028235e38;

void ReduceTimesToFloat(Scenegraph::RenderContext& context)
{
    context.m_time = static_cast<float>(context.m_time);
    context.m_secondTime = static_cast<float>(context.m_secondTime);
    context.m_deltaTime = static_cast<float>(context.m_deltaTime);
    context.m_globalTime = static_cast<float>(context.m_globalTime);
}

} // namespace

Scene::Scene() = default;

Scene::~Scene() = default;

void Scene::Reset()
{
    // Every registered node's records are dropped before any are created, so a node
    // reached from several registered nodes keeps a record for every path.
    const uint32_t count = m_registeredNodes.GetCount();
    for (uint32_t i = 0; i < count; ++i)
        if (Scenegraph::BaseNode* node = *m_registeredNodes.At(i))
            node->ResetInstances();
    for (uint32_t i = 0; i < count; ++i)
        if (Scenegraph::BaseNode* node = *m_registeredNodes.At(i))
            node->ResetTransforms(nullptr);
    for (uint32_t i = 0; i < count; ++i)
        if (Scenegraph::BaseNode* node = *m_registeredNodes.At(i))
            node->RecurseHook(nullptr);
}

void Scene::OnGraphRebuilt() { Reset(); }

void Scene::RenderView(RenderContext& context, RenderManager& renderManager, const ViewTimes& times,
                       bool includeInactive)
{
    context.m_renderManager = &renderManager;
    RunView(context, renderManager, times, includeInactive, &context, &renderManager);
}

void Scene::RenderView(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                       const ViewTimes& times, bool includeInactive)
{
    RunView(context, renderManager, times, includeInactive, nullptr, nullptr);
}

void Scene::RunView(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                    const ViewTimes& times, bool includeInactive, RenderContext* fwdContext, RenderManager* frame)
{
    renderManager.m_renderInactiveNodes = includeInactive ? 1 : 0;
    context.m_parentStack.Clear();
    context.m_nodePaths.Clear();
    context.m_instances.Clear();

    context.m_time = times.m_time;
    context.m_secondTime = times.m_secondTime;
    context.m_deltaTime = times.m_deltaTime;
    context.m_globalTime = times.m_globalTime;
    context.m_timeSourceTime = kNoTimeSource;

    m_root.PropagateTime(nullptr, &context, &renderManager);
    ReduceTimesToFloat(context);
    if (frame)
        frame->BeginFrame();

    for (uint32_t i = 0; i < m_animatedNodes.GetCount(); ++i)
        if (Scenegraph::BaseNode* node = *m_animatedNodes.At(i))
            node->UpdateAnimationTime(context);

    // Each registered node is evaluated at the sub-sample's times: the evaluation leaves
    // the node's local time in the context, so the times are put back after each.
    const double time = context.m_time;
    const double secondTime = context.m_secondTime;
    const double timeSourceTime = context.m_timeSourceTime;
    for (uint32_t i = 0; i < m_registeredNodes.GetCount(); ++i) {
        Scenegraph::BaseNode* node = *m_registeredNodes.At(i);
        if (!node)
            continue;
        context.m_parentStack.PushBack(&m_root);
        node->EvaluateTransform(nullptr, context);
        ReduceTimesToFloat(context);
        node->IsActive(context, renderManager);
        context.m_parentStack.PopBack();
        context.m_time = time;
        context.m_secondTime = secondTime;
        context.m_timeSourceTime = timeSourceTime;
    }

    SetupCamera(context, context.m_time);
    context.m_parentStack.Clear();
    m_root.BeginFrame(nullptr, &context, &renderManager);
    m_root.Update(nullptr, &context, &renderManager);
    if (!frame || !fwdContext)
        return;
    frame->PrepareDrawcalls(*fwdContext);
    D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
    if (timer)
        timer->Begin("SceneRenderScene", nullptr);
    frame->RunPreRenderJobs(*fwdContext);
    frame->ExecuteRenderPasses(*fwdContext);
    frame->RunPostRenderJobs(*fwdContext);
    if (timer)
        timer->End();
}

} // namespace Orvane::Fwd
