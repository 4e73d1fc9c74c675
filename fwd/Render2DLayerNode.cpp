#include "fwd/Render2DLayerNode.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "fwd/RenderManager.h"
#include "scenegraph/Node.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace Render2DLayerShared {

// The 2D render-layer nodes' own shared effect and quad.
SharedBuiltInEffect<BaseShader> g_effect("RenderToTextureShader");
OffscreenLayers::SharedQuad g_quad;

void CopyTimeBars(const Core::BaseNode& from, Core::BaseNode& to)
{
    to.SetStartTime(from.GetStartTime());
    to.SetEndTime(from.GetEndTime());
    to.ClearTimeBars();
    const Core::BaseNode::TimeBarList& bars = from.GetTimeBars();
    for (uint32_t i = 0; i < bars.GetCount(); ++i)
        to.AddTimeBar(bars.At(i).m_start, bars.At(i).m_end);
}

} // namespace Render2DLayerShared

// ---- layer and jobs ----------------------------------------------------------------------------

Render2DLayerRenderLayer::Render2DLayerRenderLayer() = default;

Render2DLayerRenderLayer::~Render2DLayerRenderLayer() = default;

Render2DLayerJob::Render2DLayerJob(Render2DLayerNode& node) : m_node(node) {}

Render2DLayerJob::~Render2DLayerJob() = default;

void Render2DLayerJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    m_node.RunJob(context, renderManager);
}

Render2DLayerPreviewJob::Render2DLayerPreviewJob(Render2DLayerNode& node) : m_node(node) {}

Render2DLayerPreviewJob::~Render2DLayerPreviewJob() = default;

void Render2DLayerPreviewJob::Execute(RenderContext& context, RenderManager&) { m_node.RunPreview(context); }

// ---- node --------------------------------------------------------------------------------------

Render2DLayerNode::Render2DLayerNode()
{
    m_layer.m_alphaMode = 2;
    m_layer.m_owner = this;
    Scenegraph::Envelope* positionZ = m_camera.GetTransformEnvelope(Scenegraph::Node::kPositionZ);
    positionZ->SetDefaultValue(kCameraPositionZ);
    positionZ->m_value = kCameraPositionZ;
    m_camera.m_zoom.SetDefaultValue(kCameraZoom);
    m_camera.m_zoom.m_value = kCameraZoom;
    m_camera.m_orthographic = true;
    m_job = new Render2DLayerJob(*this);
    m_previewJob = new Render2DLayerPreviewJob(*this);
    AcquireSharedObjects();
}

Render2DLayerNode::~Render2DLayerNode()
{
    m_job->Release();
    m_previewJob->Release();
    Render2DLayerShared::g_quad.Release(m_quad);
    Render2DLayerShared::g_effect.Release(m_effect);
    m_compositor.m_sourceImage = nullptr;
    OffscreenLayers::GiveBack(m_outputTarget);
    m_layer.ReleaseOwnTargets();
}

uint64_t Render2DLayerNode::GetTypeId() const { return kTypeId; }

void Render2DLayerNode::AcquireSharedObjects()
{
    // Made with the render device; a node made before it tries again when its job runs.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_effect)
        m_effect = Render2DLayerShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = Render2DLayerShared::g_quad.Acquire();
}

void Render2DLayerNode::FindActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t viewIndex)
{
    ConsiderAsActiveCamera(time, best, viewIndex);
}

bool Render2DLayerNode::OnInactive()
{
    m_compositor.m_sourceImage = nullptr;
    OffscreenLayers::GiveBack(m_outputTarget);
    m_layer.ReleaseOwnTargets();
    m_layer.ReleaseDenoiserTargets();
    return BaseNode::OnInactive();
}

void Render2DLayerNode::ResetAccumulation() { m_layer.ResetDenoisers(); }

void Render2DLayerNode::SetUpLayer(const RenderContext& context)
{
    m_layer.m_ownDepth = 1;
    m_layer.m_enabled = 1;
    m_layer.m_halfResolution = 0;
    m_layer.m_alpha = 0.0f; // never composited by the deferred renderer
    m_layer.m_includedLights.Clear();
    m_layer.m_excludedLights.Clear();
    m_layer.m_cameraOverride = nullptr;
    m_layer.m_useLighting = 0;
    m_layer.m_deferred = 0;
    m_layer.m_cameraPosition[0] = context.m_eyePosition.x;
    m_layer.m_cameraPosition[1] = context.m_eyePosition.y;
    m_layer.m_cameraPosition[2] = context.m_eyePosition.z;
    std::copy(m_backgroundColour, m_backgroundColour + 4, m_layer.m_backgroundColour);
    m_layer.m_compositeOrder = -1e8f;
    m_layer.m_owner = this;
    m_layer.m_msaa = 1;
    m_layer.m_projectionFlag = 0;
    m_layer.m_sizeOverride[0] = m_layer.m_sizeOverride[1] = 0;
}

