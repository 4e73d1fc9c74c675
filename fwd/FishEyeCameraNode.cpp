#include "fwd/FishEyeCameraNode.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/CubeFaceResolve.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"

namespace Orvane::Fwd {

namespace FishEyeCameraShared {

constexpr const char* kModule = "Fwd\\FishEyeCameraNode";
constexpr uint32_t kColourCubeFormat = Gpu::FORMAT_R16G16B16A16_FLOAT;
constexpr uint32_t kDepthCubeFormat = Gpu::FORMAT_R32_FLOAT;
constexpr uint32_t kDepthFormat = Gpu::FORMAT_D24_UNORM_S8_UINT;

// The 360-degree camera's gizmo model, which the fisheye camera shares.
constexpr int32_t kCubeFaceCameraGizmoModel = 47;

SharedBuiltInEffect<BaseShader> g_effect("FishEyeCameraShader");
BaseGeometry* g_triangle = nullptr;
uint32_t g_triangleUsers = 0;

D3D11::RenderTarget* Slice(D3D11::TextureArray& cube, uint32_t face) { return *cube.GetSliceRenderTargets().At(face); }

void DrawInto(D3D11::RenderDevice& device, D3D11::RenderTarget* target, D3D11::DepthStencil* depth,
              BaseShader& effect, D3D11::ShaderTechnique* technique, BaseGeometry& triangle, RenderContext& context)
{
    D3D11::RenderTarget* targets[1] = {target};
    if (!device.PushRenderTargets(targets, 1, depth, false))
        return;
    Gpu::Viewport viewport{};
    viewport.Width = static_cast<float>(target->GetWidth());
    viewport.Height = static_cast<float>(target->GetHeight());
    viewport.MaxDepth = 1.0f;
    device.GetRenderTargetStack().SetViewport(viewport);
    effect.SelectTechnique(technique);
    triangle.Draw(context, effect);
    device.PopRenderTargets();
}

} // namespace FishEyeCameraShared

FishEyeCameraNode::FishEyeCameraNode() { AcquireSharedObjects(); }

FishEyeCameraNode::~FishEyeCameraNode()
{
    CubeFaceResolve::ReleaseTriangle(FishEyeCameraShared::g_triangle, FishEyeCameraShared::g_triangleUsers,
                                     m_triangle);
    FishEyeCameraShared::g_effect.Release(m_builtInEffect);
}

void FishEyeCameraNode::AcquireSharedObjects()
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_builtInEffect)
        m_builtInEffect = FishEyeCameraShared::g_effect.Acquire();
    if (!m_triangle)
        m_triangle =
            CubeFaceResolve::AcquireTriangle(FishEyeCameraShared::g_triangle, FishEyeCameraShared::g_triangleUsers);
}

BaseShader* FishEyeCameraNode::GetActiveEffect()
{
    if (m_customEffect)
        return m_customEffect;
    AcquireSharedObjects();
    return m_builtInEffect;
}

void FishEyeCameraNode::DrawHelpers(Scenegraph::RenderContext& context)
{
    if (!m_editorRenderer)
        m_editorRenderer = new EditorObjectRenderer();
    if (context.m_cameraNode == this)
        return;
    m_editorRenderer->DrawGizmoModel(&context, m_world, FishEyeCameraShared::kCubeFaceCameraGizmoModel, false, true);
}

void FishEyeCameraNode::PrepareViews(Scenegraph::RenderContext& sceneContext)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    MultiViewSet& views = context.m_viewMultiViewSet;
    const float b = static_cast<float>(m_faceSize);
    views.m_count = 6;
    views.m_cube = 1;
    for (int32_t i = 0; i < 6; ++i) {
        const Core::Matrix4 transform = GetCubeFaceTransform(i);
        views.m_viewTransforms[i] = transform;
        views.m_previousViewTransforms[i] = transform;
        views.m_inverseViewTransforms[i] = Core::Matrix4::Inverse(transform);
        views.m_projections[i] = m_projection;
        views.m_previousProjections[i] = m_projection;
        views.m_viewProjections[i] = transform * m_projection;
        MultiViewSet::Viewport& viewport = views.m_viewports[i];
        viewport.m_x = static_cast<float>(i % 4) * b;
        viewport.m_y = static_cast<float>(i / 4) * b;
        viewport.m_width = b;
        viewport.m_height = b;
        viewport.m_minDepth = 0.0f;
        viewport.m_maxDepth = 1.0f;
        views.m_eyePositions[i][0] = context.m_eyePosition.x;
        views.m_eyePositions[i][1] = context.m_eyePosition.y;
        views.m_eyePositions[i][2] = context.m_eyePosition.z;
        views.m_eyePositions[i][3] = 1.0f;
        views.m_near[i] = GetNearClip();
        views.m_far[i] = GetFarClip();
        views.m_viewWords[i] = 0;
    }
    views.m_viewWidth = m_faceSize;
    views.m_viewHeight = m_faceSize;
}

