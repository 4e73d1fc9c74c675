#pragma once
// A unit of GPU work that a node wants done at a fixed point of the frame rather than when
// it is visited. The node that creates a job owns it through the reference count; the
// render manager's queues only count how often the job is queued (its usage), and release
// one usage per entry when the next frame starts. When queued, the job keeps a copy of the
// render context's transform state, which is put back just before it runs.

#include "Core/System/RefCounter.h"
#include "scenegraph/TransformContext.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class RenderJob : public Core::RefCounter {
public:
    static constexpr int32_t kDefaultPriority = 100;

    RenderJob();
    ~RenderJob() override;

    // One queue entry more.
    virtual void AddUsage();
    // One queue entry fewer; answers the count after the operation. A job that is not in
    // use reports the misuse and stays at 0.
    virtual uint32_t ReleaseUsage();
    // Jobs of a list run in ascending order of priority x 100 + insertion index.
    virtual int32_t GetPriority() const;

    // The context's transform state when the job was queued.
    TransformContext m_snapshot;
    // Queue entries that still refer to the job; 0 when it is not queued.
    uint32_t m_usageRefCount = 0;
    // The length of the list the job was last appended to, just before the append.
    int32_t m_insertionIndex = 0;
};

} // namespace Orvane::Scenegraph
