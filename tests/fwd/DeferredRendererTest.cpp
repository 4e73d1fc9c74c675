// The deferred renderer: its jobs and their queueing on the frame's passes, the post-effect
// replay, the lighting jobs' layer test, the scenes' per-view effects, the shared effects,
// quad and buffers, the shared Poisson samples, the volumetric lighting record and the ray
// tracer's quality rules.
#include "fwd/DeferredRenderer.h"

#include "d3d11/ConstantBuffer.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredLightEntry.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/LightingRenderJob.h"
#include "fwd/PoissonSamplesBuffer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/Scene.h"
#include "fwd/TiledVolumetricLighting.h"
#include "platform/fx/Effect.h"
#include "platform/fx/EffectReflection.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace DeferredRendererTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Scenegraph = Orvane::Scenegraph;
using Renderer = Fwd::DeferredRenderer;

namespace {

// A job list after the manager's sort: job addresses in running order.
std::vector<const Fwd::RenderJob*> Sorted(Fwd::RenderJobList& jobs)
{
    Fwd::SortRenderJobs(jobs);
    std::vector<const Fwd::RenderJob*> out;
    for (uint32_t i = 0; i < jobs.GetCount(); ++i)
        out.push_back(*jobs.At(i));
    return out;
}

std::vector<const Fwd::RenderJob*> InOrder(Fwd::RenderJobList& jobs)
{
    std::vector<const Fwd::RenderJob*> out;
    for (uint32_t i = 0; i < jobs.GetCount(); ++i)
        out.push_back(*jobs.At(i));
    return out;
}

struct QueueFixture : testing::Test {
    QueueFixture()
    {
        context.m_renderManager = manager;
        renderer = manager->GetDeferredRenderer();
    }
    ~QueueFixture() override
    {
        manager->BeginFrame();
        manager->Release();
    }
    Fwd::RenderJobList& Pre(int32_t id) { return manager->FindRenderPass(id)->m_preJobs; }
    Fwd::RenderJobList& Post(int32_t id) { return manager->FindRenderPass(id)->m_postJobs; }

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Renderer* renderer = nullptr;
    Fwd::RenderContext context;
};

// Records what each replayed effect saw.
struct Replayed {
    int m_id;
    Fwd::RenderLayer* m_layer;
    float m_snapshotX;
};

class ReplayedEffect : public Fwd::BasePostProcessNode {
public:
    ReplayedEffect(std::vector<Replayed>& log, int id) : m_log(log), m_id(id) {}
    void Process(Fwd::RenderContext& context, Fwd::RenderManager&) override
    {
        m_log.push_back({m_id, context.m_currentRenderLayer, context.m_world.m[3][0]});
    }
    std::vector<Replayed>& m_log;
    int m_id;
};

} // namespace

// ---------------------------------------------------------------------------------------
// jobs and queueing
// ---------------------------------------------------------------------------------------

TEST_F(QueueFixture, JobsCarryTheirPrioritiesAndRenderer)
{
    const Fwd::RenderJob* jobs[] = {
        renderer->m_preLightingJob,     renderer->m_lightAccumulationJob,        renderer->m_earlyCompositeJob,
        renderer->m_compositeJob,       renderer->m_envmapApplyJob,              renderer->m_resolveAlphaOITJob,
        renderer->m_scatteringJob,      renderer->m_applyPostFXBeforeResolveJob, renderer->m_resolveMSAAJob,
        renderer->m_applyPostFXJob,     renderer->m_copyOutputJob,               renderer->m_oitOffsetCountJob,
    };
    const int32_t priorities[] = {1000, 10000, 20000, 30000, 40000, 101, 101, 500, 1000, 5000, 100000, 101};
    for (size_t i = 0; i < std::size(jobs); ++i) {
        ASSERT_NE(jobs[i], nullptr) << i;
        EXPECT_EQ(jobs[i]->GetPriority(), priorities[i]) << i;
        EXPECT_EQ(jobs[i]->GetRefCount(), 1u) << i;
        EXPECT_EQ(jobs[i]->m_usageRefCount, 0u) << i;
        EXPECT_EQ(static_cast<const Renderer::Job*>(jobs[i])->m_renderer, renderer) << i;
    }
    EXPECT_EQ(renderer->m_applyPostFXJob->m_stage, 0);
    EXPECT_EQ(renderer->m_applyPostFXBeforeResolveJob->m_stage, 2);
    // Without a device nothing GPU-side exists, and nothing is active yet.
    EXPECT_EQ(renderer->m_deferredLightBuffer, nullptr);
    EXPECT_EQ(renderer->m_quadGeometry, nullptr);
    EXPECT_EQ(renderer->m_ditherOutput, 0u);
    EXPECT_EQ(renderer->m_rayTracer, nullptr);
    for (uint32_t i = 0; i < Renderer::kSharedEffectCount; ++i)
        EXPECT_EQ(renderer->Slot(i).m_active, nullptr) << i;
}

