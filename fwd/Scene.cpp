#include "fwd/Scene.h"

#include "Core/Math/Colour.h"
#include "Core/Math/HashRandom.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/RenderAbort.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <vector>

namespace Orvane::Fwd {

namespace SceneView {

// The time a time-source node publishes until one does: larger than any time.
constexpr double kNoTimeSource = 3.4028235e38;

// The shared render manager and textured-quad drawer; each lives while it has users.
RenderManager* g_renderManager = nullptr;
D3D11::DrawTexturedQuad* g_texturedQuad = nullptr;

void ReduceTimesToFloat(Scenegraph::RenderContext& context)
{
    context.m_time = static_cast<float>(context.m_time);
    context.m_secondTime = static_cast<float>(context.m_secondTime);
    context.m_deltaTime = static_cast<float>(context.m_deltaTime);
    context.m_globalTime = static_cast<float>(context.m_globalTime);
}

void TimerBegin(const char* section)
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->Begin(section, nullptr);
}

void TimerEnd()
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->End();
}

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// The context's sampling values, which its reset would put back to their defaults but
// which belong to the whole view.
struct Sampling {
    uint8_t m_switch = 0;
    uint32_t m_counter = 0;
    uint32_t m_samplesPerStep = 1;
    uint32_t m_timeSteps = 1;
    float m_jitter[2] = {0.0f, 0.0f};

    void Save(RenderContext& context)
    {
        m_switch = context.SubSampling();
        m_counter = context.AccumulatedSamples();
        m_samplesPerStep = context.SamplesPerStep();
        m_timeSteps = context.TimeSteps();
        m_jitter[0] = context.m_subPixelJitter[0];
        m_jitter[1] = context.m_subPixelJitter[1];
    }
    void Restore(RenderContext& context) const
    {
        context.SubSampling() = m_switch;
        context.AccumulatedSamples() = m_counter;
        context.SamplesPerStep() = m_samplesPerStep;
        context.TimeSteps() = m_timeSteps;
        context.m_subPixelJitter[0] = m_jitter[0];
        context.m_subPixelJitter[1] = m_jitter[1];
    }
};

// The radical inverse of k in the base: its digits, least significant first, weighted
// 1/base, 1/base^2, ... (single precision).
float RadicalInverse(uint32_t k, uint32_t base)
{
    const float step = 1.0f / static_cast<float>(base);
    float weight = step;
    float value = 0.0f;
    while (k) {
        value += static_cast<float>(k % base) * weight;
        k /= base;
        weight *= step;
    }
    return value;
}

// A small offset in -0.1..0.1 per sample number.
float JitterOffset(uint32_t n)
{
    return static_cast<float>(Core::HashRandom::Hash(n)) * 0.2f * 0x1p-32f - 0.1f;
}

Scenegraph::BaseNode* TopMostAncestor(Scenegraph::BaseNode* node)
{
    // A parent cycle would be a damaged graph: the walk stops after as many steps as any
    // real chain of parents could take.
    for (uint32_t guard = 0; node && node->GetParents().GetCount() > 0 && guard < 65536; ++guard)
        node = node->GetParents().At(0);
    return node;
}

bool IsTopLevelVideoProcessing(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(VideoProcessingBaseNode::kTypeId) && node->GetParents().GetCount() == 0;
}

// Orders the nodes so that each comes after the nodes it takes its images from (their
// top-most ancestors standing in for nodes below the top level).
void OrderAfterSources(std::vector<Scenegraph::BaseNode*>& nodes)
{
    constexpr uint32_t kMaxSources = 1024;
    std::vector<Scenegraph::BaseNode*> buffer(kMaxSources);
    std::vector<Scenegraph::BaseNode*> sources;
    const size_t count = nodes.size();
    for (size_t pass = 0; pass < count; ++pass) {
        bool moved = false;
        for (size_t position = 0; position < count; ++position) {
            Scenegraph::BaseNode* node = nodes[position];
            Scenegraph::NodeList list(buffer.data(), kMaxSources);
            node->GetSourceNodes(list);
            sources.clear();
            for (uint32_t i = 0; i < list.GetStoredCount(); ++i) {
                Scenegraph::BaseNode* source = TopMostAncestor(list.At(i));
                if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
                    sources.push_back(source);
            }
            size_t last = position;
            for (size_t later = position + 1; later < count; ++later)
                if (std::find(sources.begin(), sources.end(), nodes[later]) != sources.end())
                    last = later;
            if (last == position)
                continue;
            std::rotate(nodes.begin() + static_cast<std::ptrdiff_t>(position),
                        nodes.begin() + static_cast<std::ptrdiff_t>(position) + 1,
                        nodes.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            moved = true;
        }
        if (!moved)
            break;
    }
}

} // namespace SceneView

// ---------------------------------------------------------------------------------------
// construction
// ---------------------------------------------------------------------------------------

