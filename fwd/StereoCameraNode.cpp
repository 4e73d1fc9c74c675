#include "fwd/StereoCameraNode.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "d3d11/RenderDevice.h"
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

#include <cmath>

namespace Orvane::Fwd {

namespace StereoCameraShared {

SharedBuiltInEffect<BaseShader> g_effect("StereoCameraShader");
OffscreenLayers::SharedQuad g_quad;

void SetFloat2(BaseShader& effect, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetVector2(Core::Vector2(x, y));
}

void SetFloat4(BaseShader& effect, const char* semantic, float x, float y, float z, float w)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat4(x, y, z, w);
}

} // namespace StereoCameraShared

StereoCameraNode::StereoCameraNode() = default;

StereoCameraNode::~StereoCameraNode()
{
    StereoCameraShared::g_quad.Release(m_quad);
    StereoCameraShared::g_effect.Release(m_builtInEffect);
}

uint64_t StereoCameraNode::GetTypeId() const { return kTypeId; }

uint32_t StereoCameraNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    CameraNode::GetEnvelopes(out);
    out.Add(&m_interocularDistance);
    out.Add(&m_convergenceDistance);
    return out.GetCount();
}

void StereoCameraNode::AcquireSharedObjects()
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_builtInEffect)
        m_builtInEffect = StereoCameraShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = StereoCameraShared::g_quad.Acquire();
}

float StereoCameraNode::GetToeInAngle() const
{
    const double s = m_interocularDistance.GetValue() * 0.5;
    const double c = m_convergenceDistance.GetValue();
    const double length = std::sqrt(s * s + c * c);
    // Both distances 0: the axes are parallel.
    if (length == 0.0)
        return 0.0f;
    return static_cast<float>(1.5707963267948966 - std::acos(s / length));
}

Core::Matrix4 StereoCameraNode::GetEyeTransform(uint32_t eye) const
{
    const float s = m_interocularDistance.GetValue() * 0.5f;
    const float sign = eye == 0 ? -1.0f : 1.0f;
    Core::Matrix4 shift;
    shift.SetTranslation(sign * s * m_view.m[0][0], sign * s * m_view.m[0][1], sign * s * m_view.m[0][2]);
    const float a = -sign * GetToeInAngle();
    Core::Matrix4 turn;
    turn.m[0][0] = std::cos(a);
    turn.m[0][2] = -std::sin(a);
    turn.m[2][0] = std::sin(a);
    turn.m[2][2] = std::cos(a);
    return shift * turn;
}

void StereoCameraNode::PrepareViews(Scenegraph::RenderContext& sceneContext)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    int32_t width = context.m_viewportRect.m_x1 - context.m_viewportRect.m_x0;
    int32_t height = context.m_viewportRect.m_y1 - context.m_viewportRect.m_y0;
    if (const Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance()) {
        if (width == 0)
            width = device->GetProjectWidth();
        if (height == 0)
            height = device->GetProjectHeight();
    }
    MultiViewSet& views = context.m_viewMultiViewSet;
    for (uint32_t i = 0; i < 2; ++i) {
        const Core::Matrix4 eye = GetEyeTransform(i);
        views.m_viewTransforms[i] = eye;
        views.m_previousViewTransforms[i] = eye;
        views.m_inverseViewTransforms[i] = Core::Matrix4::Inverse(eye);
        views.m_projections[i] = m_projection;
        views.m_previousProjections[i] = m_savedProjection;
        views.m_viewProjections[i] = eye * m_projection;
        views.m_near[i] = GetNearClip();
        views.m_far[i] = GetFarClip();
        views.m_viewWords[i] = static_cast<int32_t>(i);
        views.m_eyePositions[i][0] = context.m_eyePosition.x;
        views.m_eyePositions[i][1] = context.m_eyePosition.y;
        views.m_eyePositions[i][2] = context.m_eyePosition.z;
        views.m_eyePositions[i][3] = 1.0f;
        MultiViewSet::Viewport& viewport = views.m_viewports[i];
        viewport.m_x = static_cast<float>(static_cast<int32_t>(i) * width);
        viewport.m_y = 0.0f;
        viewport.m_width = static_cast<float>(width);
        viewport.m_height = static_cast<float>(height);
        viewport.m_minDepth = 0.0f;
        viewport.m_maxDepth = 1.0f;
    }
    views.m_count = 2;
    views.m_viewWidth = width;
    views.m_viewHeight = height;
}

