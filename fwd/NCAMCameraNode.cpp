#include "fwd/NCAMCameraNode.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/CameraTrackingManagers.h"
#include "Core/System/Log.h"
#include "d3d11/NCAMHandler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CameraNode.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace {

constexpr const char* kNCAMModule = "Fwd\\NCAMCameraNode";
constexpr int32_t kNCAMGizmoModel = 45;

SharedBuiltInEffect<BaseShader> g_ncamEffect("NCAMShader");
BaseGeometry* g_ncamTriangle = nullptr;
uint32_t g_ncamTriangleUsers = 0;

// The NCAM instance 0 when it reports live data.
bool NCAMHasLiveData()
{
    Core::NCAMManager* manager = Core::NCAMManager::GetManager();
    if (!manager || manager->GetInstanceCount() == 0)
        return false;
    Core::NCAMManager::BaseNCAMInstance* instance = manager->GetInstance(0);
    return instance && instance->HasData();
}

const Core::StypeManager::StypeInstance* NCAMValidStypeInstance()
{
    Core::StypeManager* manager = Core::StypeManager::GetManager();
    if (!manager || manager->GetInstanceCount() == 0)
        return nullptr;
    const Core::StypeManager::StypeInstance* instance = manager->GetInstance(0);
    return instance && instance->m_valid ? instance : nullptr;
}

float NCAMDeviceAspect()
{
    const Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (!device || device->GetProjectWidth() <= 0 || device->GetProjectHeight() <= 0)
        return 1.0f;
    return static_cast<float>(device->GetProjectWidth()) / static_cast<float>(device->GetProjectHeight());
}

void SetNCAMVector2(BaseShader& effect, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVector2(Core::Vector2(x, y));
}

void SetNCAMTexture(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetTexture(texture);
}

} // namespace

// ---------------------------------------------------------------------------------------
// NCAMPreRenderJob
// ---------------------------------------------------------------------------------------

void NCAMPreRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_camera)
        m_camera->CompositeCameraImage(context, renderManager);
}

// ---------------------------------------------------------------------------------------
// NCAMCameraNode
// ---------------------------------------------------------------------------------------

NCAMCameraNode::NCAMCameraNode()
{
    DeclareImageInputTypes(m_cameraImage);
    m_preRenderJob = new NCAMPreRenderJob(this);
    // The shared objects need the render device; without one the camera still poses and
    // projects, and draws nothing.
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_builtInEffect = g_ncamEffect.Acquire();
        if (!g_ncamTriangle)
            g_ncamTriangle = CreateFullScreenTriangle();
        if (g_ncamTriangle) {
            ++g_ncamTriangleUsers;
            m_triangle = g_ncamTriangle;
        }
    }
}

NCAMCameraNode::~NCAMCameraNode()
{
    if (m_preRenderJob) {
        m_preRenderJob->m_camera = nullptr;
        m_preRenderJob->Release();
    }
    g_ncamEffect.Release(m_builtInEffect);
    if (m_triangle && --g_ncamTriangleUsers == 0) {
        g_ncamTriangle->Release();
        g_ncamTriangle = nullptr;
    }
}

D3D11::NCAMHandler* NCAMCameraNode::GetNCAMHandler()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? dynamic_cast<D3D11::NCAMHandler*>(device->GetNCAMHandler()) : nullptr;
}

BaseShader* NCAMCameraNode::GetEffect() { return m_effectInUse ? m_effectInUse : m_builtInEffect; }

uint32_t NCAMCameraNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_cameraImage);
    return Scenegraph::NCAMCameraNode::GetInputs(out);
}

void NCAMCameraNode::DrawHelpers(Scenegraph::RenderContext& context)
{
    if (!m_editorRenderer)
        m_editorRenderer = new EditorObjectRenderer();
    if (context.m_cameraNode == this)
        return;
    m_editorRenderer->DrawGizmoModel(&context, m_world, kNCAMGizmoModel, false, true);
    const float a = m_lockAspectRatio ? m_aspectRatio.GetValue() : NCAMDeviceAspect();
    const float t = std::tan(static_cast<float>(m_fieldOfViewY * 0.017453292519943295) / 2.0f);
    const Core::Matrix4 frustum = Core::Matrix4::Scaling(t * a * 5.0f, t * 5.0f, 5.0f) * m_world;
    m_editorRenderer->DrawPyramidLines(&context, frustum, Core::Colour(1.0f, 1.0f, 1.0f, 0.7f));
}

void NCAMCameraNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    Scenegraph::NCAMCameraNode::Submit(sceneContext, sceneManager);
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_enabled || context.m_cameraNode != this || !m_preRenderJob)
        return;
    RenderPass* pass = manager.FindRenderPass(RenderPass::kDeferredGBuffer);
    if (!pass)
        pass = manager.FindRenderPass(RenderPass::kForwardColour);
    if (pass)
        pass->AddPostJob(context, m_preRenderJob);
}

void NCAMCameraNode::GetOverscannedSize(int32_t& w, int32_t& h) const
{
    const float o = m_overscanAmount.GetValue();
    if (!(o > 0.0f))
        return;
    const float q = QuantisedOverscan(o);
    w = static_cast<int32_t>(std::max(q * static_cast<float>(w), 4.0f));
    h = static_cast<int32_t>(std::max(q * static_cast<float>(h), 4.0f));
}

void NCAMCameraNode::PrepareViews(Scenegraph::RenderContext& sceneContext)
{
    if (!m_useDistortData)
        return;
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    int32_t w = context.m_outputRect.m_x1 - context.m_outputRect.m_x0;
    int32_t h = context.m_outputRect.m_y1 - context.m_outputRect.m_y0;
    if (const Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance()) {
        if (w == 0)
            w = device->GetProjectWidth();
        if (h == 0)
            h = device->GetProjectHeight();
    }
    GetOverscannedSize(w, h);

    MultiViewSet& views = context.m_viewMultiViewSet;
    views.m_viewTransforms[0] = Core::Matrix4();
    views.m_previousViewTransforms[0] = Core::Matrix4();
    views.m_inverseViewTransforms[0] = Core::Matrix4();
    views.m_projections[0] = m_projection;
    views.m_previousProjections[0] = m_savedProjection;
    views.m_viewProjections[0] = m_projection;
    MultiViewSet::Viewport& viewport = views.m_viewports[0];
    viewport.m_x = 0.0f;
    viewport.m_y = 0.0f;
    viewport.m_width = static_cast<float>(w);
    viewport.m_height = static_cast<float>(h);
    viewport.m_minDepth = 0.0f;
    viewport.m_maxDepth = 1.0f;
    views.m_near[0] = GetNearClip();
    views.m_far[0] = GetFarClip();
    views.m_viewWords[0] = 0;
    views.m_eyePositions[0][0] = context.m_eyePosition.x;
    views.m_eyePositions[0][1] = context.m_eyePosition.y;
    views.m_eyePositions[0][2] = context.m_eyePosition.z;
    views.m_eyePositions[0][3] = 1.0f;
    views.m_viewWidth = w;
    views.m_viewHeight = h;
    views.m_count = 1;
}

void NCAMCameraNode::CompositeCameraImage(RenderContext& context, RenderManager& renderManager)
{
    BaseShader* effect = GetEffect();
    if (!effect || !m_useColourData || !NCAMHasLiveData())
        return;
    D3D11::NCAMHandler* handler = GetNCAMHandler();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!handler || !device || !m_triangle)
        return;
    D3D11::Texture* colour = handler->GetColourImage();
    D3D11::Texture* depth = handler->GetDepthImage();
    SetNCAMTexture(*effect, "RENDEREDIMAGE", colour);
    SetNCAMTexture(*effect, "DEPTHIMAGE", depth);

    bool pushed = false;
    if (renderManager.m_deferredShading) {
        RenderLayer* layer = context.m_currentRenderLayer;
        if (!layer && renderManager.m_usedLayers.GetCount() > 0)
            layer = *renderManager.m_usedLayers.At(0);
        if (layer && layer->m_compositionBuffer) {
            D3D11::RenderTarget* targets[1] = {layer->m_compositionBuffer};
            pushed = device->PushRenderTargets(targets, 1, layer->GetDepthStencil(context), false);
        }
    }
    if (colour) {
        const char* name = depth && m_useDepthData ? "CompositeColourWithDepth" : "CompositeColour";
        effect->SetBySemantic("PROJECTION", m_projection);
        if (D3D11::ShaderTechnique* technique = effect->GetTechniqueByName(name)) {
            effect->SelectTechnique(technique);
            m_triangle->Draw(context, *effect);
        }
    }
    if (pushed)
        device->PopRenderTargets();
}