TEST_F(QueueFixture, FullFrameQueuesEveryJobWhereItRuns)
{
    manager->GetRenderPass(-9);
    manager->GetRenderPass(-5);
    manager->GetRenderPass(0);
    manager->GetRenderPass(1);
    renderer->AddRenderJobs(context, *manager);
    EXPECT_EQ(manager->m_deferredJobsAdded, 1);

    using List = std::vector<const Fwd::RenderJob*>;
    const Renderer& r = *renderer;
    EXPECT_EQ(InOrder(Pre(-5)), List{r.m_preLightingJob});
    EXPECT_EQ(InOrder(Post(-5)),
              (List{r.m_lightAccumulationJob, r.m_compositeJob, r.m_earlyCompositeJob, r.m_envmapApplyJob}));
    EXPECT_EQ(InOrder(Pre(1)), (List{r.m_resolveAlphaOITJob, r.m_scatteringJob}));
    EXPECT_EQ(InOrder(Post(1)),
              (List{r.m_applyPostFXBeforeResolveJob, r.m_resolveMSAAJob, r.m_applyPostFXJob, r.m_copyOutputJob}));
    EXPECT_EQ(InOrder(Post(-9)), List{r.m_oitOffsetCountJob});
    EXPECT_EQ(Pre(-9).GetCount() + Pre(0).GetCount() + Post(0).GetCount(), 0u);
    EXPECT_EQ(r.m_compositeJob->m_usageRefCount, 1u);

    // After the manager's sort: priorities first, queueing order among equals.
    EXPECT_EQ(Sorted(Post(-5)),
              (List{r.m_lightAccumulationJob, r.m_earlyCompositeJob, r.m_compositeJob, r.m_envmapApplyJob}));
    EXPECT_EQ(Sorted(Pre(1)), (List{r.m_resolveAlphaOITJob, r.m_scatteringJob}));
    EXPECT_EQ(Sorted(Post(1)),
              (List{r.m_applyPostFXBeforeResolveJob, r.m_resolveMSAAJob, r.m_applyPostFXJob, r.m_copyOutputJob}));

    // A second call of the frame queues nothing more.
    renderer->AddRenderJobs(context, *manager);
    EXPECT_EQ(Post(-5).GetCount(), 4u);
    EXPECT_EQ(Post(1).GetCount(), 4u);
    EXPECT_EQ(r.m_compositeJob->m_usageRefCount, 1u);

    // The next frame starts clear, with every usage given back.
    manager->BeginFrame();
    EXPECT_EQ(manager->m_deferredJobsAdded, 0);
    EXPECT_EQ(r.m_compositeJob->m_usageRefCount, 0u);
}

