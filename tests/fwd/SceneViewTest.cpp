#include "fwd/Scene.h"

#include "Core/Math/HashRandom.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/RenderAbort.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwd/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// The file's helpers and aliases stay in a namespace of their own, apart from the other
// sources compiled with it.
namespace SceneViewTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

// A transform node that records the times and deltas it was submitted at.
class TimeRecordingNode : public Scenegraph::Node {
public:
    TimeRecordingNode() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager&) override
    {
        m_times.push_back(context.m_time);
        m_deltas.push_back(context.m_deltaTime);
        auto& fwdContext = static_cast<Fwd::RenderContext&>(context);
        m_refinementCounters.push_back(fwdContext.m_refinementCounter);
    }
    std::vector<double> m_times;
    std::vector<double> m_deltas;
    std::vector<int32_t> m_refinementCounters;
};

// Sets the progressive ray tracer's counter while the passes run.
class RefinementJob : public Fwd::RenderJob {
public:
    void Execute(Fwd::RenderContext& context, Fwd::RenderManager&) override { context.m_refinementCounter = m_value; }
    int32_t m_value = 0;
};

class RefiningNode : public Scenegraph::Node {
public:
    RefiningNode() { SetEndTime(1000.0); }
    ~RefiningNode() override { m_job->Release(); }
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& manager) override
    {
        static_cast<Fwd::RenderManager&>(manager).AddPostRenderJob(static_cast<Fwd::RenderContext&>(context), m_job);
    }
    RefinementJob* m_job = new RefinementJob();
};

// A scene with a camera under its root, registered the way the layer graph does it.
struct ViewFixture : testing::Test {
    ViewFixture()
    {
        scene.GetRoot()->SetEndTime(1000.0);
        camera.SetEndTime(1000.0);
        scene.GetRoot()->AddChild(&camera);
        scene.GetRoot()->AddChild(&recorder);
        scene.AddRegisteredNode(scene.GetRoot());
        scene.PrepareNodes();
        context.m_outputRect = Fwd::PixelRect{0, 0, 64, 64};
    }
    void Render(double time, double delta = 0.04)
    {
        context.m_time = time;
        context.m_secondTime = time - delta;
        context.m_deltaTime = delta;
        scene.RenderView(context, false);
    }
    Fwd::RenderManager& Manager() { return *scene.GetRenderManager(); }

    Fwd::Scene scene;
    Scenegraph::CameraNode camera;
    TimeRecordingNode recorder;
    Fwd::RenderContext context;
};