void StereoCameraNode::ComposeViews(Scenegraph::RenderContext& sceneContext,
                                   Scenegraph::BaseRenderManager* baseManager)
{
    using StereoCameraShared::SetFloat2;
    AcquireSharedObjects();
    BaseShader* effect = m_effect ? m_effect : m_builtInEffect;
    auto* manager = static_cast<RenderManager*>(baseManager);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!effect || !m_quad || !device || !manager || manager->m_usedLayers.GetCount() == 0)
        return;
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderLayer* layer = context.m_currentRenderLayer ? context.m_currentRenderLayer : *manager->m_usedLayers.At(0);
    // After the resolve the layer's picture is its composition target.
    D3D11::RenderTarget* source = layer ? layer->m_compositionBuffer : nullptr;
    if (!source)
        return;

    const bool pendingGamma = manager->m_outputGamma && manager->m_linearSpaceLighting;
    if (D3D11::ShaderParam* gamma = effect->GetParameterBySemantic("GAMMAPOWER"))
        gamma->SetFloat(pendingGamma ? 0.45454544f : 1.0f);

    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    D3D11::RenderTarget* target = cache->LockRenderTarget(static_cast<int32_t>(source->GetWidth()),
                                                          static_cast<int32_t>(source->GetHeight()),
                                                          source->GetDesc().Format, 1);
    if (!target)
        return;
    target->Clear(0);
    device->PushRenderTargets(&target, 1, nullptr, false);
    if (D3D11::ShaderParam* input = effect->GetParameterBySemantic("INPUTTARGET"))
        input->SetTexture(source->GetTexture());

    const MultiViewSet& views = context.m_viewMultiViewSet;
    auto draw = [&](const char* technique) {
        if (D3D11::ShaderTechnique* found = effect->GetTechniqueByName(technique))
            if (effect->SelectTechnique(found))
                m_quad->Draw(context, *effect);
    };
    switch (m_outputMode) {
    case kSideBySide: {
        // A set without a view size (no views prepared) takes the halves of the picture.
        const float viewWidth = views.m_viewWidth > 0 ? static_cast<float>(views.m_viewWidth)
                                                      : static_cast<float>(source->GetWidth()) * 0.5f;
        const float viewHeight = views.m_viewHeight > 0 ? static_cast<float>(views.m_viewHeight)
                                                        : static_cast<float>(source->GetHeight());
        const float firstWidth = views.m_viewports[0].m_width > 0.0f ? views.m_viewports[0].m_width : viewWidth;
        const float firstHeight = views.m_viewports[0].m_height > 0.0f ? views.m_viewports[0].m_height : viewHeight;
        const float scaleX = firstWidth / (2.0f * viewWidth);
        const float scaleY = firstHeight / viewHeight;
        for (uint32_t i = 0; i < 2; ++i) {
            SetFloat2(*effect, "INUVSCALE", scaleX, scaleY);
            SetFloat2(*effect, "INUVOFFSET", static_cast<float>(i) * scaleX, 0.0f);
            Gpu::Viewport viewport;
            viewport.TopLeftX = static_cast<float>(i) * viewWidth;
            viewport.Width = viewWidth;
            viewport.Height = viewHeight;
            device->GetRenderTargetStack().SetViewport(viewport);
            draw("CopyTarget");
        }
        break;
    }
    case kLeftEye:
    case kRightEye:
        SetFloat2(*effect, "INUVSCALE", 0.5f, 1.0f);
        SetFloat2(*effect, "INUVOFFSET", m_outputMode == kRightEye ? 0.5f : 0.0f, 0.0f);
        draw("CopyTarget");
        break;
    case kAnaglyph:
        SetFloat2(*effect, "INUVSCALE", 0.5f, 1.0f);
        SetFloat2(*effect, "INUVOFFSET", 0.5f, 0.0f);
        StereoCameraShared::SetFloat4(*effect, "LEFTCOLOUR", 1.0f, 0.0f, 0.0f, 1.0f);
        StereoCameraShared::SetFloat4(*effect, "RIGHTCOLOUR", 0.0f, 1.0f, 1.0f, 1.0f);
        draw("OutputAnaglyphStereo");
        break;
    case kCheckerboard:
        SetFloat2(*effect, "INUVSCALE", 0.5f, 1.0f);
        SetFloat2(*effect, "INUVOFFSET", 0.5f, 0.0f);
        draw("OutputCheckerboard");
        break;
    default:
        // Unknown modes leave the cleared output.
        break;
    }

    // The picture may become a target next.
    if (D3D11::ShaderParam* input = effect->GetParameterBySemantic("INPUTTARGET"))
        input->SetTexture(nullptr);
    device->PopRenderTargets();
    layer->m_compositionBuffer = target;
    cache->UnlockRenderTarget(source);
    if (pendingGamma)
        manager->m_outputGamma = 0;
}

} // namespace Orvane::Fwd
