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

void SendOutOfRange(Node* node, OutOfRangeEvent& event, double time, bool includeResetLatched)
{
    if (!InVisibleLayer(node))
        return;
    if (node->IsInRangeThisFrame() && !(includeResetLatched && node->IsResetLatched()))
        return;
    event.SetTime(time);
    node->OnEvent(&event);
}

// The first out-of-range event, walking every node. It answers, in node order, the only
// nodes the second event can concern: those out of range or latched for a reset when the
// walk passes them, whatever their layer. A node's range changes only in the update
// passes and processing only clears a latch, so every other node is in range and not
// latched at the second event too, and the second walk takes the few instead of all.
//
// The same walk latches each node's processed flags just before testing it. Only
// processing sets those flags and only the out-of-range walks read them, so latching
// after the update pass, node by node, leaves every flag and every event as a separate
// walk before the update would, with one walk over all nodes fewer.
std::vector<Node*> LatchAndSendFirstOutOfRange(const std::vector<Node*>& nodes, double time)
{
    OutOfRangeEvent event;
    event.m_live = false;
    std::vector<Node*> candidates;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node::PrefetchWalkAhead(nodes, i);
        Node* node = nodes[i];
        node->LatchResetFlag();
        if (node->IsInRangeThisFrame() && !node->IsResetLatched())
            continue;
        candidates.push_back(node);
        SendOutOfRange(node, event, time, false);
    }
    return candidates;
}

void SendLiveOutOfRange(const std::vector<Node*>& candidates, double time)
{
    OutOfRangeEvent event;
    event.m_live = true;
    for (Node* node : candidates)
        SendOutOfRange(node, event, time, true);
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

    UpdateContext update;
    update.m_time = update.m_globalTime = update.m_secondTime = update.m_secondGlobalTime = time;
    update.m_timeDelta = timeStep;
    scene.Update(update);

    const std::vector<Node*> candidates = LatchAndSendFirstOutOfRange(*nodes, time);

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

    SendLiveOutOfRange(candidates, time);
}

} // namespace Orvane::FXBase
