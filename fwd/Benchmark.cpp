#include "fwd/Benchmark.h"

#include "Core/System/Log.h"
#include "d3d11/GpuQuery.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/FieldFluidAffectorNode.h"
#include "fwd/FieldNode.h"
#include "fwd/FieldPrimitiveEmitterNode.h"
#include "fwd/FieldRenderNode.h"
#include "fwd/LightNode.h"
#include "fwd/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Scene.h"
#include "platform/gpu/Format.h"
#include "scenegraph/BaseCameraNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace {

constexpr const char* kModule = "Benchmark";
constexpr double kPi = 3.14159265358979323846;

void SetTransform(Scenegraph::Node& node, uint32_t channel, float value)
{
    node.GetTransformEnvelope(channel)->SetDefaultValue(value);
}

} // namespace

Benchmark::Benchmark()
{
    m_start = new D3D11::TimeStampQuery();
    m_start->Create();
    m_end = new D3D11::TimeStampQuery();
    m_end->Create();
}

Benchmark::~Benchmark()
{
    ClearScene();
    if (m_renderManager)
        m_renderManager->Release();
    m_start->Release();
    m_end->Release();
}

// ---- results ------------------------------------------------------------------------------------------

int32_t Benchmark::GetCategoryCount() { return kTestCount; }

double Benchmark::GetCategoryScore(int32_t category)
{
    return category >= 0 && category < kTestCount ? m_results[category] : 0.0;
}

double Benchmark::GetTotalScore() { return m_results[0] + m_results[1] + m_results[2]; }

std::string Benchmark::GetCategoryName(int32_t category)
{
    switch (category) {
    case kTestLighting:
        return "Lighting";
    case kTestParticles:
        return "Particles";
    case kTestFields:
        return "Fields";
    default:
        return std::string();
    }
}

double Benchmark::TrimmedMean(const double* samples, uint32_t count)
{
    if (!samples || count == 0)
        return 0.0;
    const double smallest = *std::min_element(samples, samples + count);
    const double largest = *std::max_element(samples, samples + count);
    double sum = 0.0;
    double all = 0.0;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        all += samples[i];
        if (samples[i] > smallest && samples[i] < largest) {
            sum += samples[i];
            ++kept;
        }
    }
    // Nothing strictly between the extremes: every sample counts rather than none.
    return kept > 0 ? sum / kept : all / count;
}

double Benchmark::SampleSeconds(uint64_t startTicks, uint64_t endTicks, uint64_t frequency)
{
    if (frequency == 0) {
        ORV_WARNING(kModule) << "time stamp frequency is 0, sample counted as 0";
        return 0.0;
    }
    const uint64_t ticks = endTicks - startTicks;
    return static_cast<double>(ticks) / static_cast<double>(frequency) / kFramesPerSample;
}

// ---- running ------------------------------------------------------------------------------------------

void Benchmark::Run()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || (!device->GetOutputTarget() && !device->GetPresentTarget()))
        return;
    m_results[kTestLighting] = RunTest(&Benchmark::BuildLightingScene, true);
    m_results[kTestParticles] = RunTest(&Benchmark::BuildParticlesScene, false);
    m_results[kTestFields] = RunTest(&Benchmark::BuildFieldsScene, true);
    if (m_renderManager) {
        m_renderManager->Release();
        m_renderManager = nullptr;
    }
}

double Benchmark::RunTest(void (Benchmark::*build)(), bool prepareNodes)
{
    (this->*build)();
    if (prepareNodes)
        PrepareSceneNodes();
    double samples[kSamplesPerTest];
    for (double& sample : samples)
        sample = MeasureScene();
    ClearScene();
    return TrimmedMean(samples, kSamplesPerTest);
}

double Benchmark::MeasureScene()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!m_scene || !cache)
        return 0.0;
    D3D11::RenderTarget* target =
        cache->LockRenderTarget(static_cast<int32_t>(kTargetWidth), static_cast<int32_t>(kTargetHeight),
                                Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!target) {
        ORV_WARNING(kModule) << "unable to borrow the benchmark's render target";
        return 0.0;
    }
    if (!m_renderManager)
        m_renderManager = new RenderManager();
    TellNodesInactive();

    m_start->Take();
    RenderContext context;
    for (uint32_t frame = 0; frame < kFramesPerSample; ++frame) {
        const double time = frame * kFrameDuration;
        target->Clear(0);
        device->PushRenderTargets(&target, 1, nullptr, false);
        context.Reset();
        context.m_deltaTime = static_cast<float>(kFrameDuration);
        context.m_viewportRect =
            PixelRect{0, 0, static_cast<int32_t>(kTargetWidth), static_cast<int32_t>(kTargetHeight)};
        context.m_outputRect = context.m_viewportRect;
        RenderSceneView(context, *m_renderManager, time);
        device->PopRenderTargets();
        m_renderManager->BeginFrame();
    }
    m_end->Take();
    m_start->Resolve();
    m_end->Resolve();

    cache->UnlockRenderTarget(target);
    TellNodesInactive();
    return SampleSeconds(m_start->GetTicks(), m_end->GetTicks(), m_start->GetFrequency());
}

