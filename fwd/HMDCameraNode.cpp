#include "fwd/HMDCameraNode.h"

#include "Core/Math/Vector.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/ShaderParam.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/PipelineTypes.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace HMDCameraShared {

SharedBuiltInEffect<BaseShader> g_effect("HMDCameraShader");
OffscreenLayers::SharedQuad g_quad;

} // namespace HMDCameraShared

HMDCameraNode::HMDCameraNode() { AcquireSharedObjects(); }

HMDCameraNode::~HMDCameraNode()
{
    HMDCameraShared::g_quad.Release(m_quad);
    HMDCameraShared::g_effect.Release(m_builtInEffect);
}

uint64_t HMDCameraNode::GetTypeId() const { return kTypeId; }

void HMDCameraNode::AcquireSharedObjects()
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_builtInEffect)
        m_builtInEffect = HMDCameraShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = HMDCameraShared::g_quad.Acquire();
}

Core::BaseHMD* HMDCameraNode::GetHMD()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    return device ? device->GetHMD() : nullptr;
}

Core::Matrix4 HMDCameraNode::RecentredEyePose(Core::BaseHMD& hmd, int32_t eye) const
{
    Core::Matrix4 pose = hmd.GetEyePose(eye);
    const Core::Vector3 mean = hmd.GetAveragePosition();
    const float components[3] = {mean.x, mean.y, mean.z};
    for (int axis = 0; axis < 3; ++axis)
        if (m_recentre[axis])
            pose.m[3][axis] -= components[axis];
    return pose;
}

void HMDCameraNode::BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                               Scenegraph::BaseRenderManager* renderManager)
{
    CameraNode::BeginFrame(parent, context, renderManager);
    m_previousEyeProjections[0] = m_eyeProjections[0];
    m_previousEyeProjections[1] = m_eyeProjections[1];
    if (Core::BaseHMD* hmd = GetHMD())
        if (context && context->m_time < 0.2)
            hmd->RestartPositionAverage();
}

uint32_t HMDCameraNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    CameraNode::GetEnvelopes(out);
    out.Add(&m_resolutionScaling);
    out.Add(&m_dynamicMinScale);
    out.Add(&m_dynamicMaxScale);
    return out.GetCount();
}

void HMDCameraNode::ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent)
{
    CameraNode::ComputeTransform(context, parent);
    m_nodeTransform = m_world;
    if (Core::BaseHMD* hmd = GetHMD()) {
        m_eyeWorlds[0] = RecentredEyePose(*hmd, 0) * m_nodeTransform;
        m_world = m_eyeWorlds[0];
    }
}

void HMDCameraNode::BuildProjection(float aspectRatio)
{
    CameraNode::BuildProjection(aspectRatio);
    if (Core::BaseHMD* hmd = GetHMD()) {
        for (int32_t i = 0; i < 2; ++i) {
            m_eyeWorlds[i] = RecentredEyePose(*hmd, i) * m_nodeTransform;
            m_eyeViews[i] = Core::Matrix4::Inverse(m_eyeWorlds[i]);
        }
        m_view = m_eyeViews[0];
        m_projection = hmd->GetEyeProjection(0, m_nearClipEnvelope.GetValue(), m_farClipEnvelope.GetValue());
    } else {
        for (int32_t i = 0; i < 2; ++i) {
            m_eyeWorlds[i] = m_nodeTransform;
            m_eyeViews[i] = m_view;
        }
    }
    m_world = m_eyeWorlds[0];
}