bool HoldsJob(const Fwd::RenderJobList& jobs, const Fwd::RenderJob* job)
{
    for (uint32_t i = 0; i < jobs.GetCount(); ++i)
        if (*jobs.At(i) == job)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// construction and shared objects
// ---------------------------------------------------------------------------------------

TEST(SceneObjects, ScenesShareOneRenderManagerWhileAnyLives)
{
    EXPECT_EQ(Fwd::Scene::GetSharedRenderManager(), nullptr);
    {
        auto first = std::make_unique<Fwd::Scene>();
        Fwd::RenderManager* manager = first->GetRenderManager();
        ASSERT_NE(manager, nullptr);
        Fwd::Scene second;
        EXPECT_EQ(second.GetRenderManager(), manager);
        EXPECT_EQ(manager->GetRefCount(), 2u);
        first.reset();
        EXPECT_EQ(Fwd::Scene::GetSharedRenderManager(), manager);
        EXPECT_EQ(manager->GetRefCount(), 1u);

        EXPECT_STREQ(second.m_backdropEmissiveness.m_name, "Backdrop Emissiveness");
        EXPECT_STREQ(second.m_backdropGlow.m_name, "Backdrop Glow");
        EXPECT_STREQ(second.m_layerAlpha.m_name, "Layer Alpha");
        EXPECT_EQ(second.m_layerAlpha.GetDefaultValue(), 1.0f);
        EXPECT_EQ(second.m_backgroundColour[3], 1.0f);
        EXPECT_NE(second.GetImagePlane(), nullptr);
        EXPECT_NE(second.GetEditorObjectRenderer(), nullptr);
        EXPECT_EQ(second.GetEditorRenderer(), second.GetEditorObjectRenderer());
        EXPECT_EQ(second.GetBrickmapGenerateJob()->GetPriority(), 6000000);
        EXPECT_FLOAT_EQ(second.GetLensModel().m_eyeSeparation, 0.064f);
        EXPECT_FLOAT_EQ(second.GetLensModel().m_fieldOfViewDegrees, 45.0f);
        EXPECT_EQ(second.GetRoot()->GetName(), std::string("Scene Root"));
    }
    EXPECT_EQ(Fwd::Scene::GetSharedRenderManager(), nullptr);
}

TEST(SceneObjects, ASceneGoneBeforeItsFrameWasReleasedLeavesNothingInTheSharedManager)
{
    Fwd::Scene survivor;
    Fwd::RenderManager& manager = *survivor.GetRenderManager();
    {
        Fwd::Scene gone;
        gone.GetRoot()->SetEndTime(1000.0);
        gone.m_raytracing = 1;
        Fwd::RenderContext context;
        context.m_outputRect = Fwd::PixelRect{0, 0, 8, 8};
        Orvane::Test::LogCapture capture; // no camera: the passes report it
        gone.RenderView(context, false);
        ASSERT_EQ(manager.m_usedLayers.GetCount(), 1u);
        ASSERT_EQ(manager.m_preRenderJobs.GetCount(), 1u);
    }
    EXPECT_EQ(manager.m_usedLayers.GetCount(), 0u);
    EXPECT_EQ(manager.m_preRenderJobs.GetCount(), 0u);
    Fwd::RenderContext context;
    survivor.ReleaseFrame(context);
}

// ---------------------------------------------------------------------------------------
// the view's early steps
// ---------------------------------------------------------------------------------------

TEST_F(ViewFixture, CompositeBlendModeNineRendersNothing)
{
    scene.m_compositeBlendMode = 9;
    context.m_outputRect = Fwd::PixelRect{};
    Render(1.0);
    EXPECT_EQ(context.m_outputRect.m_x1, 0);
    EXPECT_EQ(context.m_renderManager, nullptr);
    EXPECT_EQ(Manager().GetRenderPassCount(), 0u);
    EXPECT_TRUE(recorder.m_times.empty());
    EXPECT_EQ(context.m_time, 1.0);
}

// ---------------------------------------------------------------------------------------
// pass set-up
// ---------------------------------------------------------------------------------------

TEST_F(ViewFixture, PassSetUpFollowsTheRenderSettings)
{
    struct Pass {
        int32_t id;
        uint32_t clearFlags;
        float weight;
    };
    struct Case {
        const char* name;
        bool deferred, zPrePass, picking, oit, clear;
        std::vector<Pass> passes;
        std::vector<int32_t> absent;
    };
    const Case cases[] = {
        {"deferred with Z pre-pass", true, true, false, false, false, {{-19, 6, 1.0f}, {-5, 1, 1.0f}, {1, 0, 1.0f}}, {0, -18}},
        {"deferred", true, false, false, false, false, {{-5, 7, 1.0f}, {1, 0, 1.0f}}, {-19, 0}},
        {"forward with Z pre-pass", false, true, false, false, true, {{0, 1, 0.0f}, {-18, 0, 1.0f}, {1, 0, 1.0f}}, {-5}},
        {"forward", false, false, false, false, false, {{0, 0, 1.0f}, {1, 0, 1.0f}}, {-18, -25}},
        {"picking", false, false, true, false, false, {{0, 0, 1.0f}, {-25, 0, 1.0f}}, {-23}},
        {"transparency", true, false, false, true, false, {{-5, 7, 1.0f}, {-23, 0, 1.0f}}, {-25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.m_deferredRendering = c.deferred;
        scene.m_zPrePass = c.zPrePass;
        scene.m_picking = c.picking;
        scene.m_orderIndependentTransparency = c.oit;
        scene.m_clearColour = c.clear;
        Render(1.0);
        Fwd::RenderManager& manager = Manager();
        for (const Pass& expected : c.passes) {
            SCOPED_TRACE(expected.id);
            Fwd::RenderPass* pass = manager.FindRenderPass(expected.id);
            ASSERT_NE(pass, nullptr);
            EXPECT_EQ(pass->m_clearFlags, expected.clearFlags);
            EXPECT_EQ(pass->m_weight, expected.weight);
            EXPECT_EQ(pass->m_perLayer, 1u);
        }
        for (int32_t id : c.absent)
            EXPECT_EQ(manager.FindRenderPass(id), nullptr) << id;
        EXPECT_EQ(manager.m_orderIndependentTransparency, c.oit ? 1 : 0);
        EXPECT_EQ(manager.m_picking, c.picking ? 1 : 0);
        // The main layer enters the used layers once per frame.
        ASSERT_EQ(manager.m_usedLayers.GetCount(), 1u);
        Fwd::RenderLayer& layer = scene.GetMainRenderLayer();
        EXPECT_EQ(*manager.m_usedLayers.At(0), &layer);
        EXPECT_EQ(layer.m_usageRefCount, 1);
        EXPECT_EQ(layer.m_compositeOrder, -1000.0f);
        EXPECT_EQ(layer.m_deferred, c.deferred ? 1 : 0);
        scene.ReleaseFrame(context);
        EXPECT_EQ(manager.GetRenderPassCount(), 0u);
        EXPECT_EQ(layer.m_usageRefCount, 0);
    }
}

namespace {

// Stands in for the frame's elements: records which pass reached which layer.
class PassRecorder : public Fwd::RenderManagerTestHook {
public:
    PassRecorder() { Fwd::RenderManager::SetTestHook(this); }
    ~PassRecorder() override { Fwd::RenderManager::SetTestHook(nullptr); }
    uint32_t OnBuildBufferedDrawcallList(Fwd::RenderContext& context, Fwd::RenderManager&, int32_t passId) override
    {
        m_passes.push_back({passId, context.m_currentRenderLayer});
        return 0;
    }
    void OnRenderBufferedDrawcalls(Fwd::RenderContext&, Fwd::RenderManager&, int32_t) override {}
    uint32_t OnRenderDrawcallsForRenderPass(Fwd::RenderContext&, Fwd::RenderManager&, int32_t) override { return 0; }
    std::vector<std::pair<int32_t, Fwd::RenderLayer*>> m_passes;
};

} // namespace

TEST_F(ViewFixture, DeferredFrameRunsItsPassesOverTheMainLayer)
{
    scene.m_deferredRendering = 1;
    scene.m_zPrePass = 1;
    scene.m_picking = 1;
    PassRecorder recorder;
    Render(1.0);
    Fwd::RenderLayer* layer = &scene.GetMainRenderLayer();
    // Depth pre-pass, G-buffer, picking, transparency, each once over the main layer.
    const std::vector<std::pair<int32_t, Fwd::RenderLayer*>> expected = {{-19, layer}, {-5, layer}, {-25, layer}, {1, layer}};
    std::vector<std::pair<int32_t, Fwd::RenderLayer*>> sorted = recorder.m_passes;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<int32_t, Fwd::RenderLayer*>> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sorted, sortedExpected);
    ASSERT_FALSE(recorder.m_passes.empty());
    EXPECT_EQ(recorder.m_passes.front().first, -19);
    EXPECT_EQ(recorder.m_passes.back().first, 1);
    scene.ReleaseFrame(context);
}

TEST_F(ViewFixture, FrameSettingsReachTheManagerTheContextAndTheLayer)
{
    scene.m_backdropGlow.SetDefaultValue(0.25f);
    scene.m_backdropEmissiveness.SetDefaultValue(0.5f);
    scene.m_layerAlpha.SetDefaultValue(0.75f);
    scene.m_highDynamicRange = 1;
    scene.m_vrOptimisations = 1;
    scene.m_viewportShadingMode = 6;
    scene.m_compositeBlendMode = 3;
    scene.m_backgroundColour[0] = 0.5f;
    camera.m_view.SetTranslation(1.0f, 2.0f, 3.0f);
    Render(1.0);
    Fwd::RenderManager& manager = Manager();
    const Fwd::MaterialParameters& material = *manager.m_materialParameters.At(0);
    EXPECT_EQ(material.m_glowiness, 0.25f);
    EXPECT_EQ(material.m_luminosity, 1.5f);
    EXPECT_EQ(manager.m_hdr, 1);
    EXPECT_EQ(manager.m_instanceCulling, 0);
    EXPECT_EQ(context.m_vrResolutionScale, 0.5f);
    EXPECT_EQ(context.m_backdropGlow, 0.25f);
    EXPECT_EQ(context.m_backgroundColour[0], 0.5f);
    EXPECT_EQ(context.m_cameraNode, &camera);
    Fwd::RenderLayer& layer = scene.GetMainRenderLayer();
    EXPECT_EQ(layer.m_alpha, 0.75f);
    EXPECT_EQ(layer.m_alphaMode, 3);
    EXPECT_EQ(layer.m_showAlpha, 1);
    EXPECT_EQ(layer.m_backgroundColour[0], 0.5f);
    // Without a view set from the camera the first eye is the camera's position.
    EXPECT_EQ(context.m_viewMultiViewSet.m_eyePositions[0][3], 1.0f);
    EXPECT_EQ(context.m_currentRenderLayer, &layer);
    ASSERT_EQ(context.m_renderLayerTargets.GetCount(), 1u);
    EXPECT_EQ(context.m_renderLayerTargets.At(0).m_layer, &layer);
    scene.ReleaseFrame(context);
}

// ---------------------------------------------------------------------------------------
// sampling
// ---------------------------------------------------------------------------------------

TEST_F(ViewFixture, TimeStepsSpreadOverTheShutter)
{
    struct Case {
        double time;
        double delta;
        uint32_t steps, samples;
        std::vector<double> times;
        std::vector<double> deltas;
    };
    const Case cases[] = {
        {10.0, 0.04, 4, 1, {9.98, 9.99, 10.0, 10.01}, {0.0, 0.01, 0.01, 0.01}},
        {0.005, 0.04, 4, 1, {0.0, 0.0, 0.005, 0.015}, {0.0, 0.01, 0.01, 0.01}},
        // Without a frame step every sample shares the view's time.
        {10.0, 0.0, 2, 2, {10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        recorder.m_times.clear();
        recorder.m_deltas.clear();
        context.SubSampling() = 1;
        context.TimeSteps() = c.steps;
        context.SamplesPerStep() = c.samples;
        context.m_shutterLength = 0.04f;
        Render(c.time, c.delta);
        ASSERT_EQ(recorder.m_times.size(), c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_NEAR(recorder.m_times[i], c.times[i], 1e-5) << i;
            EXPECT_NEAR(recorder.m_deltas[i], c.deltas[i], 1e-6) << i;
        }
        EXPECT_EQ(context.AccumulatedSamples(), c.steps * c.samples);
        scene.ReleaseFrame(context);
    }
}

TEST_F(ViewFixture, AnAbortEndsTheViewAfterTheCurrentSample)
{
    static int calls = 0;
    calls = 0;
    Fwd::SetRenderAbortCallback([] { return ++calls < 2; });
    context.SubSampling() = 1;
    context.TimeSteps() = 2;
    context.SamplesPerStep() = 2;
    Render(1.0);
    Fwd::SetRenderAbortCallback(nullptr);
    // The second sample asked and was told to stop: it still rendered.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(recorder.m_times.size(), 2u);
    EXPECT_EQ(context.AccumulatedSamples(), 2u);
    scene.ReleaseFrame(context);

    // A single-sample view never asks.
    context.SubSampling() = 0;
    Fwd::SetRenderAbortCallback([] { return ++calls < 0; });
    Render(1.0);
    Fwd::SetRenderAbortCallback(nullptr);
    EXPECT_EQ(calls, 2);
    scene.ReleaseFrame(context);
}

TEST_F(ViewFixture, SamplesAreJitteredByTheirNumber)
{
    const auto offset = [](uint32_t n) {
        return static_cast<float>(Core::HashRandom::Hash(n)) * 0.2f * 0x1p-32f - 0.1f;
    };
    context.SubSampling() = 1;
    context.TimeSteps() = 1;
    context.SamplesPerStep() = 1;
    Render(1.0);
    EXPECT_NEAR(camera.m_sampleJitter[0], offset(1) * 0.8f, 1e-6f);
    EXPECT_NEAR(camera.m_sampleJitter[1], (offset(2) - 1.0f / 3.0f) * 0.8f, 1e-6f);
    scene.ReleaseFrame(context);

    // The second sample: hx = 0.25, hy = 2/3.
    context.SamplesPerStep() = 2;
    Render(1.0);
    EXPECT_NEAR(camera.m_sampleJitter[0], (offset(2) + 0.25f * 2.0f - 1.0f) * 0.8f, 1e-6f);
    EXPECT_NEAR(camera.m_sampleJitter[1], (offset(3) + 2.0f / 3.0f * 2.0f - 1.0f) * 0.8f, 1e-6f);
    scene.ReleaseFrame(context);
}

// ---------------------------------------------------------------------------------------
// the brick map
// ---------------------------------------------------------------------------------------

TEST_F(ViewFixture, GenerateJobGoesBeforeTheGBufferPassOrBeforeTheFrame)
{
    scene.m_raytracing = 1;
    Fwd::RenderJob* job = scene.GetBrickmapGenerateJob();
    for (bool deferred : {true, false}) {
        SCOPED_TRACE(deferred);
        scene.m_deferredRendering = deferred;
        Render(1.0);
        Fwd::RenderPass* gBuffer = Manager().FindRenderPass(-5);
        EXPECT_EQ(gBuffer != nullptr, deferred);
        EXPECT_EQ(gBuffer && HoldsJob(gBuffer->m_preJobs, job), deferred);
        EXPECT_EQ(HoldsJob(Manager().m_preRenderJobs, job), !deferred);
        EXPECT_EQ(context.m_brickMap, &scene.GetBrickmap());
        scene.ReleaseFrame(context);
    }
}

TEST_F(ViewFixture, DynamicBrickMapIsRebuiltUntilRefinedAtItsTime)
{
    RefiningNode refining;
    refining.m_job->m_value = 5;
    scene.GetRoot()->AddChild(&refining);
    scene.PrepareNodes();
    scene.m_raytracing = 1;
    // The buffers exist: only the build time and the refinement decide.
    Fwd::DualLevelBrickmap& brickmap = scene.GetBrickmap();
    static int placeholder[Fwd::DualLevelBrickmap::kBufferCount];
    for (uint32_t i = 0; i < Fwd::DualLevelBrickmap::kBufferCount; ++i)
        brickmap.m_levels[0].m_buffers[i] = reinterpret_cast<D3D11::StructuredBuffer*>(&placeholder[i]);
    brickmap.m_levels[0].m_buildTime = 1.0;
    const Fwd::RenderJob* job = scene.GetBrickmapGenerateJob();

    struct Step {
        double time;
        bool dynamic;
        bool queued;
    };
    // Fewer than three refinement frames: queued; refined at the build time: not; another
    // time: queued; a static map with its buffers: never.
    const Step steps[] = {{1.0, true, true}, {1.0, true, false}, {2.0, true, true}, {2.0, false, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        scene.m_dynamicRaytracing = step.dynamic;
        Render(step.time);
        EXPECT_EQ(HoldsJob(Manager().m_preRenderJobs, job), step.queued);
        scene.ReleaseFrame(context);
    }
    EXPECT_EQ(scene.GetLastRefinementCounter(), 5);
    for (D3D11::StructuredBuffer*& buffer : brickmap.m_levels[0].m_buffers)
        buffer = nullptr;
    scene.GetRoot()->RemoveChild(&refining);
}

// ---------------------------------------------------------------------------------------
// node preparation
// ---------------------------------------------------------------------------------------

namespace {

struct VideoNode : Fwd::VideoProcessingBaseNode {
    explicit VideoNode(std::initializer_list<Scenegraph::BaseNode*> sources)
        : m_sourceNodes(sources)
    {
    }
    uint32_t GetSourceNodes(Scenegraph::NodeList& out) override
    {
        for (Scenegraph::BaseNode* source : m_sourceNodes)
            out.Add(source);
        return out.GetCount();
    }
    std::vector<Scenegraph::BaseNode*> m_sourceNodes;
};

} // namespace

TEST(ScenePrepareNodes, VideoProcessingNodesFollowTheirSources)
{
    EXPECT_EQ(Fwd::VideoProcessingBaseNode::kTypeId, 577u);
    Fwd::Scene scene;
    Scenegraph::Node plain;
    VideoNode a({});
    VideoNode b({&a});
    VideoNode c({&b});
    // A source below the top level stands for its top-most ancestor.
    VideoNode top({});
    Scenegraph::Node below;
    top.AddChild(&below);
    VideoNode d({&below});
    // A video node with a parent keeps its place.
    VideoNode child({&c});
    plain.AddChild(&child);

    for (Scenegraph::BaseNode* node : std::initializer_list<Scenegraph::BaseNode*>{&c, &d, &child, &b, &plain, &top, &a})
        scene.AddRegisteredNode(node);
    scene.PrepareNodes();
    const auto& nodes = scene.GetRegisteredNodes();
    std::vector<Scenegraph::BaseNode*> order;
    for (uint32_t i = 0; i < nodes.GetCount(); ++i)
        order.push_back(*nodes.At(i));
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order[0], &child);
    EXPECT_EQ(order[1], &plain);
    const auto position = [&](Scenegraph::BaseNode* node) {
        return std::find(order.begin(), order.end(), node) - order.begin();
    };
    EXPECT_LT(position(&a), position(&b));
    EXPECT_LT(position(&b), position(&c));
    EXPECT_LT(position(&top), position(&d));
}

TEST(ScenePrepareNodes, SourceListsAreCutAtTheirCapacity)
{
    Fwd::Scene scene;
    std::vector<std::unique_ptr<Scenegraph::Node>> sources(1500);
    VideoNode many({});
    for (auto& source : sources) {
        source = std::make_unique<Scenegraph::Node>();
        many.m_sourceNodes.push_back(source.get());
    }
    VideoNode last({});
    many.m_sourceNodes.push_back(&last); // entry 1500: beyond what the list stores
    scene.AddRegisteredNode(&last);
    scene.AddRegisteredNode(&many);
    scene.PrepareNodes();
    EXPECT_EQ(*scene.GetRegisteredNodes().At(0), &last);

    Scenegraph::BaseNode* buffer[1024];
    Scenegraph::NodeList list(buffer, 1024);
    EXPECT_EQ(many.GetSourceNodes(list), 1501u);
    EXPECT_EQ(list.GetStoredCount(), 1024u);
}

// ---------------------------------------------------------------------------------------
// picking, events and the reset broadcast
// ---------------------------------------------------------------------------------------

TEST_F(ViewFixture, PickNeedsPickingAndRetainedBuffers)
{
    Fwd::Scene::PickResult result;
    result.m_value = 7.0f;
    EXPECT_FALSE(scene.Pick(result, Core::Vector2(3.0f, 4.0f)));
    EXPECT_EQ(result.m_node, nullptr);
    EXPECT_EQ(result.m_value, 1.0f);
    scene.m_picking = 1;
    Render(1.0);
    // Nothing picked in the view: no buffers were handed over, so nothing is queried.
    EXPECT_EQ(scene.GetRetainedPickingBuffer(0), nullptr);
    Scenegraph::BaseNode* node = &recorder;
    Core::Vector3 hitPosition;
    EXPECT_FALSE(scene.PickAtPoint(node, Core::Vector2(3.0f, 4.0f), hitPosition));
    EXPECT_EQ(node, nullptr);
    scene.ReleaseFrame(context);
}

TEST_F(ViewFixture, TemporalResetClearsTheRefinementOnlyInModeZero)
{
    struct Accumulating : Scenegraph::Node {
        void ResetAccumulation() override { ++m_resets; }
        int m_resets = 0;
    } accumulating;
    scene.AddAnimatedNode(&accumulating);
    RefiningNode refining;
    refining.m_job->m_value = 4;
    scene.GetRoot()->AddChild(&refining);
    scene.PrepareNodes();
    Render(1.0);
    scene.ReleaseFrame(context);
    ASSERT_EQ(scene.GetLastRefinementCounter(), 4);
    scene.ResetTemporalState(1);
    EXPECT_EQ(scene.GetLastRefinementCounter(), 4);
    scene.ResetTemporalState(0);
    EXPECT_EQ(scene.GetLastRefinementCounter(), 0);
    EXPECT_EQ(accumulating.m_resets, 2);
    scene.GetRoot()->RemoveChild(&refining);
}

namespace {

// Uses a render layer of its own during the traversal, as render-layer nodes do.
class OverlayLayerNode : public Scenegraph::Node {
public:
    OverlayLayerNode() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext&, Scenegraph::BaseRenderManager& manager) override
    {
        static_cast<Fwd::RenderManager&>(manager).AddUsedRenderLayer(&m_layer);
    }
    Fwd::RenderLayer m_layer;
};

} // namespace

TEST_F(ViewFixture, TheResetBroadcastReachesEveryNodeBelowTheRoot)
{
    struct Visited : Scenegraph::Node {
        void UpdateAnimationTree(Scenegraph::RenderContext& context) override
        {
            m_contexts.push_back(&context);
            Scenegraph::Node::UpdateAnimationTree(context);
        }
        std::vector<Scenegraph::RenderContext*> m_contexts;
    } parent, child;
    scene.GetRoot()->AddChild(&parent);
    parent.AddChild(&child);
    scene.VisitNodesWithContext(context);
    EXPECT_EQ(parent.m_contexts, (std::vector<Scenegraph::RenderContext*>{&context}));
    EXPECT_EQ(child.m_contexts, (std::vector<Scenegraph::RenderContext*>{&context}));
    scene.GetRoot()->RemoveChild(&parent);
}

TEST_F(ViewFixture, GizmoDrawcallIsOwnedByTheRootAndReachesTheOverlayLayerSideBySide)
{
    OverlayLayerNode overlay;
    overlay.m_layer.m_kind = 1;
    scene.GetRoot()->AddChild(&overlay);
    scene.PrepareNodes();
    scene.m_drawTransformGizmo = 1;
    for (int32_t mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        scene.m_sideBySideMode = mode;
        Render(1.0);
        const bool overlayToo = mode == 1 || mode == 3;
        ASSERT_EQ(Manager().GetEffectDrawcallCount(), overlayToo ? 2u : 1u);
        for (uint32_t i = 0; i < Manager().GetEffectDrawcallCount(); ++i) {
            Fwd::EffectDrawcall* drawcall = Manager().GetEffectDrawcallAt(i);
            EXPECT_EQ(drawcall->m_callback, &Fwd::Scene::DrawTransformGizmoCallback);
            EXPECT_EQ(drawcall->m_callbackData, &scene);
            EXPECT_EQ(drawcall->m_ownerNode, scene.GetRoot());
            EXPECT_EQ(drawcall->m_boundsTest, 0);
            ASSERT_EQ(drawcall->m_renderLayerTargets.GetCount(), 1u);
            EXPECT_EQ(drawcall->m_renderLayerTargets.At(0).m_layer,
                      i == 0 ? &scene.GetMainRenderLayer() : &overlay.m_layer);
        }
        scene.ReleaseFrame(context);
    }
    scene.GetRoot()->RemoveChild(&overlay);
}

// Keeps, per DrawLines call, the line count and the first line's ends.
class GridLinesRenderer : public Scenegraph::EditorObjectRenderer {
public:
    void DrawCone(Scenegraph::RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawBox(Scenegraph::RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawLines(Scenegraph::RenderContext*, const Core::Matrix4&, const float* positions, const float*,
                   uint32_t count) override
    {
        m_counts.push_back(count);
        m_firstLines.emplace_back(positions, positions + 6);
    }
    std::vector<uint32_t> m_counts;
    std::vector<std::vector<float>> m_firstLines;
};

class GridScene : public Fwd::Scene {
public:
    ~GridScene() override { m_grid->Release(); }
    Scenegraph::EditorObjectRenderer* GetEditorObjectRenderer() override { return m_grid; }
    GridLinesRenderer* m_grid = new GridLinesRenderer();
};

TEST(SceneObjects, TheGizmoDrawcallDrawsTheScenesGridAcrossItsGizmoAxis)
{
    GridScene scene;
    scene.m_gizmoMode = 2;
    Fwd::RenderContext context;
    context.m_suppressGizmo = 1;
    Fwd::Scene::DrawTransformGizmoCallback(context, &scene);
    EXPECT_TRUE(scene.m_grid->m_counts.empty());
    Fwd::Scene::DrawTransformGizmoCallback(context, nullptr);

    // 20 units each way with two lines a unit: 81 lines a direction, the two axes, the two
    // range circles; in the plane across Z the first lines run along X, then along Y.
    context.m_suppressGizmo = 0;
    Fwd::Scene::DrawTransformGizmoCallback(context, &scene);
    EXPECT_EQ(scene.m_grid->m_counts, (std::vector<uint32_t>{81, 81, 2, 1024, 1024}));
    ASSERT_EQ(scene.m_grid->m_firstLines.size(), 5u);
    EXPECT_EQ(scene.m_grid->m_firstLines[0], (std::vector<float>{-20, -20, 0, 20, -20, 0}));
    EXPECT_EQ(scene.m_grid->m_firstLines[1], (std::vector<float>{-20, -20, 0, -20, 20, 0}));
}

// ---------------------------------------------------------------------------------------
// GPU: rectangles and forward pixels
// ---------------------------------------------------------------------------------------

namespace {

const char* const kQuadEffect = R"(
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
RasterizerState NoCull { CullMode = None; };
float4 QuadVS(float3 position : POSITION) : SV_Position { return mul(float4(position, 1.0), WorldViewProjection); }
float4 QuadPS() : SV_Target { return float4(1.0, 0.0, 0.0, 1.0); }
technique11 Fill { pass P0 { SetRasterizerState(NoCull); SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, QuadPS())); } }
)";

// Records an effect drawcall of a unit quad five units in front of the camera.
class QuadNode : public Scenegraph::Node {
public:
    QuadNode() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& manager) override
    {
        auto& fwdContext = static_cast<Fwd::RenderContext&>(context);
        Fwd::EffectDrawcall* drawcall =
            static_cast<Fwd::RenderManager&>(manager).AddEffectDrawcall(fwdContext, m_geometry, m_effect);
        drawcall->m_techniqueName = "Fill";
        drawcall->m_objectState.m_transform.m_world.SetTranslation(0.0f, 0.0f, 5.0f);
    }
    Fwd::BaseGeometry* m_geometry = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
};

using SceneGpuTest = Orvane::Test::FwdGpuTest;

} // namespace

TEST_F(SceneGpuTest, EmptyRectanglesTakeTheDeviceSizeAndTheOutput)
{
    struct Case {
        Fwd::PixelRect output;
        Fwd::PixelRect viewport;
        Fwd::PixelRect expectedOutput;
        Fwd::PixelRect expectedViewport;
    };
    const int32_t w = static_cast<int32_t>(m_device->GetViewport().Width);
    const int32_t h = static_cast<int32_t>(m_device->GetViewport().Height);
    ASSERT_GT(w, 0);
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, w, h}, {0, 0, w, h}},
        {{5, 10, 5, 30}, {2, 2, 8, 2}, {0, 10, w, 30}, {0, 10, w, 30}},
        {{0, 0, 64, 64}, {8, 8, 16, 16}, {0, 0, 64, 64}, {8, 8, 16, 16}},
    };
    Fwd::Scene scene;
    // The scene has no camera: its passes report that and draw nothing.
    Orvane::Test::LogCapture capture;
    for (const Case& c : cases) {
        Fwd::RenderContext context;
        context.m_outputRect = c.output;
        context.m_viewportRect = c.viewport;
        scene.RenderView(context, false);
        EXPECT_EQ(context.m_outputRect.m_x0, c.expectedOutput.m_x0);
        EXPECT_EQ(context.m_outputRect.m_y0, c.expectedOutput.m_y0);
        EXPECT_EQ(context.m_outputRect.m_x1, c.expectedOutput.m_x1);
        EXPECT_EQ(context.m_outputRect.m_y1, c.expectedOutput.m_y1);
        EXPECT_EQ(context.m_viewportRect.m_x0, c.expectedViewport.m_x0);
        EXPECT_EQ(context.m_viewportRect.m_y0, c.expectedViewport.m_y0);
        EXPECT_EQ(context.m_viewportRect.m_x1, c.expectedViewport.m_x1);
        EXPECT_EQ(context.m_viewportRect.m_y1, c.expectedViewport.m_y1);
        scene.ReleaseFrame(context);
    }
}

