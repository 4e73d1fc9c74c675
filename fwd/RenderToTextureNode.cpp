#include "fwd/RenderToTextureNode.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/SkyLightNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace RenderToTextureShared {

// The render-to-texture nodes' own shared effect and quad.
SharedBuiltInEffect<BaseShader> g_effect("RenderToTextureShader");
OffscreenLayers::SharedQuad g_quad;

bool IsLightOrSkyLight(const Core::BaseNode* node)
{
    return node && (node->IsKindOf(Scenegraph::LightNode::kTypeId) || node->IsKindOf(SkyLightNode::kTypeId));
}

} // namespace RenderToTextureShared

// ---- layer and jobs ----------------------------------------------------------------------------

RenderToTextureRenderLayer::RenderToTextureRenderLayer() = default;

RenderToTextureRenderLayer::~RenderToTextureRenderLayer() = default;

RenderToTextureJob::RenderToTextureJob(RenderToTextureNode& node) : m_node(node) {}

RenderToTextureJob::~RenderToTextureJob() = default;

void RenderToTextureJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    m_node.RunJob(context, renderManager);
}

RenderToTexturePreviewJob::RenderToTexturePreviewJob(RenderToTextureNode& node) : m_node(node) {}

RenderToTexturePreviewJob::~RenderToTexturePreviewJob() = default;

void RenderToTexturePreviewJob::Execute(RenderContext& context, RenderManager&) { m_node.RunPreview(context); }

// ---- node --------------------------------------------------------------------------------------

RenderToTextureNode::RenderToTextureNode()
{
    for (Scenegraph::NodeInput* input : {&m_affectingLightsInput, &m_excludedLightsInput}) {
        input->AddAcceptedType(Scenegraph::LightNode::kTypeId);
        input->AddAcceptedType(SkyLightNode::kTypeId);
    }
    m_layer.m_alphaMode = 2;
    m_layer.m_owner = this;
    m_job = new RenderToTextureJob(*this);
    m_previewJob = new RenderToTexturePreviewJob(*this);
    AcquireSharedObjects();
}

RenderToTextureNode::~RenderToTextureNode()
{
    m_job->Release();
    m_previewJob->Release();
    RenderToTextureShared::g_quad.Release(m_quad);
    RenderToTextureShared::g_effect.Release(m_effect);
    OffscreenLayers::GiveBack(m_outputTarget);
    m_layer.ReleaseOwnTargets();
}

uint64_t RenderToTextureNode::GetTypeId() const { return kTypeId; }

void RenderToTextureNode::AcquireSharedObjects()
{
    // Made with the render device; a node made before it tries again when its job runs.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_effect)
        m_effect = RenderToTextureShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = RenderToTextureShared::g_quad.Acquire();
}

uint32_t RenderToTextureNode::ClampSize(uint32_t size) { return std::clamp(size, kMinSize, kMaxSize); }

D3D11::Texture* RenderToTextureNode::GetOutputTexture() const
{
    return m_outputTarget ? m_outputTarget->GetTexture() : nullptr;
}

void RenderToTextureNode::FindActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t viewIndex)
{
    if (m_passThrough)
        BaseNode::FindActiveCamera(time, best, viewIndex);
    else
        ConsiderAsActiveCamera(time, best, viewIndex);
}

bool RenderToTextureNode::OnInactive()
{
    OffscreenLayers::GiveBack(m_outputTarget);
    m_layer.ReleaseOwnTargets();
    m_layer.ReleaseDenoiserTargets();
    return BaseNode::OnInactive();
}

void RenderToTextureNode::ResetAccumulation() { m_layer.ResetDenoisers(); }

uint32_t RenderToTextureNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_affectingLightsInput);
    out.Add(&m_excludedLightsInput);
    return BaseNode::GetInputs(out);
}

uint32_t RenderToTextureNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_renderingEnabled);
    return out.GetCount();
}

