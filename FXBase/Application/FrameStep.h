#pragma once
// One frame of playback of a scene, as the document runner steps its current scene:
//   1. every node latches its processed flags (in the walk of step 3, node by node: the
//      update reads and sets none of them, so the flags and events are the same);
//   2. Scene::Update (the time in all four time fields, the step, flags and frame index 0);
//   3. an out-of-range event at the time, straight to every node of a visible layer whose
//      in-range flag is false;
//   4. Scene::Process when processing is on;
//   then the caller's after-process hook, when one is given (the runner ends its device
//   frame there);
//   5. a second out-of-range event, live flag set, to every node of a visible layer that
//      was processed in the previous frame but not in this one, or is out of range.

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class Node;
class Scene;

struct FrameStepOptions {
    // Whether the scene is processed (the runner's processing switch).
    bool m_process = true;
    // The process context's playing flag: the runner's clock is running.
    bool m_playing = true;
    // The process context's flag taken from the application's settings.
    int32_t m_flag = 0;
    // Called with the user value after the process pass and before the second
    // out-of-range event; null calls nothing.
    void (*m_afterProcess)(void* user) = nullptr;
    void* m_afterProcessUser = nullptr;
};

// Steps the scene at the time (ticks) with the step (seconds). The nodes are the
// runner's list of the scene's nodes (Scene::CollectAllNodes); null collects them now.
void StepSceneFrame(Scene& scene, double time, double timeStep, const FrameStepOptions& options = {},
                    const std::vector<Node*>* nodes = nullptr);

} // namespace Orvane::FXBase