TEST_F(QueueFixture, FramesWithoutSomePassesQueueLess)
{
    struct Case {
        const char* name;
        std::vector<int32_t> passes;
        bool forwardOutput;
        bool flagAfter;
        uint32_t gBufferJobs, alphaPreJobs, alphaPostJobs, pixelCountJobs;
    };
    const Case cases[] = {
        {"no pixel-count pass", {-5, 1}, false, true, 5, 2, 4, 0},
        {"no Alpha pass", {-9, -5}, true, false, 0, 0, 0, 0},
        {"forward output", {0, 1}, true, true, 0, 0, 3, 0},
        {"forward without output", {0, 1}, false, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->BeginFrame();
        for (int32_t id : c.passes)
            manager->GetRenderPass(id);
        manager->m_forwardCompositionTargets = c.forwardOutput ? 1 : 0;
        renderer->AddRenderJobs(context, *manager);
        EXPECT_EQ(manager->m_deferredJobsAdded, c.flagAfter ? 1 : 0);
        const auto count = [&](int32_t id, bool pre) -> uint32_t {
            Fwd::RenderPass* pass = manager->FindRenderPass(id);
            return pass ? (pre ? pass->m_preJobs.GetCount() : pass->m_postJobs.GetCount()) : 0u;
        };
        EXPECT_EQ(count(-5, true) + count(-5, false), c.gBufferJobs);
        EXPECT_EQ(count(1, true), c.alphaPreJobs);
        EXPECT_EQ(count(1, false), c.alphaPostJobs);
        EXPECT_EQ(count(-9, false), c.pixelCountJobs);
        if (c.alphaPostJobs == 3) {
            using List = std::vector<const Fwd::RenderJob*>;
            EXPECT_EQ(InOrder(Post(1)),
                      (List{renderer->m_resolveMSAAJob, renderer->m_applyPostFXJob, renderer->m_copyOutputJob}));
            // A second call of the frame queues nothing more.
            renderer->AddRenderJobs(context, *manager);
            EXPECT_EQ(count(1, false), 3u);
        }
    }
}

TEST_F(QueueFixture, QueuedJobsKeepTheContextOfTheirQueueing)
{
    manager->GetRenderPass(-5);
    manager->GetRenderPass(1);
    context.m_world.m[3][0] = 7.0f;
    renderer->AddRenderJobs(context, *manager);
    EXPECT_EQ(renderer->m_copyOutputJob->m_snapshot.m_world.m[3][0], 7.0f);
    EXPECT_EQ(renderer->m_copyOutputJob->m_insertionIndex, 3);
    EXPECT_EQ(renderer->m_scatteringJob->m_insertionIndex, 1);
}

// ---------------------------------------------------------------------------------------
// post-effect replay
// ---------------------------------------------------------------------------------------

TEST_F(QueueFixture, ReplayRunsTheStagesEntriesOfEachUsedLayerInOrder)
{
    Fwd::RenderLayer a, b;
    manager->AddUsedRenderLayer(&a);
    manager->AddUsedRenderLayer(&b);
    std::vector<Replayed> log;
    ReplayedEffect e1(log, 1), e2(log, 2), e3(log, 3), e4(log, 4);
    const auto add = [&](ReplayedEffect& effect, Fwd::RenderLayer* layer, int32_t stage, float x) {
        context.m_world.m[3][0] = x;
        Fwd::PostProcessEntry* entry = manager->AddPostProcess(&effect, context);
        entry->m_layer = layer;
        entry->m_phase = stage;
    };
    add(e1, &b, 0, 1.0f);
    add(e2, &a, 2, 2.0f);
    add(e3, &a, 0, 3.0f);
    add(e4, &b, 0, 4.0f);
    context.m_world.m[3][0] = 9.0f;
    context.m_currentRenderLayer = nullptr;

    renderer->m_applyPostFXJob->Execute(context, *manager);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].m_id, 3);
    EXPECT_EQ(log[0].m_layer, &a);
    EXPECT_EQ(log[0].m_snapshotX, 3.0f);
    EXPECT_EQ(log[1].m_id, 1);
    EXPECT_EQ(log[1].m_layer, &b);
    EXPECT_EQ(log[1].m_snapshotX, 1.0f);
    EXPECT_EQ(log[2].m_id, 4);
    EXPECT_EQ(log[2].m_snapshotX, 4.0f);
    EXPECT_EQ(context.m_world.m[3][0], 9.0f); // restored
    EXPECT_EQ(context.m_currentRenderLayer, &b);

    log.clear();
    renderer->m_applyPostFXBeforeResolveJob->Execute(context, *manager);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].m_id, 2);

    // Post-processing off: the layers only become current in turn.
    log.clear();
    manager->m_postProcessingEnabled = 0;
    context.m_currentRenderLayer = nullptr;
    renderer->m_applyPostFXJob->Execute(context, *manager);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(context.m_currentRenderLayer, &b);
    manager->BeginFrame(); // gives the layers' usages back while they live
}