Scene::Scene(uint8_t creatorArgument) : m_creatorArgument(creatorArgument)
{
    m_backdropEmissiveness.m_name = "Backdrop Emissiveness";
    m_backdropGlow.m_name = "Backdrop Glow";
    m_layerAlpha.m_name = "Layer Alpha";
    if (SceneView::g_renderManager)
        SceneView::g_renderManager->AddRef();
    else
        SceneView::g_renderManager = new RenderManager();
    m_renderManager = SceneView::g_renderManager;
    m_generateJob = new DualLevelBrickmapGenerateJob(&m_brickmap);
    m_texturedQuad = AcquireTexturedQuad();
    m_imagePlane = new ImagePlaneNode();
    m_fullScreenTriangle = CreateFullScreenTriangle();
}

Scene::~Scene()
{
    // A view not yet released leaves this scene's layer and jobs in the shared manager's
    // lists, which outlive the scene when other scenes hold the manager: release them now.
    if (m_renderManager && m_renderManager->GetRefCount() > 1 &&
        (m_mainLayer.m_usageRefCount > 0 || (m_generateJob && m_generateJob->m_usageRefCount > 0)))
        m_renderManager->BeginFrame();
    if (m_renderManager && m_renderManager->Release() == 0 && SceneView::g_renderManager == m_renderManager)
        SceneView::g_renderManager = nullptr;
    m_renderManager = nullptr;
    ReleaseTexturedQuad(m_texturedQuad);
    m_texturedQuad = nullptr;
    if (m_editorRenderer)
        m_editorRenderer->Release();
    if (m_generateJob)
        m_generateJob->Release();
    delete m_imagePlane;
    if (m_fullScreenTriangle)
        m_fullScreenTriangle->Release();
    ReleasePickingBuffers();
}

D3D11::DrawTexturedQuad* Scene::AcquireTexturedQuad()
{
    if (SceneView::g_texturedQuad) {
        SceneView::g_texturedQuad->AddRef();
        return SceneView::g_texturedQuad;
    }
    if (!D3D11::RenderDevice::CurrentDevice())
        return nullptr;
    SceneView::g_texturedQuad = new D3D11::DrawTexturedQuad();
    SceneView::g_texturedQuad->Create();
    return SceneView::g_texturedQuad;
}

void Scene::ReleaseTexturedQuad(D3D11::DrawTexturedQuad* quad)
{
    if (quad && quad->Release() == 0 && quad == SceneView::g_texturedQuad)
        SceneView::g_texturedQuad = nullptr;
}

RenderManager* Scene::GetSharedRenderManager() { return SceneView::g_renderManager; }

uint8_t Scene::GetManagerMultisampling(const RenderManager& manager) { return manager.m_multisampling; }

// ---------------------------------------------------------------------------------------
// nodes
// ---------------------------------------------------------------------------------------

void Scene::Reset()
{
    // Every registered node's records are dropped before any are created, so a node
    // reached from several registered nodes keeps a record for every path.
    const uint32_t count = m_registeredNodes.GetCount();
    for (uint32_t i = 0; i < count; ++i)
        if (Scenegraph::BaseNode* node = *m_registeredNodes.At(i))
            node->ResetInstances();
    for (uint32_t i = 0; i < count; ++i)
        if (Scenegraph::BaseNode* node = *m_registeredNodes.At(i))
            node->ResetTransforms(nullptr);
    for (uint32_t i = 0; i < count; ++i)
        if (Scenegraph::BaseNode* node = *m_registeredNodes.At(i))
            node->RecurseHook(nullptr);
}

void Scene::OnGraphRebuilt() { PrepareNodes(); }

void Scene::PrepareNodes()
{
    Reset();

    // Nodes with parents, and every other kind, keep their order ahead of the top-level
    // video-processing nodes, which follow the nodes they take their images from.
    std::vector<Scenegraph::BaseNode*> first;
    std::vector<Scenegraph::BaseNode*> ordered;
    for (uint32_t i = 0; i < m_registeredNodes.GetCount(); ++i) {
        Scenegraph::BaseNode* node = *m_registeredNodes.At(i);
        (SceneView::IsTopLevelVideoProcessing(node) ? ordered : first).push_back(node);
    }
    if (!ordered.empty()) {
        SceneView::OrderAfterSources(ordered);
        m_registeredNodes.Clear();
        for (Scenegraph::BaseNode* node : first)
            m_registeredNodes.PushBack(node);
        for (Scenegraph::BaseNode* node : ordered)
            m_registeredNodes.PushBack(node);
    }

    m_root.ResetInstances();
    m_root.ResetTransforms(nullptr);
    m_root.RecurseHook(nullptr);
    m_brickmap.ReleaseBuffers();
}

Scenegraph::EditorObjectRenderer* Scene::GetEditorObjectRenderer()
{
    // Made on first use: it builds the editor's effect and geometries, which a scene that
    // never draws gizmos or grids (every scene of the player) does not need.
    if (!m_editorRenderer)
        m_editorRenderer = new EditorObjectRenderer();
    return m_editorRenderer;
}