bool NCAMCameraNode::DrawIntoNewColourTarget(RenderContext& context, RenderLayer& layer, BaseShader& effect,
                                             const char* name, int32_t width, int32_t height)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTarget* old = layer.m_compositionBuffer;
    if (!device || !old || !m_triangle || width <= 0 || height <= 0)
        return false;
    // A custom effect without the technique would install a target nothing was drawn
    // into: the layer keeps its picture instead.
    D3D11::ShaderTechnique* technique = effect.GetTechniqueByName(name);
    if (!technique) {
        if (!m_missingTechniqueLogged) {
            m_missingTechniqueLogged = 1;
            ORV_WARNING(kNCAMModule) << "the camera's effect has no technique \"" << name << "\"; lens pass skipped";
        }
        return false;
    }
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    D3D11::RenderTarget* target = cache ? cache->LockRenderTarget(width, height, old->GetDesc().Format, 1) : nullptr;
    if (!target)
        return false;
    D3D11::RenderTarget* targets[1] = {target};
    if (!device->PushRenderTargets(targets, 1, nullptr, false)) {
        cache->UnlockRenderTarget(target);
        return false;
    }
    effect.SelectTechnique(technique);
    m_triangle->Draw(context, effect);
    device->PopRenderTargets();
    cache->UnlockRenderTarget(old);
    layer.m_compositionBuffer = target;
    return true;
}

void NCAMCameraNode::ComposeViews(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    BaseShader* effect = GetEffect();
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!effect || !m_useDistortData || !manager || manager->m_usedLayers.GetCount() == 0)
        return;
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderLayer* layer = context.m_currentRenderLayer ? context.m_currentRenderLayer : *manager->m_usedLayers.At(0);
    if (!layer || !layer->m_compositionBuffer)
        return;
    D3D11::RenderTarget* source = layer->m_compositionBuffer;

    D3D11::NCAMHandler* handler = GetNCAMHandler();
    if (NCAMHasLiveData() && handler && handler->GetDistortionMap()) {
        const uint32_t mapWidth = std::max(handler->GetDistortionMapWidth(), 1u);
        const uint32_t mapHeight = std::max(handler->GetDistortionMapHeight(), 1u);
        SetNCAMTexture(*effect, "RENDEREDIMAGE", source->GetTexture());
        SetNCAMTexture(*effect, "DISTORTIMAGE", handler->GetDistortionMap());
        SetNCAMVector2(*effect, "DISTORTIMAGEINVSIZE", 1.0f / static_cast<float>(mapWidth),
                       1.0f / static_cast<float>(mapHeight));
        DrawIntoNewColourTarget(context, *layer, *effect, "UndistortImage", static_cast<int32_t>(source->GetWidth()),
                                static_cast<int32_t>(source->GetHeight()));
        return;
    }

    const Core::StypeManager::StypeInstance* stype = NCAMValidStypeInstance();
    if (!stype)
        return;
    const float w = stype->m_projectionAreaWidth;
    if (!(w > 0.0f)) {
        // A zero area would divide by zero in the lens model: the layer keeps its picture.
        if (ShouldLogBadProjectionArea())
            ORV_WARNING(kNCAMModule) << "Stype projection area width " << w << " is not positive; lens pass skipped";
        return;
    }
    const float a = m_lockAspectRatio ? m_aspectRatio.GetValue() : NCAMDeviceAspect();
    SetNCAMVector2(*effect, "PROJECTIONAREASIZE", w, w / a);
    SetNCAMVector2(*effect, "CENTRESHIFT", stype->m_centreShift[0], stype->m_centreShift[1]);
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("OVERSCAN"))
        p->SetFloat(QuantisedOverscan(m_overscanAmount.GetValue()));
    SetNCAMVector2(*effect, "BARRELDISTORTCOEFFS", stype->m_barrelCoefficients[0], stype->m_barrelCoefficients[1]);
    auto* background = dynamic_cast<D3D11::Texture*>(NodeInput::EvaluateLastTexture(m_cameraImage, context));
    SetNCAMTexture(*effect, "BACKGROUNDIMAGE", background);
    effect->SetBySemantic("USEBACKGROUNDIMAGE", static_cast<uint32_t>(background ? 1 : 0));
    SetNCAMTexture(*effect, "RENDEREDIMAGE", source->GetTexture());

    int32_t width = static_cast<int32_t>(layer->m_sizeOverride[0]);
    int32_t height = static_cast<int32_t>(layer->m_sizeOverride[1]);
    if (width == 0 || height == 0) {
        width = context.m_outputRect.m_x1 - context.m_outputRect.m_x0;
        height = context.m_outputRect.m_y1 - context.m_outputRect.m_y0;
        if (layer->m_halfResolution) {
            width /= 2;
            height /= 2;
        }
    }
    DrawIntoNewColourTarget(context, *layer, *effect, "DistortStype", width, height);
}

} // namespace Orvane::Fwd