void HMDCameraNode::PrepareViews(Scenegraph::RenderContext& sceneContext)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    BuildProjection(1.33f);

    Core::BaseHMD* hmd = GetHMD();
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    const uint32_t eyeWidth = hmd ? hmd->RecommendedEyeWidth : kDefaultEyeWidth;
    const uint32_t eyeHeight = hmd ? hmd->RecommendedEyeHeight : kDefaultEyeHeight;
    uint32_t percent = device ? device->m_hmdResolutionPercent : 100u;
    if (percent == 0)
        percent = 100; // a zero percentage would divide by zero; treat it as unscaled
    const uint32_t baseWidth = eyeWidth * 100u / percent;
    const uint32_t baseHeight = eyeHeight * 100u / percent;

    float scale = std::clamp(m_resolutionScaling.GetValue(), 0.1f, 1.0f);
    if (m_dynamicScaling) {
        if (context.m_deltaTime != 0.0) {
            const double fps = device ? device->GetAverageFramesPerSecond() : 0.0;
            const double milliseconds = 1000.0 / std::max(fps, 0.00001);
            if (milliseconds > 10.0)
                m_dynamicScale *= 0.9f;
            else if (milliseconds < 9.0)
                m_dynamicScale *= 1.05f;
        }
        const float minimum = m_dynamicMinScale.GetValue();
        const float maximum = m_dynamicMaxScale.GetValue();
        if (minimum > m_dynamicScale)
            m_dynamicScale = minimum;
        else if (m_dynamicScale > maximum)
            m_dynamicScale = maximum;
        m_dynamicScale = std::clamp(m_dynamicScale, 0.1f, 1.0f);
        scale = m_dynamicScale;
    }
    const float scaledWidth = std::ceil(static_cast<float>(baseWidth) * scale);
    const float scaledHeight = std::ceil(static_cast<float>(baseHeight) * scale);

    const Core::Matrix4 inverseView = Core::Matrix4::Inverse(m_view);
    MultiViewSet& views = context.m_viewMultiViewSet;
    for (int32_t i = 0; i < 2; ++i) {
        const Core::Matrix4 relative = inverseView * m_eyeViews[i];
        m_eyeProjections[i] =
            hmd ? hmd->GetEyeProjection(i, m_nearClipEnvelope.GetValue(), m_farClipEnvelope.GetValue()) : m_projection;
        views.m_viewTransforms[i] = relative;
        views.m_previousViewTransforms[i] = relative;
        views.m_inverseViewTransforms[i] = Core::Matrix4::Inverse(relative);
        views.m_projections[i] = m_eyeProjections[i];
        views.m_previousProjections[i] = m_previousEyeProjections[i];
        views.m_viewProjections[i] = relative * m_eyeProjections[i];
        MultiViewSet::Viewport& viewport = views.m_viewports[i];
        viewport.m_x = static_cast<float>(i) * scaledWidth;
        viewport.m_y = 0.0f;
        viewport.m_width = scaledWidth;
        viewport.m_height = scaledHeight;
        viewport.m_minDepth = 0.0f;
        viewport.m_maxDepth = 1.0f;
        views.m_eyePositions[i][0] = m_eyeWorlds[i].m[3][0];
        views.m_eyePositions[i][1] = m_eyeWorlds[i].m[3][1];
        views.m_eyePositions[i][2] = m_eyeWorlds[i].m[3][2];
        views.m_eyePositions[i][3] = 1.0f;
        views.m_viewWords[i] = i;
        views.m_near[i] = GetNearClip();
        views.m_far[i] = GetFarClip();
    }
    views.m_count = 2;
    views.m_viewWidth = static_cast<int32_t>(baseWidth);
    views.m_viewHeight = static_cast<int32_t>(baseHeight);
}

void HMDCameraNode::ComposeViews(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager* baseManager)
{
    AcquireSharedObjects();
    BaseShader* effect = m_upsampleEffect ? m_upsampleEffect : m_builtInEffect;
    auto* manager = static_cast<RenderManager*>(baseManager);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!effect || !m_quad || !device || !manager || manager->m_usedLayers.GetCount() == 0 ||
        !*manager->m_usedLayers.At(0))
        return;
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderLayer* layer = context.m_currentRenderLayer ? context.m_currentRenderLayer : *manager->m_usedLayers.At(0);
    // After the resolve the layer's picture is its composition target.
    D3D11::RenderTarget* source = layer->m_compositionBuffer;
    if (!source)
        return;
    const MultiViewSet& views = context.m_viewMultiViewSet;
    const int32_t scaledWidth = static_cast<int32_t>(views.m_viewports[0].m_width);
    const int32_t scaledHeight = static_cast<int32_t>(views.m_viewports[0].m_height);
    if (scaledWidth >= views.m_viewWidth && scaledHeight >= views.m_viewHeight)
        return; // nothing was scaled

    D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
    if (timer)
        timer->Begin("UpsampleHMDTargets", nullptr);
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    D3D11::RenderTarget* target = cache->LockRenderTarget(static_cast<int32_t>(source->GetWidth()),
                                                          static_cast<int32_t>(source->GetHeight()),
                                                          source->GetDesc().Format, 1);
    if (!target) {
        if (timer)
            timer->End();
        return;
    }
    target->Clear(0);
    device->PushRenderTargets(&target, 1, nullptr, false);
    if (D3D11::ShaderParam* input = effect->GetParameterBySemantic("INPUTTARGET"))
        input->SetTexture(source->GetTexture());
    const float scaleX = static_cast<float>(scaledWidth) / (2.0f * static_cast<float>(views.m_viewWidth));
    const float scaleY = static_cast<float>(scaledHeight) / static_cast<float>(views.m_viewHeight);
    if (D3D11::ShaderParam* param = effect->GetParameterBySemantic("INUVSCALE"))
        param->SetVector2(Core::Vector2(scaleX, scaleY));
    const bool linear = manager->m_linearSpaceLighting && manager->m_outputGamma;
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName(linear ? "CopyTargetLinear" : "CopyTarget");
    for (int32_t i = 0; i < 2; ++i) {
        if (D3D11::ShaderParam* param = effect->GetParameterBySemantic("INUVOFFSET"))
            param->SetVector2(Core::Vector2(static_cast<float>(i) * scaleX, 0.0f));
        Gpu::Viewport viewport;
        viewport.TopLeftX = static_cast<float>(i * views.m_viewWidth);
        viewport.Width = static_cast<float>(views.m_viewWidth);
        viewport.Height = static_cast<float>(views.m_viewHeight);
        device->GetRenderTargetStack().SetViewport(viewport);
        if (technique && effect->SelectTechnique(technique))
            m_quad->Draw(context, *effect);
    }
    if (D3D11::ShaderParam* input = effect->GetParameterBySemantic("INPUTTARGET"))
        input->SetTexture(nullptr);
    device->PopRenderTargets();
    // The copy did the linear-to-gamma conversion.
    if (linear && technique)
        manager->m_outputGamma = 0;
    layer->m_compositionBuffer = target;
    cache->UnlockRenderTarget(source);
    if (timer)
        timer->End();
}

} // namespace Orvane::Fwd