bool Scene::Pick(PickResult& result, const Core::Vector2& point)
{
    result = PickResult();
    DeferredRenderer* deferred = m_renderManager ? m_renderManager->GetDeferredRenderer() : nullptr;
    if (!m_picking || !deferred || (!m_pickingBuffers[0] && !m_pickingBuffers[1]))
        return false;
    RenderContext context;
    context.m_renderManager = m_renderManager;
    context.m_view = m_previousView;
    context.m_projection = m_previousProjection;
    context.m_previousView = m_previousView;
    context.m_previousProjection = m_previousProjection;
    context.UpdateViewProjectionMatrices();
    context.m_pickPosition = point;
    D3D11::RenderTarget* target = m_pickingBuffers[0] ? m_pickingBuffers[0] : m_pickingBuffers[1];
    float depth = 1.0f;
    const uint64_t value = deferred->EvaluatePicking(result.m_position, depth, context, point, target, m_pickingDepth);
    result.m_objectValue = value;
    result.m_value = depth;
    result.m_node = FindPickedNode(value);
    m_pickedNode = result.m_node;
    return result.m_node != nullptr;
}

Scenegraph::BaseNode* Scene::FindPickedNode(uint64_t value) const
{
    // The picking pass stores the address of the drawing node; it is only taken as a node
    // when it is one of the scene's registered nodes, never trusted as a pointer on its own.
    if (!value)
        return nullptr;
    const Core::DynamicArray<Scenegraph::BaseNode*>& nodes = GetRegisteredNodes();
    for (uint32_t i = 0; i < nodes.GetCount(); ++i)
        if (Scenegraph::BaseNode* node = *nodes.At(i); node && reinterpret_cast<uintptr_t>(node) == value)
            return node;
    return nullptr;
}

bool Scene::PickAtPoint(Scenegraph::BaseNode*& result, const Core::Vector2& point, Core::Vector3& hitPosition)
{
    PickResult pick;
    const bool hit = Pick(pick, point);
    result = pick.m_node;
    if (hit)
        hitPosition = pick.m_position;
    return hit;
}

void Scene::ReleaseDeviceResources()
{
    m_brickmap.ReleaseBuffers();
    m_mainLayer.ReleaseDenoiserTargets();
}

void Scene::ResetTemporalState(int32_t mode)
{
    if (mode == 0) {
        m_mainLayer.ResetDenoisers();
        m_lastRefinementCounter = 0;
    }
    for (uint32_t i = 0; i < m_animatedNodes.GetCount(); ++i)
        if (Scenegraph::BaseNode* node = *m_animatedNodes.At(i))
            node->ResetAccumulation();
}

void Scene::ReleaseFrame(RenderContext&)
{
    if (m_renderManager)
        m_renderManager->BeginFrame();
}

void Scene::VisitNodesWithContext(RenderContext& context) { m_root.UpdateAnimationTree(context); }

void Scene::DrawTransformGizmoCallback(RenderContext& context, void* data)
{
    auto* scene = static_cast<Scene*>(data);
    Scenegraph::EditorObjectRenderer* renderer = scene ? scene->GetEditorObjectRenderer() : nullptr;
    if (!renderer || context.m_suppressGizmo != 0)
        return;
    // The scene's grid: 20 units each way with two lines a unit, across its gizmo axis.
    renderer->DrawGrid(&context, scene->m_gizmoMode, 20, 2, 1);
}

// ---------------------------------------------------------------------------------------
// single-sample entry points
// ---------------------------------------------------------------------------------------

void Scene::RenderView(RenderContext& context, RenderManager& renderManager, const ViewTimes& times,
                       bool includeInactive)
{
    context.m_renderManager = &renderManager;
    RunView(context, renderManager, times, includeInactive, &context, &renderManager);
}

void Scene::RenderView(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                       const ViewTimes& times, bool includeInactive)
{
    RunView(context, renderManager, times, includeInactive, nullptr, nullptr);
}

void Scene::RunView(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                    const ViewTimes& times, bool includeInactive, RenderContext* fwdContext, RenderManager* frame)
{
    renderManager.m_renderInactiveNodes = includeInactive ? 1 : 0;
    context.m_parentStack.Clear();
    context.m_time = times.m_time;
    context.m_secondTime = times.m_secondTime;
    context.m_deltaTime = times.m_deltaTime;
    context.m_globalTime = times.m_globalTime;
    context.m_timeSourceTime = SceneView::kNoTimeSource;

    m_root.PropagateTime(nullptr, &context, &renderManager);
    SceneView::ReduceTimesToFloat(context);
    if (frame)
        frame->BeginFrame();
    TraverseNodes(context, renderManager, fwdContext);
    if (!frame || !fwdContext)
        return;
    frame->PrepareDrawcalls(*fwdContext);
    SceneView::TimerBegin("SceneRenderScene");
    frame->RunPreRenderJobs(*fwdContext);
    frame->ExecuteRenderPasses(*fwdContext);
    frame->RunPostRenderJobs(*fwdContext);
    SceneView::TimerEnd();
}

