// Render passes: sort keys, the order of execution, tiles of the main pass with the abort
// callback, the per-layer drawing through the layers' views, the pass jobs, and the
// replay of post-processing before the transparency pass.
#include "LogCapture.h"

#include "fwd/BasePostProcessNode.h"
#include "fwd/RenderAbort.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "scenegraph/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvane;

namespace {

// What the element steps saw.
struct Step {
    std::string m_what; // "build", "draw", "direct", "post"
    int32_t m_pass = 0;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::PixelRect m_viewport;
    Core::Matrix4 m_projection;
    Core::Matrix4 m_firstViewProjection; // projection of view 0 of the active multi-view set
};

class ElementRecorder : public Fwd::RenderManagerTestHook {
public:
    explicit ElementRecorder(std::vector<Step>& steps) : m_steps(steps) { Fwd::RenderManager::SetTestHook(this); }
    ~ElementRecorder() override { Fwd::RenderManager::SetTestHook(nullptr); }
    uint32_t OnBuildBufferedDrawcallList(Fwd::RenderContext& context, Fwd::RenderManager&, int32_t passId) override
    {
        Record("build", context, passId);
        return m_elements;
    }
    void OnRenderBufferedDrawcalls(Fwd::RenderContext& context, Fwd::RenderManager&, int32_t passId) override
    {
        Record("draw", context, passId);
    }
    uint32_t OnRenderDrawcallsForRenderPass(Fwd::RenderContext& context, Fwd::RenderManager&, int32_t passId) override
    {
        Record("direct", context, passId);
        return 0;
    }
    void Record(const char* what, const Fwd::RenderContext& context, int32_t passId)
    {
        m_steps.push_back({what, passId, context.m_currentRenderLayer, context.m_viewportRect, context.m_projection,
                           context.m_activeMultiViewSet.m_projections[0]});
    }
    std::vector<Step>& m_steps;
    uint32_t m_elements = 1;
};

// A camera of a given number of views that counts its hooks.
class ViewsCamera : public Scenegraph::CameraNode {
public:
    int32_t GetViewCount(Scenegraph::RenderContext&) override { return m_views; }
    void BeginView(Scenegraph::RenderContext&, uint32_t, bool) override { ++m_begins; }
    void EndView(Scenegraph::RenderContext&, uint32_t, bool) override { ++m_ends; }
    void EndViews(Scenegraph::RenderContext&, bool gBufferPass) override
    {
        ++m_endViews;
        m_lastGBufferFlag = gBufferPass;
    }
    int32_t m_views = 1;
    int m_begins = 0;
    int m_ends = 0;
    int m_endViews = 0;
    bool m_lastGBufferFlag = false;
};

class RecordingPostProcess : public Fwd::BasePostProcessNode {
public:
    explicit RecordingPostProcess(std::vector<Step>& steps) : m_steps(steps) {}
    void Process(Fwd::RenderContext& context, Fwd::RenderManager&) override
    {
        m_steps.push_back({"post", 0, context.m_currentRenderLayer, context.m_viewportRect, {}, {}});
    }
    std::vector<Step>& m_steps;
};

class LoggingJob : public Fwd::RenderJob {
public:
    LoggingJob(std::vector<Step>& steps, const char* name) : m_steps(steps), m_name(name) {}
    void Execute(Fwd::RenderContext&, Fwd::RenderManager&) override
    {
        m_steps.push_back({m_name, 0, nullptr, {}, {}, {}});
    }
    std::vector<Step>& m_steps;
    const char* m_name;
};

struct RenderPassTest : testing::Test {
    RenderPassTest()
    {
        context.m_cameraNode = &camera;
        context.m_renderManager = manager;
        context.m_outputRect = {0, 0, 64, 64};
        context.m_viewportRect = context.m_outputRect;
    }
    ~RenderPassTest() override
    {
        manager->Release();
        Fwd::SetRenderAbortCallback(nullptr);
    }
    // Steps of one kind, as pass ids.
    std::vector<int32_t> Passes(const char* what) const
    {
        std::vector<int32_t> out;
        for (const Step& step : steps)
            if (step.m_what == what)
                out.push_back(step.m_pass);
        return out;
    }
    std::vector<std::string> Whats() const
    {
        std::vector<std::string> out;
        for (const Step& step : steps)
            out.push_back(step.m_what);
        return out;
    }
    std::vector<int32_t> Execute(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids)
            manager->GetRenderPass(id);
        steps.clear();
        manager->ExecuteRenderPasses(context);
        return Passes("direct");
    }

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    ViewsCamera camera;
    std::vector<Step> steps;
    ElementRecorder recorder{steps};
};

} // namespace

