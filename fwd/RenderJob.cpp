#include "fwd/RenderJob.h"

#include "fwd/RenderContext.h"

#include <utility>

namespace Orvane::Fwd {

namespace {

int32_t OrderKey(const Scenegraph::RenderJob& job)
{
    // Wrapping 32-bit arithmetic: very large priorities wrap as they always have, without
    // signed overflow.
    const uint32_t key = static_cast<uint32_t>(job.m_insertionIndex) +
                         static_cast<uint32_t>(job.GetPriority()) * 100u;
    return static_cast<int32_t>(key);
}

// Quick sort over [low, high] with the middle element as pivot. Every index stays inside
// the range whatever the comparator answers, so a key that changes during the sort only
// spoils the order.
void QuickSort(RenderJob** jobs, int64_t low, int64_t high)
{
    while (low < high) {
        std::swap(jobs[(low + high) / 2], jobs[high]);
        RenderJob* pivot = jobs[high];
        int64_t store = low;
        for (int64_t i = low; i < high; ++i)
            if (CompareRenderJobOrder(jobs[i], pivot) < 0)
                std::swap(jobs[i], jobs[store++]);
        std::swap(jobs[store], jobs[high]);
        // Recurse into the smaller side, loop over the larger: the stack stays logarithmic.
        if (store - low < high - store) {
            QuickSort(jobs, low, store - 1);
            low = store + 1;
        } else {
            QuickSort(jobs, store + 1, high);
            high = store - 1;
        }
    }
}

} // namespace

RenderJob::RenderJob() = default;

RenderJob::~RenderJob() = default;

void RenderJob::Execute(RenderContext&, RenderManager&) {}

int CompareRenderJobOrder(const Scenegraph::RenderJob* a, const Scenegraph::RenderJob* b)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    const int32_t keyA = OrderKey(*a);
    const int32_t keyB = OrderKey(*b);
    if (keyA == keyB)
        return 0;
    return keyA > keyB ? 1 : -1;
}

void SortRenderJobs(RenderJobList& jobs)
{
    if (jobs.GetCount() > 1)
        QuickSort(jobs.GetBuffer(), 0, static_cast<int64_t>(jobs.GetCount()) - 1);
}

void QueueRenderJob(RenderJobList& jobs, const RenderContext& context, RenderJob* job)
{
    job->m_insertionIndex = static_cast<int32_t>(jobs.GetCount());
    RenderContext::CopyTransformState(job->m_snapshot, context);
    jobs.PushBack(job);
    job->AddUsage();
}

void RunRenderJobs(RenderJobList& jobs, RenderContext& context, RenderManager& renderManager)
{
    for (uint32_t i = 0; i < jobs.GetCount(); ++i) {
        RenderJob* job = *jobs.At(i);
        if (!job)
            continue;
        RenderContext::CopyTransformState(context, job->m_snapshot);
        job->Execute(context, renderManager);
    }
}

void ReleaseRenderJobs(RenderJobList& jobs)
{
    for (uint32_t i = 0; i < jobs.GetCount(); ++i)
        if (RenderJob* job = *jobs.At(i))
            job->ReleaseUsage();
    jobs.Clear();
}

} // namespace Orvane::Fwd