TEST(LightingJobs, AppliesToEveryLayerWithAnEmptyListElseToItsLayers)
{
    Fwd::RenderLayer a, b;
    Fwd::LightingRenderJob job;
    EXPECT_TRUE(job.AppliesToLayer(&a));
    EXPECT_TRUE(job.AppliesToLayer(&b));
    job.AddRenderLayer(&a);
    EXPECT_TRUE(job.AppliesToLayer(&a));
    EXPECT_FALSE(job.AppliesToLayer(&b));
}

// ---------------------------------------------------------------------------------------
// per-view settings from the scenes
// ---------------------------------------------------------------------------------------

namespace {

// Records the renderer's per-view effects while the scene's nodes are traversed.
class ShadowEffectProbe : public Scenegraph::Node {
public:
    ShadowEffectProbe() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext&, Scenegraph::BaseRenderManager& manager) override
    {
        const Renderer* renderer = static_cast<Fwd::RenderManager&>(manager).GetDeferredRenderer();
        m_shadows.push_back(renderer->m_shadowsShader.m_active);
        m_csBuffers.push_back(renderer->m_csBuffersShader.m_active);
        m_dither.push_back(renderer->m_ditherOutput);
    }
    std::vector<Fwd::BaseShader*> m_shadows;
    std::vector<Fwd::BaseShader*> m_csBuffers;
    std::vector<uint32_t> m_dither;
};

} // namespace

TEST(DeferredRendererViews, TwoScenesOfOneFrameSeeTheirOwnShadowsEffect)
{
    Fwd::Scene plain, overridden;
    ShadowEffectProbe plainProbe, overriddenProbe;
    Scenegraph::CameraNode plainCamera, overriddenCamera;
    for (auto [scene, probe, camera] : {std::tuple{&plain, &plainProbe, &plainCamera},
                                        std::tuple{&overridden, &overriddenProbe, &overriddenCamera}}) {
        scene->GetRoot()->SetEndTime(1000.0);
        camera->SetEndTime(1000.0);
        scene->GetRoot()->AddChild(camera);
        scene->GetRoot()->AddChild(probe);
        scene->AddRegisteredNode(scene->GetRoot());
        scene->PrepareNodes();
    }
    ASSERT_EQ(plain.GetRenderManager(), overridden.GetRenderManager());
    Fwd::BaseShader shadowOverride;
    overridden.m_shadowShader = &shadowOverride;
    overridden.m_ditherHighDynamicRange = 1;
    overridden.m_highDynamicRange = 1;
    const Renderer& renderer = *plain.GetRenderManager()->GetDeferredRenderer();

    Fwd::RenderContext context;
    context.m_outputRect = Fwd::PixelRect{0, 0, 16, 16};
    context.m_time = 1.0;
    overridden.RenderView(context, false);
    overridden.ReleaseFrame(context);
    plain.RenderView(context, false);
    plain.ReleaseFrame(context);

    ASSERT_EQ(plainProbe.m_shadows.size(), 1u);
    ASSERT_EQ(overriddenProbe.m_shadows.size(), 1u);
    EXPECT_EQ(overriddenProbe.m_shadows[0], &shadowOverride);
    EXPECT_EQ(plainProbe.m_shadows[0], renderer.m_shadowsShader.m_shared);
    EXPECT_EQ(overriddenProbe.m_csBuffers[0], renderer.m_csBuffersShader.m_shared);
    EXPECT_EQ(overriddenProbe.m_dither[0], 1u);
    EXPECT_EQ(plainProbe.m_dither[0], 0u);
    for (Fwd::Scene* scene : {&plain, &overridden}) {
        scene->GetRoot()->RemoveChild(&plainProbe);
        scene->GetRoot()->RemoveChild(&overriddenProbe);
    }
}