TEST_F(SceneGpuTest, TimerSectionsOpenOnlyForViewsThatRender)
{
    D3D11::GPUTimer timer;
    timer.SetEnabled(true);
    timer.BeginFrame();
    const size_t frameSections = timer.GetSectionCount();
    {
        Fwd::Scene scene;
        Orvane::Test::LogCapture capture; // no camera: the passes report it
        for (int32_t mode : {9, 0}) {
            SCOPED_TRACE(mode);
            scene.m_compositeBlendMode = mode;
            Fwd::RenderContext context;
            context.m_outputRect = Fwd::PixelRect{0, 0, 8, 8};
            scene.RenderView(context, false);
            scene.ReleaseFrame(context);
            if (mode == 9)
                EXPECT_EQ(timer.GetSectionCount(), frameSections);
            else
                EXPECT_GT(timer.GetSectionCount(), frameSections);
            // Every section the view opened was closed.
            EXPECT_EQ(timer.GetOpenSectionCount(), 1u);
        }
    }
    timer.EndFrame();
}

TEST_F(SceneGpuTest, ForwardViewClearsAndDrawsThroughThePerspectiveCamera)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("quad.fx", kQuadEffect, std::strlen(kQuadEffect), nullptr, nullptr, 0))
        << effect->GetErrorText();
    Fwd::BaseGeometry* quad = Fwd::CreateQuadGeometry(false, false, false);
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(64, 64, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    {
        Fwd::Scene scene;
        Scenegraph::CameraNode camera;
        camera.SetEndTime(1000.0);
        // Zoom 1: a 90 degree field of view, near 0.1, far 100.
        camera.m_zoom.SetDefaultValue(1.0f);
        camera.GetNearClipEnvelope()->SetDefaultValue(0.1f);
        camera.GetFarClipEnvelope()->SetDefaultValue(100.0f);
        QuadNode node;
        node.m_geometry = quad;
        node.m_effect = effect;
        scene.GetRoot()->SetEndTime(1000.0);
        scene.GetRoot()->AddChild(&camera);
        scene.GetRoot()->AddChild(&node);
        scene.AddRegisteredNode(scene.GetRoot());
        scene.PrepareNodes();
        scene.m_clearColour = 1;
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::copy(blue, blue + 4, scene.m_backgroundColour);

        D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Fwd::RenderContext context;
        context.m_outputRect = Fwd::PixelRect{0, 0, 64, 64};
        context.m_time = 1.0;
        Orvane::Test::LogCapture capture;
        scene.RenderView(context, false);
        scene.ReleaseFrame(context);
        m_device->PopRenderTargets();
        // The view has its camera: nothing is reported as an error.
        for (const Orvane::Test::LogRecord& record : capture.Records())
            EXPECT_LT(record.level, 2) << record.text;
    }
    // The geometry's buffers are still bound to the device context.
    m_device->GetDeviceContext()->ClearState();
    const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
    ASSERT_EQ(pixels.size(), 64u * 64u * 4u);
    const auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * 64 + x) * 4]; };
    // The quad spans -0.2..0.2 of the view at distance 5: red in the middle, the
    // background colour around it.
    EXPECT_EQ(at(32, 32)[0], 255);
    EXPECT_EQ(at(32, 32)[2], 0);
    EXPECT_EQ(at(20, 32)[0], 0);
    EXPECT_EQ(at(20, 32)[2], 255);
    EXPECT_EQ(at(2, 2)[2], 255);
    EXPECT_EQ(at(2, 2)[3], 255);
    target->Release();
    quad->Release();
    effect->Release();
}