void Scene::TraverseNodes(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                          RenderContext* fwdContext)
{
    context.m_parentStack.Clear();
    context.m_nodePaths.Clear();
    context.m_instances.Clear();

    for (uint32_t i = 0; i < m_animatedNodes.GetCount(); ++i)
        if (Scenegraph::BaseNode* node = *m_animatedNodes.At(i))
            node->UpdateAnimationTime(context);

    // Each registered node is evaluated at the sub-sample's times: the evaluation leaves
    // the node's local time in the context, so the times are put back after each.
    const double time = context.m_time;
    const double secondTime = context.m_secondTime;
    const double timeSourceTime = context.m_timeSourceTime;
    for (uint32_t i = 0; i < m_registeredNodes.GetCount(); ++i) {
        Scenegraph::BaseNode* node = *m_registeredNodes.At(i);
        if (!node)
            continue;
        context.m_parentStack.PushBack(&m_root);
        node->EvaluateTransform(nullptr, context);
        SceneView::ReduceTimesToFloat(context);
        node->IsActive(context, renderManager);
        context.m_parentStack.PopBack();
        context.m_time = time;
        context.m_secondTime = secondTime;
        context.m_timeSourceTime = timeSourceTime;
    }

    if (fwdContext) {
        fwdContext->m_lights.Clear();
        fwdContext->m_envmaps.Clear();
    }
    SetupCamera(context, m_viewAspectRatio);
    if (fwdContext) {
        RenderContext& c = *fwdContext;
        if (c.m_viewMultiViewSet.m_count == 0) {
            c.m_viewMultiViewSet.m_eyePositions[0][0] = c.m_eyePosition.x;
            c.m_viewMultiViewSet.m_eyePositions[0][1] = c.m_eyePosition.y;
            c.m_viewMultiViewSet.m_eyePositions[0][2] = c.m_eyePosition.z;
            c.m_viewMultiViewSet.m_eyePositions[0][3] = 1.0f;
        }
        MultiViewSet::Restore(c.m_activeMultiViewSet, c.m_viewMultiViewSet);
        MultiViewSet::Restore(m_mainLayer.m_multiViewSet, c.m_viewMultiViewSet);
    }
    context.m_parentStack.Clear();
    m_root.BeginFrame(nullptr, &context, &renderManager);
    if (fwdContext) {
        RenderContext& c = *fwdContext;
        MultiViewSet::Restore(c.m_activeMultiViewSet, c.m_viewMultiViewSet);
        MultiViewSet::Restore(m_mainLayer.m_multiViewSet, c.m_viewMultiViewSet);
        std::copy(std::begin(m_backgroundColour), std::end(m_backgroundColour), m_mainLayer.m_backgroundColour);
        c.m_currentRenderLayer = &m_mainLayer;
        c.m_renderLayerTargets.Clear();
        RenderLayerTarget target;
        target.m_layer = &m_mainLayer;
        c.m_renderLayerTargets.Add(target);
        m_mainLayer.m_cameraPosition[0] = c.m_eyePosition.x;
        m_mainLayer.m_cameraPosition[1] = c.m_eyePosition.y;
        m_mainLayer.m_cameraPosition[2] = c.m_eyePosition.z;
    }
    m_root.Update(nullptr, &context, &renderManager);
}

// ---------------------------------------------------------------------------------------
// the view
// ---------------------------------------------------------------------------------------