TEST(RenderPassKeys, SortKeysAndTechniques)
{
    const std::pair<int32_t, int32_t> keys[] = {
        {-22, -25}, {-7, -10}, {3, 0}, {4, 1}, {7, 4}, {16, 1017}, {120, 1121}, {-19, 1}, {-18, 10}, {-9, 30},
        {-11, 60}, {-8, 99}, {-6, 101}, {-17, 102}, {0, 1000}, {-25, 1010}, {1, 1100}, {-2, 10000}, {-5, 100},
        {-4, 100}, {8, 100}, {15, 100},
    };
    for (const auto& [id, key] : keys)
        EXPECT_EQ(Fwd::RenderPass::GetSortOrder(id), key) << id;
    EXPECT_STREQ(Fwd::RenderPass::GetTechniqueName(-5), "DeferredGBufferPass");
    EXPECT_STREQ(Fwd::RenderPass::GetTechniqueName(1), "Alpha");
    EXPECT_STREQ(Fwd::RenderPass::GetTechniqueName(-6), "Shadow");
    EXPECT_STREQ(Fwd::RenderPass::GetTechniqueName(0), "ColorNormal");
    EXPECT_STREQ(Fwd::RenderPass::GetTechniqueName(5), "ColorNormal");
}

TEST_F(RenderPassTest, PassesRecordsStayPutAndAreFoundById)
{
    Fwd::RenderPass* first = manager->GetRenderPass(0);
    for (int32_t id = 1; id < 40; ++id)
        manager->GetRenderPass(id);
    EXPECT_EQ(manager->GetRenderPass(0), first);
    EXPECT_EQ(manager->FindRenderPass(0), first);
    EXPECT_EQ(manager->FindRenderPass(-77), nullptr);
    EXPECT_EQ(first->m_weight, 1.0f);
    EXPECT_EQ(first->m_perLayer, 0u);
    EXPECT_EQ(manager->GetRenderPassCount(), 40u);
}

TEST_F(RenderPassTest, PassesExecuteInKeyOrder)
{
    EXPECT_EQ(Execute({1, -5, 3, -19}), (std::vector<int32_t>{3, -19, -5, 1}));
    manager->BeginFrame();
    EXPECT_EQ(Execute({-5, -4}), (std::vector<int32_t>{-5, -4}));
    EXPECT_EQ(Execute({3}), (std::vector<int32_t>{3, -4, -5}));
    manager->BeginFrame();
    EXPECT_EQ(Execute({1, 0, 20, 120}), (std::vector<int32_t>{0, 20, 1, 120}));
}

TEST_F(RenderPassTest, WithoutACameraNothingRuns)
{
    Fwd::RenderPass* pass = manager->GetRenderPass(0);
    auto* pre = new LoggingJob(steps, "pre");
    auto* post = new LoggingJob(steps, "post-job");
    pass->AddPreJob(context, pre);
    pass->AddPostJob(context, post);
    context.m_cameraNode = nullptr;
    Orvane::Test::LogCapture capture;
    manager->ExecuteRenderPasses(context);
    EXPECT_TRUE(steps.empty());
    const std::vector<Orvane::Test::LogRecord> records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "RenderManager");
    EXPECT_EQ(records[0].expression, "renderContext->m_camera");
    EXPECT_EQ(records[0].text, "Error: no camera");
    manager->BeginFrame();
    pre->Release();
    post->Release();
}

TEST_F(RenderPassTest, PassJobsRunAroundThePassWithTheirSnapshots)
{
    Fwd::RenderPass* pass = manager->GetRenderPass(0);
    auto* pre = new LoggingJob(steps, "pre");
    auto* post = new LoggingJob(steps, "post-job");
    pass->AddPostJob(context, post);
    pass->AddPreJob(context, pre);
    context.m_time = 5.0;
    context.m_view.SetTranslation(0.0f, 0.0f, 3.0f);
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Whats(), (std::vector<std::string>{"pre", "direct", "post-job"}));
    EXPECT_EQ(context.m_time, 5.0);
    EXPECT_EQ(context.m_view.m[3][2], 3.0f);
    EXPECT_EQ(pre->m_usageRefCount, 1u);
    manager->BeginFrame();
    EXPECT_EQ(pre->m_usageRefCount, 0u);
    EXPECT_EQ(post->m_usageRefCount, 0u);
    pre->Release();
    post->Release();
}