void Benchmark::TellNodesInactive()
{
    for (uint32_t i = 0; i < m_nodes.GetCount(); ++i)
        (*m_nodes.At(i))->OnInactive();
}

// ---- the scenes ---------------------------------------------------------------------------------------------

template <class T>
T* Benchmark::AddNode(Scenegraph::BaseNode* parent)
{
    T* node = new T();
    node->SetStartTime(0.0);
    node->SetEndTime(kActiveEndTime);
    m_nodes.PushBack(node);
    if (!parent->IsChild(node))
        parent->AddChild(node);
    return node;
}

void Benchmark::BeginScene()
{
    ClearScene();
    m_scene = CreateRendererScene();
    Scenegraph::Node* root = m_scene->GetRoot();
    root->SetStartTime(0.0);
    root->SetEndTime(kActiveEndTime);
    auto* camera = AddNode<Scenegraph::CameraNode>(root);
    SetTransform(*camera, Scenegraph::Node::kPositionZ, -5.0f);
}

void Benchmark::BuildLightingScene()
{
    BeginScene();
    Scenegraph::Node* root = m_scene->GetRoot();
    for (int32_t i = 0; i < 10; ++i) {
        auto* primitive = AddNode<Primitive3DNode>(root);
        SetTransform(*primitive, Scenegraph::Node::kPositionX, static_cast<float>(i - 5));
        primitive->m_subdivisionsX.SetDefaultValue(60.0f);
        primitive->m_subdivisionsY.SetDefaultValue(60.0f);
    }
    for (int32_t i = 0; i < 10; ++i) {
        auto* light = AddNode<LightNode>(root);
        SetTransform(*light, Scenegraph::Node::kPositionX, static_cast<float>(0.1 * i - 0.5));
        SetTransform(*light, Scenegraph::Node::kPositionY, 0.5f);
        SetTransform(*light, Scenegraph::Node::kPositionZ, -1.5f);
        SetTransform(*light, Scenegraph::Node::kRotationHeading, static_cast<float>(kPi / 4.0));
        light->m_brightness.SetDefaultValue(2.0f);
        light->m_lightType = LightNode::kLightArea;
    }
    for (int32_t i = 0; i < 4; ++i) {
        auto* light = AddNode<LightNode>(root);
        SetTransform(*light, Scenegraph::Node::kPositionX, static_cast<float>(0.1 * i - 0.5));
        SetTransform(*light, Scenegraph::Node::kPositionY, 0.0f);
        SetTransform(*light, Scenegraph::Node::kPositionZ, -3.0f);
        SetTransform(*light, Scenegraph::Node::kRotationHeading, static_cast<float>(kPi / 12.0));
        light->m_brightness.SetDefaultValue(2.0f);
        light->m_shadowSoftness.SetDefaultValue(1.0f);
        light->m_lightType = LightNode::kLightSpot;
        light->m_castsShadows = true;
    }
}

void Benchmark::BuildParticlesScene()
{
    BeginScene();
    AddNode<ParticleGPUNode>(m_scene->GetRoot())->Reset(kParticleCount);
}

void Benchmark::BuildFieldsScene()
{
    BeginScene();
    auto* field = AddNode<FieldNode>(m_scene->GetRoot());
    field->m_resolution[0] = 256;
    field->m_resolution[1] = 256;
    field->m_resolution[2] = 256;
    field->m_mode = 1;
    auto* emitter = AddNode<FieldPrimitiveEmitterNode>(field);
    emitter->m_mode = 1;
    emitter->m_radiusInner.SetDefaultValue(0.5f);
    AddNode<ParticleGPUCurlNoiseAffectorNode>(field)->m_curlNoiseAmount.SetDefaultValue(0.1f);
    AddNode<FieldFluidAffectorNode>(field)->m_mode = 1;
    AddNode<FieldRenderNode>(field);
}

void Benchmark::ClearScene()
{
    // The scene's root only points at its children, so the scene goes first.
    delete m_scene;
    m_scene = nullptr;
    for (uint32_t i = 0; i < m_nodes.GetCount(); ++i)
        delete *m_nodes.At(i);
    m_nodes.Clear();
}

// ---- the renderer scene ---------------------------------------------------------------------------------

Scene* Benchmark::CreateRendererScene()
{
    // The benchmark's scenes render deferred, with linear-space lighting, high dynamic range
    // and the switch the scene carries to the deferred renderer.
    Scene* scene = new Scene(1);
    scene->m_deferredRendering = 1;
    scene->m_linearSpaceLighting = 1;
    scene->m_highDynamicRange = 1;
    scene->m_reservedSwitch = 1;
    return scene;
}

void Benchmark::PrepareSceneNodes()
{
    // The root stands for the scene's registered nodes, as the layer graph registers them.
    m_scene->ClearRegisteredNodes();
    m_scene->AddRegisteredNode(m_scene->GetRoot());
    m_scene->PrepareNodes();
}

void Benchmark::RenderSceneView(RenderContext& context, RenderManager& renderManager, double time)
{
    ViewTimes times;
    times.m_time = time;
    times.m_secondTime = time;
    times.m_deltaTime = kFrameDuration;
    times.m_globalTime = time;
    m_scene->RenderView(context, renderManager, times, false);
}

} // namespace Orvane::Fwd