void Scene::RenderView(RenderContext& context, bool includeAll)
{
    if (m_compositeBlendMode == 9)
        return;
    RenderManager* manager = m_renderManager;
    if (!manager)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();

    PixelRect& output = context.m_outputRect;
    if (output.m_x1 == output.m_x0) {
        output.m_x0 = 0;
        output.m_x1 = device ? static_cast<int32_t>(device->GetViewport().Width) : 0;
    }
    if (output.m_y1 == output.m_y0) {
        output.m_y0 = 0;
        output.m_y1 = device ? static_cast<int32_t>(device->GetViewport().Height) : 0;
    }
    if (context.m_viewportRect.m_x1 <= context.m_viewportRect.m_x0 ||
        context.m_viewportRect.m_y1 <= context.m_viewportRect.m_y0)
        context.m_viewportRect = output;

    ReleasePickingBuffers();

    const int32_t outputWidth = output.m_x1 - output.m_x0;
    const int32_t outputHeight = output.m_y1 - output.m_y0;
    if (m_fixedAspect)
        m_viewAspectRatio = m_aspectRatio;
    else if (outputHeight != 0)
        m_viewAspectRatio = static_cast<float>(outputWidth) / static_cast<float>(outputHeight);

    // Blend modes 7 and 10 read what lies under the view.
    D3D11::RenderTarget* backdrop = nullptr;
    D3D11::RenderTargetCache* cache = SceneView::Cache();
    if ((m_compositeBlendMode == 7 || m_compositeBlendMode == 10) && cache &&
        device->GetRenderTargetStack().GetDepth() > 0) {
        D3D11::RenderTarget* current = device->GetRenderTargetStack().GetRenderTarget(0);
        if (current && current->GetTexture() && current->GetTexture()->GetTexture2D()) {
            const Gpu::Texture2DDesc& desc = current->GetDesc();
            backdrop = cache->LockRenderTarget(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height),
                                               desc.Format, 1);
            if (backdrop && backdrop->GetTexture()) {
                Gpu::Context* gpu = device->GetDeviceContext();
                if (desc.SampleDesc.Count < 2)
                    gpu->CopyResource(backdrop->GetTexture()->GetTexture2D(), current->GetTexture()->GetTexture2D());
                else
                    gpu->ResolveSubresource(backdrop->GetTexture()->GetTexture2D(), 0,
                                            current->GetTexture()->GetTexture2D(), 0, desc.Format);
            }
        }
    }
    m_mainLayer.SetSourceTarget(backdrop);

    SceneView::TimerBegin("NodeHierarchyRender");

    DeferredRenderer* deferred = manager->GetDeferredRenderer();
    if (deferred) {
        deferred->m_csBuffersShader.m_active =
            m_lightingShader ? m_lightingShader : deferred->m_csBuffersShader.m_shared;
        deferred->m_shadowsShader.m_active = m_shadowShader ? m_shadowShader : deferred->m_shadowsShader.m_shared;
        deferred->m_reservedSwitch = m_reservedSwitch;
        deferred->m_ditherOutput = (m_ditherHighDynamicRange && m_highDynamicRange) ? 1 : 0;
    }
    DualLevelBrickmap* brickmap = m_raytracing ? &m_brickmap : nullptr;
    if (deferred)
        deferred->m_rayTracer = brickmap;
    context.m_brickMap = brickmap;

    // Sampling: time steps for motion blur, samples per step for the spatial jitter.
    const bool subSampling = context.SubSampling() != 0;
    const uint32_t steps = subSampling ? std::max(context.TimeSteps(), 1u) : 1u;
    const uint32_t samples = subSampling ? std::max(context.SamplesPerStep(), 1u) : 1u;
    context.AccumulatedSamples() = 0;
    D3D11::RenderTarget* accumulation = nullptr;
    if (subSampling && cache)
        accumulation = cache->LockRenderTarget(outputWidth, outputHeight, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);

    const float now = static_cast<float>(context.m_time);
    const float previousTime = static_cast<float>(context.m_secondTime);
    const float frameDelta = static_cast<float>(context.m_deltaTime);
    const float shutter = context.m_shutterLength;
    float step = 0.0f;
    float half = 0.0f;
    if (subSampling && frameDelta > 0.0f) {
        step = shutter / static_cast<float>(steps);
        half = shutter * 0.5f;
    }
    const float first = now - half;
    const float firstPrevious = previousTime - half;
    const float delta0 = std::max(frameDelta - shutter, 0.0f);
    const PixelRect viewport = context.m_viewportRect;

    SceneView::Sampling sampling;
    sampling.Save(context);
    bool aborted = false;
    for (uint32_t i = 0; i < steps && !aborted; ++i) {
        context.Reset();
        sampling.Restore(context);
        float t = static_cast<float>(i) * step + first;
        if (t < 0.0f && now >= 0.0f)
            t = 0.0f;
        float tp = static_cast<float>(i) * step + firstPrevious;
        if (tp < 0.0f && now >= 0.0f)
            tp = 0.0f;
        const float d = i == 0 ? delta0 : step;

        context.m_parentStack.Clear();
        context.m_timeSourceTime = SceneView::kNoTimeSource;
        context.m_time = t;
        context.m_secondTime = tp;
        context.m_deltaTime = d;
        context.m_globalTime = t;
        context.m_viewportRect = viewport;
        m_root.PropagateTime(nullptr, &context, manager);
        // A time node may have remapped the current time.
        const float current = static_cast<float>(context.m_time);
        const float previous = static_cast<float>((static_cast<double>(tp) - t) + context.m_time);
        context.m_time = current;
        context.m_secondTime = previous;
        context.m_deltaTime = d;
        context.m_globalTime = current;

        for (uint32_t j = 0; j < samples && !aborted; ++j) {
            const double sampleDelta = j > 0 ? 0.0 : d;
            manager->BeginFrame();
            context.m_viewportRect = viewport;
            context.m_deltaTime = sampleDelta;
            ApplyFrameSettings(context, includeAll);
            SetUpPasses(context);
            manager->m_picking = m_picking;
            context.m_viewMultiViewSet.Reset();
            // The main layer keeps no temporal denoisers yet: no history.
            context.m_denoiserHistory = 0;

            TraverseNodes(context, *manager, &context);

            if (context.m_subViewportSwitches[0] && context.m_subViewportSwitches[1]) {
                context.m_projection = context.CropProjectionToSubViewport(context.m_projection);
                context.m_previousProjection = context.CropProjectionToSubViewport(context.m_previousProjection);
            }
            if (m_drawTransformGizmo)
                AddGizmoDrawcalls(context);
            QueueBrickmapBuild(context);
            manager->PrepareDrawcalls(context);

            if (steps > 1 || samples > 1)
                if (RenderAbortCallback callback = GetRenderAbortCallback(); callback && !callback())
                    aborted = true;

            context.m_time = current;
            context.m_secondTime = previous;
            context.m_deltaTime = sampleDelta;
            context.m_globalTime = current;

            if (m_offscreenTarget)
                RenderOffscreen(context);
            else if (subSampling)
                RenderAccumulationSample(context, accumulation);
            else
                RenderScenePasses(context);

            if (m_clearAlpha && m_texturedQuad)
                m_texturedQuad->RenderClearAlphaQuad(Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f),
                                                     Core::Colour(1.0f, 1.0f, 1.0f, 1.0f));
            m_pickedNode = nullptr;
            if (m_picking && deferred)
                TakePickingBuffers();
        }
        sampling.m_counter = context.AccumulatedSamples();
    }

    if (accumulation) {
        if (deferred)
            deferred->CompositeAccumulationBuffer(context, *m_renderManager, accumulation, steps * samples);
        cache->UnlockRenderTarget(accumulation);
    }
    m_mainLayer.SetSourceTarget(nullptr);
    SceneView::TimerEnd();
}