TEST_F(RenderPassTest, MainPassRendersInTilesRowByRow)
{
    manager->GetRenderPass(-5);
    manager->GetRenderPass(1);
    context.m_viewportRect = {0, 0, 32, 32};
    manager->ExecuteRenderPasses(context);
    std::vector<std::pair<int32_t, int32_t>> origins;
    for (const Step& step : steps)
        if (step.m_pass == -5)
            origins.push_back({step.m_viewport.m_x0, step.m_viewport.m_y0});
    EXPECT_EQ(origins, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {32, 0}, {0, 32}, {32, 32}}));
    EXPECT_EQ(Passes("direct").back(), 1);
    EXPECT_EQ(context.m_viewportRect.m_x1, 64);
    EXPECT_EQ(context.m_viewportRect.m_y1, 64);

    // A full-size sub-viewport draws the pass once.
    steps.clear();
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Passes("direct"), (std::vector<int32_t>{-5, 1}));
}

TEST_F(RenderPassTest, AbortAnswerEndsThePassesAtOnce)
{
    manager->GetRenderPass(-5);
    manager->GetRenderPass(1);
    context.m_viewportRect = {0, 0, 32, 32};
    Fwd::SetRenderAbortCallback([] { return false; });
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Passes("direct"), (std::vector<int32_t>{-5}));
    EXPECT_EQ(context.m_viewportRect.m_x0, 0);
    EXPECT_EQ(context.m_viewportRect.m_x1, 64);
    EXPECT_EQ(context.m_viewportRect.m_y1, 64);

    // Continuing answers let every tile draw.
    Fwd::SetRenderAbortCallback([] { return true; });
    context.m_viewportRect = {0, 0, 32, 32};
    steps.clear();
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Passes("direct"), (std::vector<int32_t>{-5, -5, -5, -5, 1}));
}

TEST_F(RenderPassTest, SubViewportWithoutAreaDrawsOnceUntiled)
{
    manager->GetRenderPass(-5);
    const Fwd::PixelRect empty[] = {{0, 0, 0, 32}, {0, 0, 32, 0}, {10, 10, 5, 20}};
    for (const Fwd::PixelRect& rect : empty) {
        context.m_viewportRect = rect;
        steps.clear();
        manager->ExecuteRenderPasses(context);
        EXPECT_EQ(Passes("direct"), (std::vector<int32_t>{-5}));
    }
}

TEST_F(RenderPassTest, PassesAfterThe256thAreDroppedWithOneWarningPerFrame)
{
    for (int32_t id = 1000; id < 1300; ++id)
        manager->GetRenderPass(id);
    Orvane::Test::LogCapture capture;
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Passes("direct").size(), 256u);
    manager->ExecuteRenderPasses(context);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].level, 1);
    EXPECT_EQ(capture.Records()[0].file, "RenderManager");
    manager->BeginFrame();
    for (int32_t id = 1000; id < 1300; ++id)
        manager->GetRenderPass(id);
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(capture.Records().size(), 2u);
}

TEST_F(RenderPassTest, PerLayerPassDrawsEachViewOfEachLayer)
{
    camera.m_views = 6;
    Fwd::RenderLayer deferred;
    deferred.m_deferred = 1;
    deferred.m_compositeOrder = 5.0f;
    Fwd::RenderLayer forward;
    forward.m_compositeOrder = -1000.0f;
    manager->AddUsedRenderLayer(&deferred);
    manager->AddUsedRenderLayer(&forward);
    manager->GetRenderPass(-5)->m_perLayer = 1;
    manager->PrepareDrawcalls(context);
    manager->ExecuteRenderPasses(context);

    std::vector<int32_t> builds;
    std::vector<Fwd::RenderLayer*> layers;
    for (const Step& step : steps)
        if (step.m_what == "build") {
            builds.push_back(step.m_pass);
            layers.push_back(step.m_layer);
        }
    // The main layer (-1000) first, forward: pass -5 drawn as pass 0.
    ASSERT_EQ(builds.size(), 12u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(builds[i], 0);
        EXPECT_EQ(layers[i], &forward);
        EXPECT_EQ(builds[6 + i], -5);
        EXPECT_EQ(layers[6 + i], &deferred);
    }
    EXPECT_EQ(Passes("draw").size(), 12u);
    EXPECT_EQ(camera.m_begins, 12);
    EXPECT_EQ(camera.m_ends, 12);
    EXPECT_EQ(camera.m_endViews, 2);
    EXPECT_TRUE(camera.m_lastGBufferFlag);
    EXPECT_EQ(deferred.m_gBufferFilled, 1);

    // An empty buffered list draws nothing and leaves the deferred layer unlit.
    recorder.m_elements = 0;
    steps.clear();
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Passes("build").size(), 12u);
    EXPECT_TRUE(Passes("draw").empty());
    EXPECT_EQ(deferred.m_gBufferFilled, 0);
    manager->BeginFrame();
    EXPECT_EQ(deferred.m_usageRefCount, 0);
    EXPECT_EQ(forward.m_usageRefCount, 0);
}

