// The render context's transform snapshot: jobs run with the transform part of the moment
// they were queued, and every job list hands the context back with its transform part and
// time exactly as they were, whatever the jobs changed.
#include "fwd/RenderContext.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "scenegraph/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace TransformSnapshotTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;

Core::Matrix4 Translated(float x)
{
    Core::Matrix4 m;
    m.SetTranslation(x, 2.0f * x, -x);
    return m;
}

// Every field of the transform part, distinct per base value.
void Fill(Scenegraph::TransformContext& c, float base)
{
    c.m_world = Translated(base);
    c.m_local = Translated(base + 0.1f);
    c.m_parentWorld = Translated(base + 0.2f);
    c.m_previousWorld = Translated(base + 0.3f);
    c.m_extraMatrix = Translated(base + 0.4f);
    c.m_time = base + 0.5;
    c.m_traversalState = static_cast<uint32_t>(base) + 7u;
    c.m_secondTime = base + 0.6;
    c.m_deltaTime = base + 0.7;
    c.m_globalTime = base + 0.8;
    c.m_timeSourceTime = base + 0.9;
}

void ExpectSameTransformPart(const Scenegraph::TransformContext& actual, const Scenegraph::TransformContext& expected)
{
    EXPECT_EQ(actual.m_world, expected.m_world);
    EXPECT_EQ(actual.m_local, expected.m_local);
    EXPECT_EQ(actual.m_parentWorld, expected.m_parentWorld);
    EXPECT_EQ(actual.m_previousWorld, expected.m_previousWorld);
    EXPECT_EQ(actual.m_extraMatrix, expected.m_extraMatrix);
    EXPECT_EQ(actual.m_time, expected.m_time);
    EXPECT_EQ(actual.m_traversalState, expected.m_traversalState);
    EXPECT_EQ(actual.m_secondTime, expected.m_secondTime);
    EXPECT_EQ(actual.m_deltaTime, expected.m_deltaTime);
    EXPECT_EQ(actual.m_globalTime, expected.m_globalTime);
    EXPECT_EQ(actual.m_timeSourceTime, expected.m_timeSourceTime);
}

// A job that keeps the transform part it ran with, then overwrites every field of it.
class SnapshotJob : public Fwd::RenderJob {
public:
    explicit SnapshotJob(int32_t priority) : m_priority(priority) {}
    int32_t GetPriority() const override { return m_priority; }
    void Execute(Fwd::RenderContext& context, Fwd::RenderManager&) override
    {
        Fwd::RenderContext::CopyTransformState(m_seen, context);
        ++m_runs;
        Fill(context, 99.0f);
    }
    int32_t m_priority;
    Scenegraph::TransformContext m_seen;
    int m_runs = 0;
};

class OneViewCamera : public Scenegraph::CameraNode {
public:
    int32_t GetViewCount(Scenegraph::RenderContext&) override { return 1; }
};

// How a list is filled and run.
struct JobList {
    const char* m_name;
    std::function<void(Fwd::RenderManager&, Fwd::RenderContext&, Fwd::RenderJob*)> m_queue;
    std::function<void(Fwd::RenderManager&, Fwd::RenderContext&)> m_run;
};

TEST(TransformSnapshotTest, JobsRunWithTheirQueuedTransformAndTheListRestoresTheContext)
{
    const std::vector<JobList> lists = {
        {"pre-render", [](auto& m, auto& c, auto* j) { m.AddPreRenderJob(c, j); },
         [](auto& m, auto& c) { m.RunPreRenderJobs(c); }},
        {"post-render", [](auto& m, auto& c, auto* j) { m.AddPostRenderJob(c, j); },
         [](auto& m, auto& c) { m.RunPostRenderJobs(c); }},
        {"pass pre-jobs", [](auto& m, auto& c, auto* j) { m.GetRenderPass(0)->AddPreJob(c, j); },
         [](auto& m, auto& c) { m.ExecutePass(*m.GetRenderPass(0), c); }},
        {"pass post-jobs", [](auto& m, auto& c, auto* j) { m.GetRenderPass(0)->AddPostJob(c, j); },
         [](auto& m, auto& c) { m.ExecutePass(*m.GetRenderPass(0), c); }},
    };
    for (const JobList& list : lists) {
        SCOPED_TRACE(list.m_name);
        auto* manager = new Fwd::RenderManager();
        Fwd::RenderContext context;
        OneViewCamera camera;
        context.m_cameraNode = &camera;
        context.m_renderManager = manager;
        context.m_outputRect = {0, 0, 16, 16};
        context.m_viewportRect = context.m_outputRect;

        // Queued while two different nodes were current; the later one runs first.
        auto* first = new SnapshotJob(200);
        auto* second = new SnapshotJob(100);
        Fill(context, 1.0f);
        list.m_queue(*manager, context, first);
        Fill(context, 2.0f);
        list.m_queue(*manager, context, second);
        Fill(context, 3.0f);
        Scenegraph::TransformContext before;
        Fwd::RenderContext::CopyTransformState(before, context);

        list.m_run(*manager, context);

        EXPECT_EQ(first->m_runs, 1);
        EXPECT_EQ(second->m_runs, 1);
        Scenegraph::TransformContext expected;
        Fill(expected, 1.0f);
        ExpectSameTransformPart(first->m_seen, expected);
        Fill(expected, 2.0f);
        ExpectSameTransformPart(second->m_seen, expected);
        ExpectSameTransformPart(context, before);

        manager->BeginFrame();
        first->Release();
        second->Release();
        manager->Release();
    }
}

TEST(TransformSnapshotTest, CopyingRecomputesNothing)
{
    Fwd::RenderContext context;
    Fill(context, 1.0f);
    context.m_view = Translated(4.0f);
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    const Core::Matrix4 worldView = context.m_worldView;
    const Core::Matrix4 view = context.m_view;

    // Onto itself: nothing changes.
    Fwd::RenderContext::CopyTransformState(context, context);
    Scenegraph::TransformContext expected;
    Fill(expected, 1.0f);
    ExpectSameTransformPart(context, expected);

    // Another world: the derived matrices wait for UpdateWorldMatrices; the camera is not
    // part of the snapshot.
    Scenegraph::TransformContext other;
    Fill(other, 5.0f);
    other.m_world = Translated(5.0f);
    Fwd::RenderContext::CopyTransformState(context, other);
    EXPECT_EQ(context.m_world, Translated(5.0f));
    EXPECT_EQ(context.m_worldView, worldView);
    EXPECT_EQ(context.m_view, view);
    context.UpdateWorldMatrices();
    EXPECT_EQ(context.m_worldView, context.m_world * context.m_view);
}

} // namespace TransformSnapshotTests
