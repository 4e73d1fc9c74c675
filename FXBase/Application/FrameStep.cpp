#include "FXBase/Application/FrameStep.h"

#include "FXBase/Application/Event.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/UpdateContext.h"

namespace Orvane::FXBase {

namespace {

bool InVisibleLayer(const Node* node)
{
    const Layer* layer = node->GetLayer();
    return layer && layer->IsVisible();
}

void SendOutOfRange(const std::vector<Node*>& nodes, double time, bool live, bool includeResetLatched)
{
    OutOfRangeEvent event;
    event.m_live = live;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node::PrefetchWalkAhead(nodes, i);
        Node* node = nodes[i];
        if (!InVisibleLayer(node))
            continue;
        if (node->IsInRangeThisFrame() && !(includeResetLatched && node->IsResetLatched()))
            continue;
        event.SetTime(time);
        node->OnEvent(&event);
    }
}

} // namespace

void StepSceneFrame(Scene& scene, double time, double timeStep, const FrameStepOptions& options,
                    const std::vector<Node*>* nodes)
{
    std::vector<Node*> collected;
    if (!nodes) {
        scene.CollectAllNodes(collected);
        nodes = &collected;
    }

    for (size_t i = 0; i < nodes->size(); ++i) {
        Node::PrefetchWalkAhead(*nodes, i);
        (*nodes)[i]->LatchResetFlag();
    }

    UpdateContext update;
    update.m_time = update.m_globalTime = update.m_secondTime = update.m_secondGlobalTime = time;
    update.m_timeDelta = timeStep;
    scene.Update(update);

    SendOutOfRange(*nodes, time, false, false);

    if (options.m_process) {
        ProcessContext process;
        process.m_time = process.m_globalTime = process.m_secondTime = process.m_secondGlobalTime = time;
        process.m_timeDelta = timeStep;
        process.m_playing = options.m_playing ? 1 : 0;
        process.m_flag = options.m_flag;
        scene.Process(process);
    }
    if (options.m_afterProcess)
        options.m_afterProcess(options.m_afterProcessUser);

    SendOutOfRange(*nodes, time, true, true);
}

} // namespace Orvane::FXBase