TEST_F(SceneGpuTest, FilmOffsetMovesTheRenderedPictureByHalfTheOffsetInWidths)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("quad.fx", kQuadEffect, std::strlen(kQuadEffect), nullptr, nullptr, 0))
        << effect->GetErrorText();
    Fwd::BaseGeometry* quad = Fwd::CreateQuadGeometry(false, false, false);
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(64, 64, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    // The centre column of the red marker on the middle row.
    const auto markerCentre = [&](bool orthographic, float filmOffsetX) {
        {
            Fwd::Scene scene;
            Scenegraph::CameraNode camera;
            camera.SetEndTime(1000.0);
            camera.m_orthographic = orthographic;
            // Both show the marker at -0.2..0.2 of the view: a 90 degree field, or a box
            // 10 units wide.
            camera.m_zoom.SetDefaultValue(orthographic ? 0.2f : 1.0f);
            camera.m_filmOffsetX.SetDefaultValue(filmOffsetX);
            camera.GetNearClipEnvelope()->SetDefaultValue(0.1f);
            camera.GetFarClipEnvelope()->SetDefaultValue(100.0f);
            QuadNode node;
            node.m_geometry = quad;
            node.m_effect = effect;
            scene.GetRoot()->SetEndTime(1000.0);
            scene.GetRoot()->AddChild(&camera);
            scene.GetRoot()->AddChild(&node);
            scene.AddRegisteredNode(scene.GetRoot());
            scene.PrepareNodes();
            scene.m_clearColour = 1;
            const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            std::copy(blue, blue + 4, scene.m_backgroundColour);
            D3D11::RenderTarget* targets[1] = {target};
            EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
            Fwd::RenderContext context;
            context.m_outputRect = Fwd::PixelRect{0, 0, 64, 64};
            context.m_time = 1.0;
            scene.RenderView(context, false);
            scene.ReleaseFrame(context);
            m_device->PopRenderTargets();
        }
        m_device->GetDeviceContext()->ClearState();
        const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
        float sum = 0.0f;
        int count = 0;
        for (int x = 0; x < 64 && pixels.size() == 64u * 64u * 4u; ++x)
            if (pixels[(32 * 64 + x) * 4] == 255 && pixels[(32 * 64 + x) * 4 + 2] == 0) {
                sum += static_cast<float>(x);
                ++count;
            }
        EXPECT_GT(count, 0);
        return count ? sum / static_cast<float>(count) : -100.0f;
    };
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic);
        const float still = markerCentre(orthographic, 0.0f);
        EXPECT_NEAR(still, 31.5f, 1.0f);
        // 0.5 device units: a quarter of the 64 pixel width, to the right.
        EXPECT_NEAR(markerCentre(orthographic, 0.5f) - still, 16.0f, 1.0f);
    }
    target->Release();
    quad->Release();
    effect->Release();
}

