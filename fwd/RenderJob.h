#pragma once
// The renderer's render job: a scene-graph render job that the render manager runs with the
// render context and itself. About every node family derives its jobs from it.
//
// Queued jobs of one list run in ascending order of priority x 100 + insertion index
// (CompareRenderJobOrder); with fewer than 101 jobs in a list that is ascending priority,
// and queueing order among equal priorities.

#include "Core/System/DynamicArray.h"
#include "scenegraph/RenderJob.h"

#include <cstdint>

namespace Orvane::Fwd {

class RenderContext;
class RenderManager;

class RenderJob : public Scenegraph::RenderJob {
public:
    RenderJob();
    ~RenderJob() override;

    // The work; nothing here.
    virtual void Execute(RenderContext& context, RenderManager& renderManager);
};

using RenderJobList = Core::DynamicArray<RenderJob*>;

// 0 for equal keys, 1 when a's key is greater, -1 otherwise. The key (insertion index +
// priority x 100, in wrapping signed 32-bit arithmetic) is read anew on every comparison.
// Null entries sort first.
int CompareRenderJobOrder(const Scenegraph::RenderJob* a, const Scenegraph::RenderJob* b);

// Sorts a job list ascending with a quick sort (not stable: equal keys keep no order).
void SortRenderJobs(RenderJobList& jobs);

// The four steps of queueing on a list: insertion index = the list's length, the context's
// transform state into the job's snapshot, append, one usage more.
void QueueRenderJob(RenderJobList& jobs, const RenderContext& context, RenderJob* job);

// Runs a sorted list: entries up to the list's current length (re-read every step, so jobs
// appended while it runs run too, last), null entries skipped, each with its snapshot put
// into the context's transform state first.
void RunRenderJobs(RenderJobList& jobs, RenderContext& context, RenderManager& renderManager);

// One usage released per entry, then the list emptied (storage kept).
void ReleaseRenderJobs(RenderJobList& jobs);

} // namespace Orvane::Fwd