// ---------------------------------------------------------------------------------------
// placeholders of neighbouring subsystems
// ---------------------------------------------------------------------------------------

TEST(VolumetricLighting, AcceptsLightsByItsListsAndOnlyWhileOpen)
{
    Fwd::TiledVolumetricLighting record;
    Fwd::RenderContext context;
    Fwd::RenderLayer layer;
    Scenegraph::LightNode nodeA, nodeB;
    const Scenegraph::LightNode* a = &nodeA;
    const Scenegraph::LightNode* b = &nodeB;
    Fwd::DeferredLightEntry lightA, lightB;
    lightA.m_light.m_node = &nodeA;
    lightB.m_light.m_node = &nodeB;
    EXPECT_TRUE(record.AcceptsLight(a));
    record.m_affectedLights.PushBack(a);
    EXPECT_TRUE(record.AcceptsLight(a));
    EXPECT_FALSE(record.AcceptsLight(b));
    record.m_excludedLights.PushBack(a);
    EXPECT_FALSE(record.AcceptsLight(a));
    record.m_excludedLights.Clear();

    record.AccumulateLight(context, lightA); // not open: nothing
    record.BeginAccumulation(context, &layer);
    record.AccumulateLight(context, lightA);
    record.AccumulateLight(context, lightB);
    record.AccumulateSpotLightShadowed(context, lightA, nullptr, nullptr);
    record.AccumulatePointLightShadowed(context, lightB, nullptr, nullptr);
    EXPECT_EQ(record.m_acceptedLights, 2u);
    record.EndAccumulation(context, &layer);
    EXPECT_EQ(record.m_layer, nullptr);
}

TEST(RayTracingSettings, PixelsPerRayAndRayBudget)
{
    EXPECT_EQ(Fwd::DualLevelBrickmap::s_quality, 100u);
    EXPECT_EQ(Fwd::DualLevelBrickmap::s_rayBudget, 8u);
    EXPECT_EQ(Fwd::DualLevelBrickmap::GetPixelsPerRay(), 1u);
    EXPECT_EQ(Fwd::DualLevelBrickmap::GetRayBudget(), 8u * 262144u);
    const std::pair<uint32_t, uint32_t> pixels[] = {{100, 1}, {200, 1}, {50, 2}, {30, 3}, {1, 64}, {0, 64}, {2, 50}};
    for (const auto& [quality, expected] : pixels)
        EXPECT_EQ(Fwd::DualLevelBrickmap::GetPixelsPerRay(quality), expected) << quality;
    const std::pair<uint32_t, uint32_t> budgets[] = {
        {0, 262144}, {1, 262144}, {2, 524288}, {128, 33554432}, {200, 33554432}, {0x800 | 3, 786432}};
    for (const auto& [budget, expected] : budgets)
        EXPECT_EQ(Fwd::DualLevelBrickmap::GetRayBudget(budget), expected) << budget;
}

TEST(PoissonSamples, FixedSeedGivesOneWellSpreadSetInTheUnitDisc)
{
    static float first[256][4], second[256][4];
    Fwd::PoissonSamplesBuffer::GenerateSamples(first);
    Fwd::PoissonSamplesBuffer::GenerateSamples(second);
    EXPECT_EQ(std::memcmp(first, second, sizeof(first)), 0);
    float nearest = 1e30f;
    for (int i = 0; i < 256; ++i) {
        EXPECT_LE(first[i][0] * first[i][0] + first[i][1] * first[i][1], 1.0f) << i;
        EXPECT_EQ(first[i][2], 0.0f);
        EXPECT_EQ(first[i][3], 0.0f);
        for (int j = 0; j < i; ++j)
            nearest = std::fmin(nearest, std::hypot(first[i][0] - first[j][0], first[i][1] - first[j][1]));
    }
    // A uniform random set of 256 points in the disc has pairs far closer than this.
    EXPECT_GT(nearest, 0.05f);
}

// ---------------------------------------------------------------------------------------
// GPU: construction and sharing
// ---------------------------------------------------------------------------------------

using DeferredRendererGpuTest = Orvane::Test::FwdGpuTest;