void Scene::ApplyFrameSettings(RenderContext& context, bool includeAll)
{
    RenderManager& manager = *m_renderManager;
    std::copy(std::begin(m_backgroundColour), std::end(m_backgroundColour), context.m_backgroundColour);
    manager.m_includeAll = includeAll ? 1 : 0;
    manager.m_renderInactiveNodes = includeAll ? 1 : 0;
    manager.m_deferredShading = m_deferredRendering;

    const float time = static_cast<float>(context.m_time);
    m_backdropEmissiveness.Evaluate(time);
    m_backdropGlow.Evaluate(time);
    m_layerAlpha.Evaluate(time);
    context.m_backdropEmissiveness = m_backdropEmissiveness.GetValue();
    context.m_backdropGlow = m_backdropGlow.GetValue();
    context.m_renderManager = &manager;
    context.m_flipCulling = m_flipPolygonCulling;

    MaterialParameters& material = *manager.m_materialParameters.At(0);
    material.m_glowiness = context.m_backdropGlow;
    material.m_luminosity = context.m_backdropEmissiveness + 1.0f;

    manager.m_hdr = m_highDynamicRange;
    manager.m_multisampling = m_antialiasing;
    manager.m_linearSpaceLighting = m_linearSpaceLighting;
    manager.m_postProcessingEnabled = m_postProcessingEnabled;
    manager.m_wireframe = m_wireframe;
    manager.m_lightingEnabled = m_lightingEnabled;
    manager.m_viewportShadingMode = m_viewportShadingMode;
    manager.m_outputPremultipliedAlpha = m_outputPremultipliedAlpha;
    manager.m_sideBySideMode = m_sideBySideMode;
    manager.m_viewMode = m_viewMode;
    manager.m_instanceCulling = m_vrOptimisations ? 0 : 1;
    manager.m_textureRefresh = m_vrOptimisations ? 0 : 1;
    context.m_vrResolutionScale = m_vrOptimisations ? 0.5f : 1.0f;

    m_mainLayer.m_viewObject = nullptr;
    m_mainLayer.m_perFrameFlag = m_perFrameLayerFlag;
}

void Scene::SetUpMainLayer(RenderContext& context, bool deferred)
{
    std::copy(std::begin(m_backgroundColour), std::end(m_backgroundColour), m_mainLayer.m_backgroundColour);
    m_mainLayer.m_cameraPosition[0] = context.m_eyePosition.x;
    m_mainLayer.m_cameraPosition[1] = context.m_eyePosition.y;
    m_mainLayer.m_cameraPosition[2] = context.m_eyePosition.z;
    m_mainLayer.m_alphaMode = m_compositeBlendMode;
    m_mainLayer.m_alpha = m_layerAlpha.GetValue();
    m_mainLayer.m_showAlpha = (m_viewLayerAlpha || m_viewportShadingMode == 6) ? 1 : 0;
    m_mainLayer.m_compositeOrder = -1000.0f;
    m_mainLayer.m_applicationSwitch = m_applicationSwitch ? 0 : 1;
    m_mainLayer.m_deferred = deferred ? 1 : 0;
    m_mainLayer.m_alphaAwareResolve = m_blendAwareAntialiasing ? 1 : 0;
    m_renderManager->AddUsedRenderLayer(&m_mainLayer);
    context.m_currentRenderLayer = nullptr;
}