namespace {

// Records the main layer's backdrop copy while the view traverses.
class BackdropProbe : public Scenegraph::Node {
public:
    BackdropProbe() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext&, Scenegraph::BaseRenderManager&) override
    {
        m_seen = m_scene->GetMainRenderLayer().m_sourceTarget;
        if (m_seen)
            m_pixels = Orvane::Test::FwdGpuTest::ReadBack(m_seen->GetTexture()->GetTexture2D());
    }
    Fwd::Scene* m_scene = nullptr;
    D3D11::RenderTarget* m_seen = nullptr;
    std::vector<uint8_t> m_pixels;
};

} // namespace

TEST_F(SceneGpuTest, BlendModesReadingTheBackdropGetACopyForTheView)
{
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    target->Clear(0xFF336699u);
    {
        Fwd::Scene scene;
        BackdropProbe probe;
        probe.m_scene = &scene;
        scene.GetRoot()->SetEndTime(1000.0);
        scene.GetRoot()->AddChild(&probe);
        scene.AddRegisteredNode(scene.GetRoot());
        scene.PrepareNodes();
        D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Orvane::Test::LogCapture capture; // no camera: the passes report it
        for (int32_t mode : {7, 10, 2}) {
            SCOPED_TRACE(mode);
            scene.m_compositeBlendMode = mode;
            probe.m_seen = nullptr;
            Fwd::RenderContext context;
            context.m_outputRect = Fwd::PixelRect{0, 0, 16, 16};
            scene.RenderView(context, false);
            scene.ReleaseFrame(context);
            if (mode == 2) {
                EXPECT_EQ(probe.m_seen, nullptr);
                continue;
            }
            ASSERT_NE(probe.m_seen, nullptr);
            EXPECT_NE(probe.m_seen, target);
            ASSERT_EQ(probe.m_pixels.size(), 16u * 16u * 4u);
            EXPECT_EQ(probe.m_pixels[0], 0x33);
            EXPECT_EQ(probe.m_pixels[1], 0x66);
            EXPECT_EQ(probe.m_pixels[2], 0x99);
            // Given back after the view.
            EXPECT_EQ(scene.GetMainRenderLayer().m_sourceTarget, nullptr);
        }
        m_device->PopRenderTargets();
    }
    target->Release();
}