namespace {

const Orvane::Fx::EffectVariable* FindVariable(const Fwd::BaseShader& effect, const char* name, const char* semantic)
{
    for (const Orvane::Fx::EffectVariable& v : effect.GetEffect()->Reflection().variables)
        if ((name && v.name == name) || (semantic && v.semantic == semantic))
            return &v;
    return nullptr;
}

bool HasConstantBuffer(const Fwd::BaseShader& effect, const char* name, uint32_t* size)
{
    for (const Orvane::Fx::ConstantBufferDesc& cb : effect.GetEffect()->Reflection().constantBuffers)
        if (cb.name == name) {
            *size = cb.hlslSize;
            return true;
        }
    return false;
}

} // namespace

TEST_F(DeferredRendererGpuTest, ConstructionCreatesBuffersArgumentsAndSharedObjects)
{
    auto* renderer = new Renderer();
    for (D3D11::StructuredBuffer* buffer :
         {renderer->m_deferredLightBuffer, renderer->m_areaLightBuffer, renderer->m_scatteringLightBuffer}) {
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetElementCount(), 128u);
        EXPECT_EQ(buffer->GetStride(), 512u);
        EXPECT_EQ(buffer->GetDesc().Usage, Orvane::Gpu::USAGE_DYNAMIC);
        EXPECT_EQ(buffer->GetUAV(), nullptr);
        EXPECT_NE(buffer->GetShaderView(), nullptr);
    }
    ASSERT_NE(renderer->m_directionalLightBuffer, nullptr);
    EXPECT_GE(renderer->m_directionalLightBuffer->GetSize(), 12304);
    const D3D11::DrawIndirectArgumentBuffer* arguments[] = {renderer->m_dispatchArgs, renderer->m_tileJobDispatchArgs,
                                                            renderer->m_rayHitDispatchArgs, renderer->m_drawArgs};
    const uint32_t kinds[] = {2, 2, 2, 0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(arguments[i], nullptr) << i;
        EXPECT_EQ(arguments[i]->GetKind(), kinds[i]) << i;
    }
    EXPECT_NE(renderer->m_generateDrawCall, nullptr);
    ASSERT_NE(renderer->m_ltcTransformTable, nullptr);
    ASSERT_NE(renderer->m_ltcMagnitudeTable, nullptr);
    EXPECT_EQ(renderer->m_ltcTransformTable->GetDesc().Width, 64u);
    EXPECT_EQ(renderer->m_ltcMagnitudeTable->GetDesc().Height, 64u);
    ASSERT_NE(renderer->m_areaLightSamplesBuffer, nullptr);
    EXPECT_GE(renderer->m_areaLightSamplesBuffer->GetSize(), 4096);
    ASSERT_NE(renderer->m_poissonSamplesBuffer, nullptr);
    EXPECT_EQ(renderer->m_poissonSamplesBuffer->GetSize(), 4096 + 16);
    ASSERT_NE(renderer->m_quadGeometry, nullptr);
    ASSERT_NE(renderer->m_tileQuadGeometry, nullptr);
    EXPECT_NE(renderer->m_tileQuadGeometry, renderer->m_quadGeometry);

    // Every shared effect exists under its name with the records' variables it declares.
    for (uint32_t i = 0; i < Renderer::kSharedEffectCount; ++i) {
        SCOPED_TRACE(Renderer::GetSharedEffectName(i));
        ASSERT_NE(renderer->Slot(i).m_shared, nullptr);
        EXPECT_EQ(renderer->Slot(i).m_shared, Renderer::GetSharedEffect(i));
        EXPECT_EQ(renderer->Slot(i).m_active, nullptr);
        if (i != Renderer::kShadows) { // the shadow maps' techniques have landed
            EXPECT_EQ(renderer->Slot(i).m_shared->GetNumTechniques(), 0u);
        }
    }
    const Fwd::BaseShader& lighting = *renderer->m_deferredLightingShader.m_shared;
    const auto* lights = FindVariable(lighting, "DeferredLightBuffer", nullptr);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->structuredStride, 512u);
    for (const char* semantic : {"CURRENTDEFERREDLIGHT", "DEFERREDLIGHTBATCH", "NUMDEFERREDLIGHTS", "NUMLIGHTSINBATCH",
                                 "LTCTRANSFORMTABLE", "LTCMAGNITUDETABLE", "DEPTHBUFFER", "NORMALBUFFER"})
        EXPECT_NE(FindVariable(lighting, nullptr, semantic), nullptr) << semantic;
    EXPECT_EQ(FindVariable(lighting, nullptr, "CURRENTDEFERREDLIGHT")->type.hlslSize, 512u);
    EXPECT_EQ(FindVariable(lighting, nullptr, "DEFERREDLIGHTBATCH")->type.hlslSize, 2048u);
    uint32_t size = 0;
    EXPECT_TRUE(HasConstantBuffer(lighting, "DirectionalLightBuffer", &size));
    EXPECT_EQ(size, 12304u);
    EXPECT_TRUE(HasConstantBuffer(lighting, "PoissonSamplesBuffer", &size));
    EXPECT_EQ(size, 4096u);

    // The first use makes the shared effect active.
    EXPECT_EQ(renderer->m_tileCullingShader.Use(), renderer->m_tileCullingShader.m_shared);
    delete renderer;
}