TEST_F(RenderPassTest, ViewProjectionsAreCroppedToTheTileAndJittered)
{
    Core::Matrix4 projection;
    projection.m[0][0] = 2.0f;
    projection.m[1][1] = 3.0f;
    context.m_projection = projection;
    camera.SetJitter(2.0f, -2.0f);
    Fwd::RenderLayer layer;
    layer.m_deferred = 1;
    layer.m_multiViewSet.m_count = 6;
    layer.m_multiViewSet.m_projections[0].m[0][0] = 5.0f;
    manager->AddUsedRenderLayer(&layer);
    manager->GetRenderPass(-5)->m_perLayer = 1;
    manager->PrepareDrawcalls(context);
    context.m_viewportRect = {32, 0, 64, 32};
    Fwd::SetRenderAbortCallback([] { return false; }); // the first tile only
    manager->ExecuteRenderPasses(context);

    ASSERT_EQ(Passes("build").size(), 1u);
    const Step& step = steps[0];
    // Without a bound target the cell is the tile (32 x 32) over a grid of 4 x 2 views.
    Core::Matrix4 offset;
    offset.m[3][0] = 2.0f / 8.0f;
    offset.m[3][1] = -2.0f / 16.0f;
    const Fwd::PixelRect tile{0, 0, 32, 32};
    const Core::Matrix4 expected =
        Fwd::RenderContext::CropProjectionToRect(projection, context.m_outputRect, tile) * offset;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(step.m_projection.m[r][c], expected.m[r][c]) << r << c;
    const Core::Matrix4 firstView = layer.m_multiViewSet.m_projections[0] * offset;
    EXPECT_EQ(step.m_firstViewProjection, firstView);
    // Put back after the pass.
    EXPECT_EQ(context.m_projection, projection);
    EXPECT_EQ(context.m_activeMultiViewSet.m_count, 0);
    manager->BeginFrame();
}

TEST_F(RenderPassTest, SingleLayerPassesDrawPerViewOnlyForColourPasses)
{
    camera.m_views = 2;
    Fwd::RenderLayer layer;
    for (int32_t id : {0, 1, 3, 20})
        manager->GetRenderPass(id)->m_renderLayer = &layer;
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Passes("direct"), (std::vector<int32_t>{3, 0, 0, 20, 1, 1}));
    for (const Step& step : steps)
        EXPECT_EQ(step.m_layer, &layer);
    EXPECT_EQ(camera.m_begins, 5); // 0 and 1 twice, 20 once
    EXPECT_EQ(camera.m_endViews, 4);
    EXPECT_EQ(context.m_currentRenderLayer, nullptr);

    // A pass with a camera of its own draws through it; the context's comes back after.
    ViewsCamera own;
    own.m_views = 3;
    manager->BeginFrame();
    manager->GetRenderPass(0)->m_camera = &own;
    steps.clear();
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Passes("direct").size(), 3u);
    EXPECT_EQ(own.m_begins, 3);
    EXPECT_EQ(context.m_cameraNode, &camera);
}

TEST_F(RenderPassTest, SkippedAndInactiveLayersAreNotDrawn)
{
    Fwd::RenderLayer skipped, inactive, drawn;
    skipped.m_skip = 1;
    inactive.m_enabled = 0;
    for (Fwd::RenderLayer* layer : {&skipped, &inactive, &drawn})
        manager->AddUsedRenderLayer(layer);
    manager->GetRenderPass(0)->m_perLayer = 1;
    manager->PrepareDrawcalls(context);
    manager->ExecuteRenderPasses(context);
    ASSERT_EQ(Passes("build").size(), 1u);
    EXPECT_EQ(steps[0].m_layer, &drawn);
    manager->BeginFrame();
}