void RenderToTextureNode::SetUpLayer(const RenderContext& context)
{
    m_layer.m_ownDepth = 1;
    m_layer.m_enabled = 1;
    m_layer.m_halfResolution = 0;
    m_layer.m_alpha = 0.0f; // never composited by the deferred renderer
    m_layer.m_includedLights.Clear();
    m_layer.m_excludedLights.Clear();
    m_layer.m_cameraOverride = nullptr;
    m_layer.m_sizeOverride[0] = m_width;
    m_layer.m_sizeOverride[1] = m_height;
    m_layer.m_useLighting = 1;
    m_layer.m_deferred = static_cast<uint8_t>(m_deferredLighting != 0);
    m_layer.m_cameraPosition[0] = context.m_eyePosition.x;
    m_layer.m_cameraPosition[1] = context.m_eyePosition.y;
    m_layer.m_cameraPosition[2] = context.m_eyePosition.z;
    std::copy(m_backgroundColour, m_backgroundColour + 4, m_layer.m_backgroundColour);
    m_layer.m_compositeOrder = -1e8f;
    m_layer.m_owner = this;
    m_layer.m_projectionFlag = 0;
    m_layer.m_msaa = 0;
}

void RenderToTextureNode::QueueJob(RenderContext& context, RenderManager& manager)
{
    if (m_layer.m_usageRefCount != 0)
        return;
    if (!m_earlyEvaluation || m_deferredLighting) {
        // The frame's main passes render and light the layer; the job copies it out after the
        // transparency pass.
        m_job->m_priority = kLatePriority;
        manager.AddUsedRenderLayer(&m_layer);
        if (RenderPass* pass = manager.FindRenderPass(1))
            pass->AddPostJob(context, m_job);
        return;
    }
    m_job->m_priority = kEarlyPriority;
    manager.AddPreRenderJob(context, m_job);
}

void RenderToTextureNode::RebuildLightLists(const RenderContext& context)
{
    m_layer.m_includedLights.Clear();
    m_layer.m_excludedLights.Clear();
    for (uint32_t i = 0; i < m_affectingLightsInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_affectingLightsInput.GetNode(i);
        if (RenderToTextureShared::IsLightOrSkyLight(node))
            m_layer.m_includedLights.PushBack(static_cast<Scenegraph::BaseNode*>(node));
    }
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (child && child->m_enabled && child->IsActiveAtTime(context.m_globalTime) &&
            RenderToTextureShared::IsLightOrSkyLight(child))
            m_layer.m_includedLights.PushBack(child);
    }
    for (uint32_t i = 0; i < m_excludedLightsInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_excludedLightsInput.GetNode(i);
        if (RenderToTextureShared::IsLightOrSkyLight(node))
            m_layer.m_excludedLights.PushBack(static_cast<Scenegraph::BaseNode*>(node));
    }
}

void RenderToTextureNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                         Scenegraph::BaseRenderManager* sceneManager)
{
    if (!m_enabled || !sceneContext || !sceneManager)
        return;
    // Renderer nodes are traversed only by the renderer's scenes, with its own context and
    // manager.
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(*sceneManager);
    m_width = ClampSize(m_width);
    m_height = ClampSize(m_height);

    if (m_passThrough) {
        // The children draw into the frame as if the node were not there.
        const Core::Matrix4 nodeMatrix = m_world;
        m_world = Core::Matrix4();
        context.m_world = Core::Matrix4();
        context.UpdateWorldMatrices();
        BaseNode::UpdateChildren(parent, sceneContext, sceneManager);
        m_world = nodeMatrix;
        return;
    }

    // Paused once a texture exists: the texture keeps its content and the children are not
    // updated.
    const bool paused = m_renderingEnabled.GetValue() <= 0.5f && m_outputTarget;
    if (!paused) {
        const MultiViewSet savedViewSet = context.m_viewMultiViewSet;
        m_layer.ReleaseOwnTargets();
        const Core::Matrix4 nodeMatrix = m_world;
        context.m_world = m_world;
        context.UpdateWorldMatrices();
        SetUpLayer(context);
        Scenegraph::CameraState savedCamera;
        context.SaveCamera(savedCamera);
        float savedFocus[4];
        std::copy(context.m_dofParams, context.m_dofParams + 4, savedFocus);

        Scenegraph::BaseCameraNode* camera = nullptr;
        BaseNode::FindActiveCamera(static_cast<float>(context.m_time), camera, 0);
        if (camera) {
            m_layer.m_cameraOverride = camera;
            context.m_cameraNode = camera;
        }

        QueueJob(context, manager);

        // The children record with this layer as their only target, and lights below the
        // node belong to it.
        RenderLayer* previousLayer = context.m_currentRenderLayer;
        RenderLayer* previousLightLayer = context.m_lightLayer;
        RenderLayerTargetList previousTargets;
        for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
            previousTargets.Add(context.m_renderLayerTargets.At(i));
        context.m_currentRenderLayer = &m_layer;
        context.m_lightLayer = &m_layer;
        context.m_renderLayerTargets.Clear();
        RenderLayerTarget own;
        own.m_layer = &m_layer;
        context.m_renderLayerTargets.Add(own);
        m_world = Core::Matrix4();
        context.m_world = Core::Matrix4();
        context.UpdateWorldMatrices();
        BaseNode::UpdateChildren(parent, sceneContext, sceneManager);

        if (camera) {
            // The aspect ratio is the texture's (width / height), or the viewport's with the
            // main-aspect flag.
            float aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
            const PixelRect& viewport = context.m_viewportRect;
            if (m_mainAspect && viewport.m_x1 > viewport.m_x0 && viewport.m_y1 > viewport.m_y0)
                aspect = static_cast<float>(viewport.m_x1 - viewport.m_x0) /
                         static_cast<float>(viewport.m_y1 - viewport.m_y0);
            camera->BuildProjection(aspect);
            const Core::Vector3 eye = m_mainEye ? context.m_eyePosition : camera->GetEyePosition();
            m_layer.m_cameraPosition[0] = eye.x;
            m_layer.m_cameraPosition[1] = eye.y;
            m_layer.m_cameraPosition[2] = eye.z;
            OffscreenLayers::UseCamera(*camera, context);
        }
        m_viewProjection = context.m_view * context.m_projection;
        MultiViewSet::Restore(m_layer.m_multiViewSet, context.m_viewMultiViewSet);
        RebuildLightLists(context);

        m_world = nodeMatrix;
        context.m_world = nodeMatrix;
        context.m_currentRenderLayer = previousLayer;
        context.m_lightLayer = previousLightLayer;
        context.m_renderLayerTargets.Clear();
        for (uint32_t i = 0; i < previousTargets.GetCount(); ++i)
            context.m_renderLayerTargets.Add(previousTargets.At(i));
        std::copy(savedFocus, savedFocus + 4, context.m_dofParams);
        context.RestoreCamera(savedCamera);
        context.m_viewMultiViewSet = savedViewSet;
    }

    if (m_showTexture || m_showAlpha)
        manager.AddPostRenderJob(context, m_previewJob);
}

void RenderToTextureNode::Mirror(RenderContext& context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || !m_outputTarget)
        return;
    D3D11::RenderTarget* mirrored =
        cache->LockRenderTarget(static_cast<int32_t>(m_outputTarget->GetWidth()),
                                static_cast<int32_t>(m_outputTarget->GetHeight()), m_outputTarget->GetDesc().Format, 1);
    if (!mirrored)
        return;
    if (!m_utils.CopyTarget(mirrored, m_outputTarget->GetTexture(), context, m_flipX != 0, m_flipY != 0)) {
        cache->UnlockRenderTarget(mirrored);
        return;
    }
    OffscreenLayers::GiveBack(m_outputTarget);
    m_outputTarget = mirrored;
}

void RenderToTextureNode::RunJob(RenderContext& context, RenderManager& renderManager)
{
    // The texture is made once per frame, on its first temporal sub-sample.
    if (context.AccumulatedSamples() != 0)
        return;
    AcquireSharedObjects();
    RenderLayer* previous = context.m_currentRenderLayer;
    // Otherwise the frame's main passes have rendered the layer already.
    if (m_earlyEvaluation && !m_deferredLighting)
        OffscreenLayers::RenderLayerPasses(m_layer, context, renderManager, false);
    if (m_layer.m_compositionBuffer) {
        context.m_currentRenderLayer = &m_layer;
        if (OffscreenLayers::CopyLayerToOutput(m_layer, m_outputTarget, context, renderManager, m_effect, m_quad)) {
            m_previousViewProjection = m_viewProjection;
            if (m_flipX || m_flipY)
                Mirror(context);
            OffscreenLayers::ApplyChildImages(*this, context, m_outputTarget, m_layer.m_cameraOverride);
        }
    }
    context.m_currentRenderLayer = previous;
}

void RenderToTextureNode::RunPreview(RenderContext& context)
{
    if (!m_outputTarget)
        return;
    OffscreenLayers::DrawPreview(m_effect, m_quad, m_outputTarget->GetTexture(), m_showAlpha != 0, context);
}

} // namespace Orvane::Fwd
