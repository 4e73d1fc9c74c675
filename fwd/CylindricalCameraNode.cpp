#include "fwd/CylindricalCameraNode.h"

#include "Core/System/Log.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CubeFaceResolve.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/PipelineTypes.h"
#include "scenegraph/CubeFaceTransform.h"

namespace Orvane::Fwd {

namespace CylindricalCameraShared {

constexpr const char* kModule = "Fwd\\CylindricalCameraNode";

SharedBuiltInEffect<BaseShader> g_effect("CylinderCameraShader");
BaseGeometry* g_triangle = nullptr;
uint32_t g_triangleUsers = 0;

} // namespace CylindricalCameraShared

CylindricalCameraNode::CylindricalCameraNode() { AcquireSharedObjects(); }

CylindricalCameraNode::~CylindricalCameraNode()
{
    CubeFaceResolve::ReleaseTriangle(CylindricalCameraShared::g_triangle, CylindricalCameraShared::g_triangleUsers,
                                     m_triangle);
    CylindricalCameraShared::g_effect.Release(m_builtInEffect);
}

void CylindricalCameraNode::AcquireSharedObjects()
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_builtInEffect)
        m_builtInEffect = CylindricalCameraShared::g_effect.Acquire();
    if (!m_triangle)
        m_triangle = CubeFaceResolve::AcquireTriangle(CylindricalCameraShared::g_triangle,
                                                      CylindricalCameraShared::g_triangleUsers);
}

BaseShader* CylindricalCameraNode::GetActiveEffect()
{
    if (m_customEffect)
        return m_customEffect;
    AcquireSharedObjects();
    return m_builtInEffect;
}

Core::Matrix4 CylindricalCameraNode::GetViewRotation(int32_t view)
{
    constexpr double kHalfPi = 1.5707963267948966;
    constexpr double kPi = 3.141592653589793;
    // The last heading is formed in double precision as pi/2 + pi.
    const double headings[4] = {0.0, kHalfPi, kPi, kHalfPi + kPi};
    const double heading = view >= 0 && view < 4 ? headings[view] : 0.0;
    return Scenegraph::HeadingPitchRotation(0.0f, static_cast<float>(heading));
}

void CylindricalCameraNode::PrepareViews(Scenegraph::RenderContext& sceneContext)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    MultiViewSet& views = context.m_viewMultiViewSet;
    const float d = static_cast<float>(m_faceSize);
    views.m_count = 4;
    views.m_cube = 1;
    for (int32_t i = 0; i < 4; ++i) {
        const Core::Matrix4 rotation = GetViewRotation(i);
        const Core::Matrix4 transform = Core::Matrix4::Inverse(rotation);
        views.m_viewTransforms[i] = transform;
        views.m_previousViewTransforms[i] = transform;
        views.m_inverseViewTransforms[i] = Core::Matrix4::Inverse(transform);
        views.m_projections[i] = m_projection;
        views.m_previousProjections[i] = m_projection;
        views.m_viewProjections[i] = transform * m_projection;
        MultiViewSet::Viewport& viewport = views.m_viewports[i];
        viewport.m_x = static_cast<float>(i) * d;
        viewport.m_y = 0.0f;
        viewport.m_width = d;
        viewport.m_height = d;
        viewport.m_minDepth = 0.0f;
        viewport.m_maxDepth = 1.0f;
        views.m_eyePositions[i][0] = context.m_eyePosition.x;
        views.m_eyePositions[i][1] = context.m_eyePosition.y;
        views.m_eyePositions[i][2] = context.m_eyePosition.z;
        views.m_eyePositions[i][3] = 1.0f;
        views.m_viewWords[i] = 0;
        // The views carry the camera's clip distances, as the other cube-face cameras'
        // views do, so that per-view depth reads match the projection.
        views.m_near[i] = GetNearClip();
        views.m_far[i] = GetFarClip();
    }
    views.m_viewWidth = m_faceSize;
    views.m_viewHeight = m_faceSize;
}

void CylindricalCameraNode::ComposeViews(Scenegraph::RenderContext& sceneContext,
                                         Scenegraph::BaseRenderManager* baseManager)
{
    using namespace CylindricalCameraShared;
    AcquireSharedObjects();
    BaseShader* effect = GetActiveEffect();
    auto* manager = static_cast<RenderManager*>(baseManager);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!effect || !m_triangle || !device || !manager || manager->m_usedLayers.GetCount() == 0 ||
        !*manager->m_usedLayers.At(0))
        return;
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderLayer* layer = context.m_currentRenderLayer ? context.m_currentRenderLayer : *manager->m_usedLayers.At(0);
    D3D11::RenderTarget* composite = layer->m_compositionBuffer;
    if (!composite || !composite->GetTexture())
        return;
    uint32_t width = 0;
    uint32_t height = 0;
    CubeFaceResolve::OutputSize(context, *layer, true, width, height);
    if (width == 0 || height == 0)
        return; // nothing to draw into; the layer stays as rendered
    // A custom effect may lack the technique: the layer then keeps what was rendered rather
    // than an undrawn target.
    D3D11::ShaderTechnique* convert = effect->GetTechniqueByName("ConvertToCylindrical");
    if (!convert) {
        if (!m_reportedMissingTechnique)
            ORV_LOG(1, kModule) << "The cylindrical camera's effect lacks \"ConvertToCylindrical\"; the layer is "
                                   "left as rendered.";
        m_reportedMissingTechnique = true;
        return;
    }
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    D3D11::RenderTarget* target = cache->LockRenderTarget(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                          composite->GetDesc().Format, 1);
    if (!target)
        return;
    CubeFaceResolve::SetInt(*effect, "INVERTX", m_invertX);
    CubeFaceResolve::SetInt(*effect, "INVERTY", m_invertY);
    CubeFaceResolve::BindSource(*effect, "INPUTTARGET", composite->GetTexture());
    D3D11::RenderTarget* targets[1] = {target};
    if (device->PushRenderTargets(targets, 1, nullptr, false)) {
        Gpu::Viewport viewport{};
        viewport.Width = static_cast<float>(width);
        viewport.Height = static_cast<float>(height);
        device->GetRenderTargetStack().SetViewport(viewport);
        effect->SelectTechnique(convert);
        m_triangle->Draw(context, *effect);
        device->PopRenderTargets();
    }
    CubeFaceResolve::BindSource(*effect, "INPUTTARGET", nullptr);
    cache->UnlockRenderTarget(composite);
    layer->m_compositionBuffer = target;
}

} // namespace Orvane::Fwd