void Scene::SetUpPasses(RenderContext& context)
{
    RenderManager& manager = *m_renderManager;
    const auto create = [&](int32_t id, uint32_t clearFlags) {
        RenderPass* pass = manager.GetRenderPass(id);
        pass->m_clearFlags = clearFlags;
        pass->m_weight = 1.0f;
        pass->m_perLayer = 1;
        return pass;
    };
    if (m_deferredRendering) {
        if (m_zPrePass && !manager.FindRenderPass(RenderPass::kDeferredZPrePass)) {
            create(RenderPass::kDeferredZPrePass, 6);
            context.m_currentRenderLayer = nullptr;
        }
        if (!manager.FindRenderPass(RenderPass::kDeferredGBuffer)) {
            create(RenderPass::kDeferredGBuffer, m_zPrePass ? 1 : 7);
            SetUpMainLayer(context, true);
        }
        if (m_picking && !manager.FindRenderPass(RenderPass::kPicking))
            create(RenderPass::kPicking, 0);
        if (m_orderIndependentTransparency) {
            if (!manager.FindRenderPass(RenderPass::kAlphaOIT))
                create(RenderPass::kAlphaOIT, 0);
            manager.m_orderIndependentTransparency = 1;
        }
    } else {
        if (!manager.FindRenderPass(RenderPass::kForwardColour)) {
            RenderPass* pass = create(RenderPass::kForwardColour, m_clearColour ? 1 : 0);
            std::copy(std::begin(m_backgroundColour), std::end(m_backgroundColour), pass->m_clearColour);
            pass->m_weight = m_zPrePass ? 0.0f : 1.0f;
            pass->m_parameter = 0;
            SetUpMainLayer(context, false);
        }
        if (m_zPrePass && !manager.FindRenderPass(RenderPass::kForwardZPrePass)) {
            create(RenderPass::kForwardZPrePass, 0);
            context.m_currentRenderLayer = nullptr;
        }
        if (m_picking && !manager.FindRenderPass(RenderPass::kPicking))
            create(RenderPass::kPicking, 0);
    }
    if (!manager.FindRenderPass(RenderPass::kAlpha))
        create(RenderPass::kAlpha, 0);
}

void Scene::AddGizmoDrawcall(RenderContext& context)
{
    context.m_material.Reset();
    EffectDrawcall* drawcall = m_renderManager->AddEffectDrawcall(context, nullptr, nullptr);
    if (!drawcall)
        return;
    drawcall->m_lit = 0;
    drawcall->m_boundsTest = 0;
    drawcall->m_castsShadows = 0;
    drawcall->m_callback = &Scene::DrawTransformGizmoCallback;
    drawcall->m_callbackData = this;
    drawcall->m_ownerNode = &m_root;
}

void Scene::AddGizmoDrawcalls(RenderContext& context)
{
    const auto makeCurrent = [&context](RenderLayer* layer) {
        context.m_currentRenderLayer = layer;
        context.m_renderLayerTargets.Clear();
        RenderLayerTarget target;
        target.m_layer = layer;
        context.m_renderLayerTargets.Add(target);
    };
    AddGizmoDrawcall(context);
    if (m_sideBySideMode != 1 && m_sideBySideMode != 3)
        return;
    const Core::DynamicArray<RenderLayer*>& used = m_renderManager->m_usedLayers;
    for (uint32_t i = 0; i < used.GetCount(); ++i) {
        RenderLayer* layer = *used.At(i);
        if (!layer || layer->m_kind != 1)
            continue;
        makeCurrent(layer);
        AddGizmoDrawcall(context);
        makeCurrent(&m_mainLayer);
        break;
    }
}

void Scene::QueueBrickmapBuild(RenderContext& context)
{
    if (!m_raytracing || !(m_dynamicRaytracing || m_brickmap.IsMissingBuffers()))
        return;
    for (DualLevelBrickmap::Level& level : m_brickmap.m_levels)
        level.m_shader = m_generateShader ? m_generateShader : level.m_defaultShader;
    const bool outdated = m_brickmap.m_levels[0].m_buildTime != context.m_globalTime || m_lastRefinementCounter < 3;
    if (!((m_dynamicRaytracing && outdated) || m_brickmap.IsMissingBuffers()))
        return;
    if (RenderPass* pass = m_renderManager->FindRenderPass(RenderPass::kDeferredGBuffer))
        pass->AddPreJob(context, m_generateJob);
    else
        m_renderManager->AddPreRenderJob(context, m_generateJob);
}

// ---------------------------------------------------------------------------------------
// rendering the prepared frame
// ---------------------------------------------------------------------------------------

void Scene::RenderScenePasses(RenderContext& context)
{
    RenderManager& manager = *m_renderManager;
    SceneView::TimerBegin("SceneRenderScene");
    manager.RunPreRenderJobs(context);
    manager.ExecuteRenderPasses(context);
    manager.RunPostRenderJobs(context);
    m_lastRefinementCounter = context.m_refinementCounter;
    SceneView::TimerEnd();
}