void Render2DLayerNode::BuildCameraMatrices(float aspect)
{
    // Orthographic: y spans -1..1 divided by the zoom, x the same times the aspect ratio.
    const float zoom = m_camera.m_zoom.GetValue() > 0.0f ? m_camera.m_zoom.GetValue() : kCameraZoom;
    const float nearClip = m_camera.GetNearClip();
    float farClip = m_camera.GetFarClip();
    if (farClip <= nearClip)
        farClip = nearClip + 1.0f;
    const float depth = 1.0f / (farClip - nearClip);
    m_camera.m_projection = Core::Matrix4(zoom / aspect, 0.0f, 0.0f, 0.0f, 0.0f, zoom, 0.0f, 0.0f, 0.0f, 0.0f, depth,
                                          0.0f, 0.0f, 0.0f, -nearClip * depth, 1.0f);
    m_camera.m_view = Core::Matrix4::Inverse(m_camera.m_world);
}

void Render2DLayerNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                       Scenegraph::BaseRenderManager* sceneManager)
{
    if (!m_enabled || !sceneContext || !sceneManager)
        return;
    // Renderer nodes are traversed only by the renderer's scenes, with its own context and
    // manager.
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(*sceneManager);
    const double time = context.m_time;

    // The internal camera and the compositor follow the node's time bars.
    Render2DLayerShared::CopyTimeBars(*this, m_camera);
    m_camera.m_orthographic = true;
    m_camera.EvaluateTransform(nullptr, context);
    context.m_time = time;
    m_compositor.m_useAlpha = 1;
    Render2DLayerShared::CopyTimeBars(*this, m_compositor);
    m_compositor.EvaluateTransform(nullptr, context);
    context.m_time = time;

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
    m_layer.m_cameraOverride = &m_camera;
    context.m_cameraNode = &m_camera;

    if (m_layer.m_usageRefCount == 0) {
        m_job->m_priority = 2000;
        manager.AddPreRenderJob(context, m_job);
    }

    // The children record with this layer as their only target.
    RenderLayer* previousLayer = context.m_currentRenderLayer;
    RenderLayerTargetList previousTargets;
    for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
        previousTargets.Add(context.m_renderLayerTargets.At(i));
    context.m_currentRenderLayer = &m_layer;
    context.m_renderLayerTargets.Clear();
    RenderLayerTarget own;
    own.m_layer = &m_layer;
    context.m_renderLayerTargets.Add(own);

    m_world = Core::Matrix4();
    context.m_world = Core::Matrix4();
    context.UpdateWorldMatrices();
    BaseNode::UpdateChildren(parent, sceneContext, sceneManager);

    // The camera the job renders through.
    const PixelRect& viewport = context.m_viewportRect;
    const float width = static_cast<float>(viewport.m_x1 - viewport.m_x0);
    const float height = static_cast<float>(viewport.m_y1 - viewport.m_y0);
    BuildCameraMatrices(width > 0.0f && height > 0.0f ? width / height : 1.0f);
    const Core::Vector3 eye = m_camera.GetEyePosition();
    m_layer.m_cameraPosition[0] = eye.x;
    m_layer.m_cameraPosition[1] = eye.y;
    m_layer.m_cameraPosition[2] = eye.z;
    OffscreenLayers::UseCamera(m_camera, context);
    MultiViewSet::Restore(m_layer.m_multiViewSet, context.m_viewMultiViewSet);
    m_layer.m_includedLights.Clear();
    m_layer.m_excludedLights.Clear();

    m_world = nodeMatrix;
    context.m_world = nodeMatrix;
    context.m_currentRenderLayer = previousLayer;
    context.m_renderLayerTargets.Clear();
    for (uint32_t i = 0; i < previousTargets.GetCount(); ++i)
        context.m_renderLayerTargets.Add(previousTargets.At(i));
    std::copy(savedFocus, savedFocus + 4, context.m_dofParams);
    context.RestoreCamera(savedCamera);
    context.m_viewMultiViewSet = savedViewSet;

    if (m_showTexture || m_showAlpha)
        manager.AddPostRenderJob(context, m_previewJob);

    m_compositor.Traverse(this, sceneContext, sceneManager);
}

void Render2DLayerNode::RunJob(RenderContext& context, RenderManager& renderManager)
{
    // The texture is made once per frame, on its first temporal sub-sample.
    if (context.AccumulatedSamples() != 0)
        return;
    AcquireSharedObjects();
    RenderLayer* previous = context.m_currentRenderLayer;
    OffscreenLayers::RenderLayerPasses(m_layer, context, renderManager, true);
    if (m_layer.m_compositionBuffer) {
        context.m_currentRenderLayer = &m_layer;
        if (OffscreenLayers::CopyLayerToOutput(m_layer, m_outputTarget, context, renderManager, m_effect, m_quad))
            OffscreenLayers::ApplyChildImages(*this, context, m_outputTarget, m_layer.m_cameraOverride);
        m_compositor.m_sourceImage = m_outputTarget ? m_outputTarget->GetTexture() : nullptr;
    }
    context.m_currentRenderLayer = previous;
}

void Render2DLayerNode::RunPreview(RenderContext& context)
{
    if (!m_outputTarget)
        return;
    OffscreenLayers::DrawPreview(m_effect, m_quad, m_outputTarget->GetTexture(), m_showAlpha != 0, context);
}

} // namespace Orvane::Fwd