TEST_F(DeferredRendererGpuTest, RenderersShareEffectsQuadAndSamplesUntilTheLastGoes)
{
    auto* first = new Renderer();
    auto* second = new Renderer();
    for (uint32_t i = 0; i < Renderer::kSharedEffectCount; ++i) {
        ASSERT_NE(first->Slot(i).m_shared, nullptr) << i;
        EXPECT_EQ(first->Slot(i).m_shared, second->Slot(i).m_shared) << i;
        EXPECT_EQ(first->Slot(i).m_shared->GetRefCount(), 2u) << i;
    }
    EXPECT_EQ(first->m_quadGeometry, second->m_quadGeometry);
    EXPECT_EQ(Renderer::GetSharedQuad(), first->m_quadGeometry);
    EXPECT_EQ(first->m_quadGeometry->GetRefCount(), 2u);
    EXPECT_EQ(first->m_poissonSamplesBuffer, second->m_poissonSamplesBuffer);
    EXPECT_NE(first->m_deferredLightBuffer, second->m_deferredLightBuffer);
    Fwd::BaseShader* oldLighting = first->m_deferredLightingShader.m_shared;

    delete first;
    EXPECT_EQ(Renderer::GetSharedEffect(Renderer::kDeferredLighting), oldLighting);
    EXPECT_EQ(oldLighting->GetRefCount(), 1u);
    delete second;
    for (uint32_t i = 0; i < Renderer::kSharedEffectCount; ++i)
        EXPECT_EQ(Renderer::GetSharedEffect(i), nullptr) << i;
    EXPECT_EQ(Renderer::GetSharedQuad(), nullptr);
    EXPECT_EQ(Fwd::PoissonSamplesBuffer::Get(), nullptr);

    auto* third = new Renderer();
    for (uint32_t i = 0; i < Renderer::kSharedEffectCount; ++i) {
        EXPECT_NE(Renderer::GetSharedEffect(i), nullptr) << i;
        EXPECT_EQ(third->Slot(i).m_shared->GetRefCount(), 1u) << i;
    }
    EXPECT_NE(Renderer::GetSharedQuad(), nullptr);
    delete third;
}

TEST_F(DeferredRendererGpuTest, PoissonBufferHoldsTheGeneratedSamples)
{
    Fwd::PoissonSamplesBuffer* buffer = Fwd::PoissonSamplesBuffer::Acquire();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Fwd::PoissonSamplesBuffer::Acquire(), buffer);
    EXPECT_EQ(buffer->GetRefCount(), 2u);
    Fwd::PoissonSamplesBuffer* again = buffer;
    Fwd::PoissonSamplesBuffer::ReleaseShared(again);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(Fwd::PoissonSamplesBuffer::Get(), buffer);
    Fwd::PoissonSamplesBuffer::ReleaseShared(buffer);
    EXPECT_EQ(Fwd::PoissonSamplesBuffer::Get(), nullptr);
}

} // namespace DeferredRendererTests