TEST_F(SceneGpuTest, OffscreenTargetIsClearedRenderedAndDrawnOverTheFrame)
{
    auto* frame = new D3D11::RenderTarget();
    ASSERT_TRUE(frame->Create(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    frame->Clear(0xFF000000u);
    auto* offscreen = new D3D11::RenderTarget();
    ASSERT_TRUE(offscreen->Create(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    {
        Fwd::Scene scene;
        Scenegraph::CameraNode camera;
        camera.SetEndTime(1000.0);
        scene.GetRoot()->SetEndTime(1000.0);
        scene.GetRoot()->AddChild(&camera);
        scene.AddRegisteredNode(scene.GetRoot());
        scene.PrepareNodes();
        scene.m_offscreenTarget = offscreen;
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        std::copy(green, green + 4, scene.m_backgroundColour);
        D3D11::RenderTarget* targets[1] = {frame};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Fwd::RenderContext context;
        context.m_outputRect = Fwd::PixelRect{0, 0, 16, 16};
        scene.RenderView(context, false);
        scene.ReleaseFrame(context);
        m_device->PopRenderTargets();
        // The shared quad drawer goes with the scene: nothing of it may stay bound.
        m_device->GetDeviceContext()->ClearState();
    }
    for (D3D11::RenderTarget* target : {offscreen, frame}) {
        const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(pixels[0], 0);
        EXPECT_EQ(pixels[1], 255);
        EXPECT_EQ(pixels[pixels.size() - 3], 255);
    }
    offscreen->Release();
    frame->Release();
}

TEST_F(SceneGpuTest, ClearAlphaSetsTheViewsAlphaToOne)
{
    auto* frame = new D3D11::RenderTarget();
    ASSERT_TRUE(frame->Create(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    for (bool clearAlpha : {false, true}) {
        SCOPED_TRACE(clearAlpha);
        frame->Clear(0x00204060u);
        {
            Fwd::Scene scene;
            scene.m_clearAlpha = clearAlpha;
            D3D11::RenderTarget* targets[1] = {frame};
            ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
            Fwd::RenderContext context;
            context.m_outputRect = Fwd::PixelRect{0, 0, 8, 8};
            Orvane::Test::LogCapture capture; // no camera: the passes report it
            scene.RenderView(context, false);
            scene.ReleaseFrame(context);
            m_device->PopRenderTargets();
            m_device->GetDeviceContext()->ClearState();
        }
        const std::vector<uint8_t> pixels = ReadBack(frame->GetTexture()->GetTexture2D());
        ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
        EXPECT_EQ(pixels[0], 0x20);
        EXPECT_EQ(pixels[2], 0x60);
        EXPECT_EQ(pixels[3], clearAlpha ? 255 : 0);
    }
    frame->Release();
}

TEST_F(SceneGpuTest, VisionCopiesDrawTheTextureOverTheViewport)
{
    auto* source = new D3D11::RenderTarget();
    ASSERT_TRUE(source->Create(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    source->Clear(0x80FF0000u); // red, half alpha
    auto* destination = new D3D11::RenderTarget();
    ASSERT_TRUE(destination->Create(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    struct Case {
        int kind; // 0 copy, 1 blend, 2 alpha
        uint8_t red, green, blue;
    };
    const Case cases[] = {{0, 255, 0, 0}, {1, 128, 0, 127}, {2, 128, 128, 128}};
    {
        Fwd::VisionProcessingUtils utils;
        Fwd::RenderContext context;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            destination->Clear(0xFF0000FFu); // blue
            D3D11::RenderTarget* targets[1] = {destination};
            ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
            if (c.kind == 0)
                utils.CopyToScreen(source->GetTexture(), context);
            else if (c.kind == 1)
                utils.CopyToScreenBlend(source->GetTexture(), context);
            else
                utils.CopyAlphaToScreen(source->GetTexture(), context);
            m_device->PopRenderTargets();
            const std::vector<uint8_t> pixels = ReadBack(destination->GetTexture()->GetTexture2D());
            ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
            const uint8_t* centre = &pixels[(4 * 8 + 4) * 4];
            EXPECT_NEAR(centre[0], c.red, 1);
            EXPECT_NEAR(centre[1], c.green, 1);
            EXPECT_NEAR(centre[2], c.blue, 1);
        }
        m_device->GetDeviceContext()->ClearState();
    }
    destination->Release();
    source->Release();
}

} // namespace SceneViewTests