void Scene::RenderOffscreen(RenderContext& context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = SceneView::Cache();
    D3D11::RenderTarget* target = m_offscreenTarget;
    if (!device || !cache || !target->GetView()) {
        RenderScenePasses(context);
        return;
    }
    D3D11::DepthStencil* depth = cache->LockDepthStencil(static_cast<int32_t>(target->GetWidth()),
                                                         static_cast<int32_t>(target->GetHeight()),
                                                         Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    Gpu::Context* gpu = device->GetDeviceContext();
    if (depth && depth->GetView())
        gpu->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
    gpu->ClearRenderTargetView(target->GetView(), m_backgroundColour);
    D3D11::RenderTarget* targets[1] = {target};
    const bool pushed = device->PushRenderTargets(targets, 1, depth, false);
    RenderScenePasses(context);
    if (pushed)
        device->PopRenderTargets();
    if (depth)
        cache->UnlockDepthStencil(depth);
    if (m_texturedQuad)
        m_texturedQuad->RenderQuad(target->GetTexture(), Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f), false,
                                   Core::Colour(1.0f, 1.0f, 1.0f, 1.0f), false, false, false);
}

void Scene::RenderAccumulationSample(RenderContext& context, D3D11::RenderTarget* accumulation)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = SceneView::Cache();
    const int32_t width = context.m_outputRect.m_x1 - context.m_outputRect.m_x0;
    const int32_t height = context.m_outputRect.m_y1 - context.m_outputRect.m_y0;
    D3D11::RenderTarget* colour = nullptr;
    D3D11::DepthStencil* depth = nullptr;
    bool pushed = false;
    if (device && cache && accumulation) {
        colour = cache->LockRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        depth = cache->LockDepthStencil(width, height, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        if (colour)
            colour->Clear(0);
        if (depth && depth->GetView())
            device->GetDeviceContext()->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL,
                                                              1.0f, 0);
        if (colour) {
            D3D11::RenderTarget* targets[1] = {colour};
            pushed = device->PushRenderTargets(targets, 1, depth, false);
        }
    }

    context.m_time = static_cast<float>(context.m_time);
    context.m_secondTime = static_cast<float>(context.m_secondTime);
    context.m_deltaTime = static_cast<float>(context.m_deltaTime);
    context.m_globalTime = context.m_time;

    const uint32_t k = context.AccumulatedSamples() + 1;
    const float hx = SceneView::RadicalInverse(k, 2);
    const float hy = SceneView::RadicalInverse(k, 3);
    context.m_subPixelJitter[0] = (SceneView::JitterOffset(k) + hx * 2.0f - 1.0f) * 0.8f;
    context.m_subPixelJitter[1] = (SceneView::JitterOffset(k + 1) + hy * 2.0f - 1.0f) * 0.8f;

    SetupCamera(context, m_viewAspectRatio);
    RenderScenePasses(context);

    if (pushed)
        device->PopRenderTargets();
    if (DeferredRenderer* deferred = m_renderManager->GetDeferredRenderer(); deferred && colour && accumulation)
        deferred->AccumulateRenderPass(context, accumulation, colour, context.AccumulatedSamples() == 0);
    ++context.AccumulatedSamples();
    if (colour)
        cache->UnlockRenderTarget(colour);
    if (depth)
        cache->UnlockDepthStencil(depth);
}

// ---------------------------------------------------------------------------------------
// picking buffers
// ---------------------------------------------------------------------------------------

void Scene::TakePickingBuffers()
{
    const Core::DynamicArray<RenderLayer*>& used = m_renderManager->m_usedLayers;
    RenderLayer* layer = used.GetCount() > 0 ? *used.At(0) : nullptr;
    if (!layer)
        return;
    // A later sample's buffers replace the earlier ones, which go back to the cache.
    ReleasePickingBuffers();
    for (uint32_t i = 0; i < 2; ++i) {
        m_pickingBuffers[i] = layer->m_pickingBuffers[i];
        layer->m_pickingBuffers[i] = nullptr;
    }
    // The depth the picking pass tested against, as the layer chose it for that pass: a pick
    // reads the hit position from it. The layer may give it back before the pick, so the
    // scene holds a reference of its own until it gives the buffers back.
    m_pickingDepth = layer->m_compositeDepthStencil ? layer->m_compositeDepthStencil : layer->m_depthStencil;
    if (m_pickingDepth)
        m_pickingDepth->AddRef();
}

void Scene::ReleasePickingBuffers()
{
    D3D11::RenderTargetCache* cache = SceneView::Cache();
    for (D3D11::RenderTarget*& buffer : m_pickingBuffers) {
        if (buffer && cache)
            cache->UnlockRenderTarget(buffer);
        buffer = nullptr;
    }
    if (m_pickingDepth)
        m_pickingDepth->Release();
    m_pickingDepth = nullptr;
}

} // namespace Orvane::Fwd