void FishEyeCameraNode::ComposeViews(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager* baseManager)
{
    using namespace FishEyeCameraShared;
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
    CubeFaceResolve::OutputSize(context, *layer, false, width, height);
    if (width == 0 || height == 0)
        return; // nothing to draw into; the layer stays as rendered

    // A custom effect may lack the techniques: then the layer keeps what was rendered
    // rather than receiving targets that nothing has drawn.
    D3D11::ShaderTechnique* map = effect->GetTechniqueByName("CubeToFishEye");
    D3D11::ShaderTechnique* copy = effect->GetTechniqueByName("CopyTargetToFace");
    D3D11::ShaderTechnique* copyDepth = effect->GetTechniqueByName("CopyDepthTargetToFace");
    if (!map || !copy) {
        if (!m_reportedMissingTechnique)
            ORV_LOG(1, kModule) << "The fisheye camera's effect lacks \"CubeToFishEye\" or \"CopyTargetToFace\"; "
                                   "the layer is left as rendered.";
        m_reportedMissingTechnique = true;
        return;
    }

    D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
    if (timer)
        timer->Begin("ResolveFishEye", nullptr);
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    const int32_t b = m_faceSize;
    D3D11::DepthStencil* oldDepth = layer->m_depthStencil;
    D3D11::RenderTarget* colour = cache->LockRenderTarget(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                          composite->GetDesc().Format, 1);
    D3D11::TextureArray* colourCube =
        cache->LockTextureArray(b, b, 6, kColourCubeFormat, kColourCubeFormat, true, 1, false, 0, 0);
    D3D11::DepthStencil* depth = nullptr;
    D3D11::TextureArray* depthCube = nullptr;
    if (oldDepth) {
        depth = cache->LockDepthStencil(static_cast<int32_t>(width), static_cast<int32_t>(height), kDepthFormat, 1);
        depthCube = cache->LockTextureArray(b, b, 6, kDepthCubeFormat, kDepthCubeFormat, true, 1, false, 0, 0);
    }
    const bool complete = colour && colourCube && colourCube->GetSliceRenderTargets().GetCount() >= 6 &&
                          (!oldDepth || (depth && depthCube && depthCube->GetSliceRenderTargets().GetCount() >= 6));
    if (!complete) {
        if (colour)
            cache->UnlockRenderTarget(colour);
        if (depth)
            cache->UnlockDepthStencil(depth);
        if (colourCube)
            cache->UnlockTextureArray(colourCube);
        if (depthCube)
            cache->UnlockTextureArray(depthCube);
        if (timer)
            timer->End();
        return;
    }

    CubeFaceResolve::BindSource(*effect, "INPUTTARGET", composite->GetTexture());
    CubeFaceResolve::BindSource(*effect, "INPUTDEPTHTARGET", oldDepth ? oldDepth->GetTexture() : nullptr);
    for (uint32_t i = 0; i < 6; ++i) {
        CubeFaceResolve::SetInt(*effect, "FACEOFFSETX", b * static_cast<int32_t>(i % 4));
        CubeFaceResolve::SetInt(*effect, "FACEOFFSETY", b * static_cast<int32_t>(i / 4));
        DrawInto(*device, Slice(*colourCube, i), nullptr, *effect, copy, *m_triangle, context);
        if (depthCube && copyDepth)
            DrawInto(*device, Slice(*depthCube, i), nullptr, *effect, copyDepth, *m_triangle, context);
    }

    if (depth)
        device->GetDeviceContext()->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL,
                                                           1.0f, 0);
    CubeFaceResolve::SetFloat(*effect, "FISHEYEANGLE",
                              static_cast<float>(static_cast<double>(m_angle.GetValue()) * 0.017453292519943295));
    D3D11::ShaderParam* source = effect->GetParameterBySemantic("SOURCECUBEMAP");
    D3D11::ShaderParam* sourceDepth = effect->GetParameterBySemantic("SOURCEDEPTHCUBEMAP");
    if (source)
        source->SetTextureArray(colourCube);
    if (sourceDepth)
        sourceDepth->SetTextureArray(depthCube);
    DrawInto(*device, colour, depth, *effect, map, *m_triangle, context);
    if (source)
        source->SetTextureArray(nullptr);
    if (sourceDepth)
        sourceDepth->SetTextureArray(nullptr);
    CubeFaceResolve::BindSource(*effect, "INPUTTARGET", nullptr);
    CubeFaceResolve::BindSource(*effect, "INPUTDEPTHTARGET", nullptr);

    cache->UnlockRenderTarget(composite);
    layer->m_compositionBuffer = colour;
    if (depth) {
        cache->UnlockDepthStencil(oldDepth);
        layer->m_depthStencil = depth;
    }
    cache->UnlockTextureArray(colourCube);
    if (depthCube)
        cache->UnlockTextureArray(depthCube);
    if (timer)
        timer->End();
}

} // namespace Orvane::Fwd
