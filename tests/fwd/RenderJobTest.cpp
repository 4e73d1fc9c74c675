// Render jobs: their order, their runs with the context's transform state, usage counting
// across frames, and the lighting list.
#include "LogCapture.h"

#include "fwd/LightingRenderJob.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace Orvane;

namespace {

// A job of a given priority that appends its name to a shared log when it runs and may do
// more through a hook.
class NamedJob : public Fwd::RenderJob {
public:
    NamedJob(std::vector<int>& log, int name, int32_t priority) : m_log(log), m_name(name), m_priority(priority) {}
    int32_t GetPriority() const override { return m_priority; }
    void Execute(Fwd::RenderContext& context, Fwd::RenderManager& manager) override
    {
        m_log.push_back(m_name);
        if (m_onRun)
            m_onRun(context, manager);
    }
    std::vector<int>& m_log;
    int m_name;
    int32_t m_priority;
    std::function<void(Fwd::RenderContext&, Fwd::RenderManager&)> m_onRun;
};

struct RenderJobTest : testing::Test {
    ~RenderJobTest() override
    {
        manager->Release();
        for (Fwd::RenderJob* job : jobs)
            job->Release();
    }
    NamedJob* Job(int name, int32_t priority = 100)
    {
        auto* job = new NamedJob(log, name, priority);
        jobs.push_back(job);
        return job;
    }

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    std::vector<int> log;
    std::vector<Fwd::RenderJob*> jobs;
};

} // namespace

TEST_F(RenderJobTest, ListsRunByPriorityThenQueueingOrder)
{
    manager->AddPreRenderJob(context, Job(1, 100));
    manager->AddPreRenderJob(context, Job(2, 50));
    manager->AddPreRenderJob(context, Job(3, 100));
    manager->AddPreRenderJob(context, nullptr); // ignored
    EXPECT_EQ(manager->m_preRenderJobs.GetCount(), 3u);
    manager->RunPreRenderJobs(context);
    EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));

    // The key is insertion index + priority x 100: a priority-1 job queued 150th (249)
    // runs after a priority-2 job queued first (200).
    manager->BeginFrame();
    log.clear();
    manager->AddPostRenderJob(context, Job(2, 2));
    for (int i = 0; i < 148; ++i)
        manager->AddPostRenderJob(context, Job(1000 + i, 1000));
    manager->AddPostRenderJob(context, Job(1, 1));
    manager->RunPostRenderJobs(context);
    ASSERT_EQ(log.size(), 150u);
    EXPECT_EQ(log[0], 2);
    EXPECT_EQ(log[1], 1);
}

TEST_F(RenderJobTest, SortAscendsForAnyPriorities)
{
    std::mt19937 random(47);
    std::uniform_int_distribution<int32_t> priority(-50, 50);
    Fwd::RenderJobList list;
    for (int i = 0; i < 500; ++i)
        Fwd::QueueRenderJob(list, context, Job(i, priority(random)));
    // Priorities far out of range wrap in 32 bits instead of overflowing.
    Fwd::QueueRenderJob(list, context, Job(-1, INT32_MAX));
    Fwd::SortRenderJobs(list);
    for (uint32_t i = 1; i < list.GetCount(); ++i)
        EXPECT_LE(Fwd::CompareRenderJobOrder(*list.At(i - 1), *list.At(i)), 0) << i;
    Fwd::ReleaseRenderJobs(list);
}

TEST_F(RenderJobTest, UsageCountsEntriesUntilTheNextFrame)
{
    NamedJob* twice = Job(1);
    manager->AddPostRenderJob(context, twice);
    manager->AddPostRenderJob(context, twice);
    manager->RunPostRenderJobs(context);
    EXPECT_EQ(log, (std::vector<int>{1, 1}));
    EXPECT_EQ(twice->m_usageRefCount, 2u);
    manager->BeginFrame();
    EXPECT_EQ(twice->m_usageRefCount, 0u);
    EXPECT_EQ(manager->m_postRenderJobs.GetCount(), 0u);

    // Lighting jobs are listed once, whatever the number of queueings.
    auto* lighting = new Fwd::LightingRenderJob();
    jobs.push_back(lighting);
    Fwd::RenderLayer layerObject;
    Fwd::RenderLayer* layer = &layerObject;
    lighting->AddRenderLayer(layer);
    manager->AddLightingJob(lighting);
    manager->AddLightingJob(lighting);
    manager->AddLightingJob(nullptr);
    EXPECT_EQ(manager->m_lightingJobs.GetCount(), 1u);
    EXPECT_EQ(lighting->m_usageRefCount, 1u);
    EXPECT_TRUE(lighting->LightsLayer(layer));
    manager->BeginFrame();
    EXPECT_EQ(lighting->m_usageRefCount, 0u);
    EXPECT_EQ(lighting->m_renderLayers.GetCount(), 0u);
    EXPECT_EQ(manager->m_lightingJobs.GetCount(), 0u);
}

TEST_F(RenderJobTest, JobAppendedDuringARunRunsLast)
{
    NamedJob* late = Job(9, 1);
    NamedJob* first = Job(1, 100);
    first->m_onRun = [&](Fwd::RenderContext& c, Fwd::RenderManager& m) { m.AddPreRenderJob(c, late); };
    manager->AddPreRenderJob(context, first);
    manager->AddPreRenderJob(context, Job(2, 200));
    manager->RunPreRenderJobs(context);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 9}));
}

TEST_F(RenderJobTest, EachJobRunsWithItsOwnSnapshot)
{
    context.m_world.SetTranslation(1.0f, 0.0f, 0.0f);
    context.m_time = 2.0;
    context.m_deltaTime = 0.5;
    NamedJob* changer = Job(1, 1);
    changer->m_onRun = [](Fwd::RenderContext& c, Fwd::RenderManager&) {
        c.m_world.SetTranslation(7.0f, 7.0f, 7.0f);
        c.m_time = 99.0;
        c.m_deltaTime = 99.0;
    };
    manager->AddPreRenderJob(context, changer);
    NamedJob* reader = Job(2, 2);
    double seenTime = 0.0;
    float seenX = 0.0f;
    reader->m_onRun = [&](Fwd::RenderContext& c, Fwd::RenderManager&) {
        seenTime = c.m_time;
        seenX = c.m_world.m[3][0];
    };
    context.m_time = 3.0; // queued at another time
    manager->AddPreRenderJob(context, reader);

    context.m_world.SetTranslation(5.0f, 0.0f, 0.0f);
    context.m_time = 4.0;
    manager->RunPreRenderJobs(context);
    EXPECT_EQ(seenTime, 3.0);
    EXPECT_EQ(seenX, 1.0f);
    EXPECT_EQ(context.m_time, 4.0);
    EXPECT_EQ(context.m_world.m[3][0], 5.0f);
    EXPECT_EQ(context.m_deltaTime, 0.5);
}

TEST_F(RenderJobTest, ReleasingAnIdleJobIsReported)
{
    NamedJob* job = Job(1);
    Orvane::Test::LogCapture capture;
    EXPECT_EQ(job->ReleaseUsage(), 0u);
    EXPECT_EQ(job->m_usageRefCount, 0u);
    const std::vector<Orvane::Test::LogRecord> records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "RenderJob");
    EXPECT_EQ(records[0].line, 32);
    EXPECT_EQ(records[0].expression, "m_usageRefCount > 0");
}