TEST_F(RenderPassTest, PhaseOnePostProcessingIsReplayedBeforeTheTransparencyPass)
{
    Fwd::RenderLayer main, other;
    main.m_compositeOrder = -1000.0f;
    manager->AddUsedRenderLayer(&main);
    manager->GetRenderPass(1)->m_perLayer = 1;
    RecordingPostProcess effect(steps);
    Fwd::PostProcessEntry* entry = manager->AddPostProcess(&effect, context);
    entry->m_layer = &main;
    entry->m_phase = 1;
    entry = manager->AddPostProcess(&effect, context);
    entry->m_layer = &other;
    entry->m_phase = 1;
    entry = manager->AddPostProcess(&effect, context);
    entry->m_layer = &main;
    entry->m_phase = 2;
    EXPECT_EQ(entry->m_index, 2u);
    manager->PrepareDrawcalls(context);
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Whats(), (std::vector<std::string>{"post", "build", "draw"}));
    EXPECT_EQ(steps[0].m_layer, &main);

    // Switched off for the frame, nothing is replayed.
    manager->m_postProcessingEnabled = 0;
    steps.clear();
    manager->ExecuteRenderPasses(context);
    EXPECT_EQ(Whats(), (std::vector<std::string>{"build", "draw"}));
    manager->BeginFrame();
}

TEST_F(RenderPassTest, BeginFrameResetsTheFrame)
{
    Fwd::RenderLayer layer;
    manager->AddUsedRenderLayer(&layer);
    auto* job = new LoggingJob(steps, "job");
    manager->AddPreRenderJob(context, job);
    manager->GetRenderPass(0)->AddPreJob(context, job);
    manager->m_wireframe = 1;
    manager->m_postProcessingEnabled = 0;
    manager->m_lightingEnabled = 0;
    manager->m_elementCounter = 7;
    manager->m_objectIdMask[1] = 0;
    RecordingPostProcess effect(steps);
    manager->AddPostProcess(&effect, context);
    EXPECT_EQ(job->m_usageRefCount, 2u);

    manager->BeginFrame();
    EXPECT_EQ(job->m_usageRefCount, 0u);
    EXPECT_EQ(layer.m_usageRefCount, 0);
    EXPECT_EQ(manager->m_materialParameters.GetCount(), 1u);
    EXPECT_EQ(manager->m_materialParameters.At(0)->m_luminosity, 1.0f);
    EXPECT_EQ(manager->m_preRenderJobs.GetCount(), 0u);
    EXPECT_EQ(manager->GetRenderPassCount(), 0u);
    EXPECT_EQ(manager->m_usedLayers.GetCount(), 0u);
    EXPECT_EQ(manager->m_postProcessEntries.GetCount(), 0u);
    EXPECT_EQ(manager->m_postProcessingEnabled, 1);
    EXPECT_EQ(manager->m_lightingEnabled, 1);
    EXPECT_EQ(manager->m_wireframe, 0);
    EXPECT_EQ(manager->m_elementCounter, 0u);
    EXPECT_EQ(manager->m_objectIdMask[1], ~0ull);
    job->Release();
}

TEST(RenderLayerUsage, ReleaseCountsDownAndStaysAtZero)
{
    Fwd::RenderLayer layer;
    layer.m_usageRefCount = 1;
    layer.ReleaseUsage();
    EXPECT_EQ(layer.m_usageRefCount, 0);
    Orvane::Test::LogCapture capture;
    layer.ReleaseUsage();
    EXPECT_EQ(layer.m_usageRefCount, 0);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].expression, "m_usageRefCount > 0");
}

TEST(PostProcessNodeKind, KindTestUsesItsPrime)
{
    std::vector<Step> steps;
    RecordingPostProcess effect(steps);
    EXPECT_EQ(effect.GetTypeId(), 431u);
    EXPECT_TRUE(effect.IsKindOf(Fwd::BasePostProcessNode::kTypeId));
    Scenegraph::CameraNode camera;
    EXPECT_FALSE(camera.IsKindOf(Fwd::BasePostProcessNode::kTypeId));
}
