#include "fwdfx/FwdNodeHierarchy.h"
#include "fwdfx/FwdScreenResource.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/PropertyNumber.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/ObjectBakeLightingNode.h"
#include "fwd/RenderOptions.h"
#include "fwd/RenderManager.h"
#include "fwd/Scene.h"
#include "scenegraph/EditorObjectRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace Orvane::FwdFX {

FwdNodeHierarchy::FwdNodeHierarchy()
    : FwdNodeHierarchy(std::make_unique<Fwd::Scene>())
{
}

FwdNodeHierarchy::FwdNodeHierarchy(std::unique_ptr<Fwd::Scene> scene)
    : FXBase::BaseRootNode(std::move(scene))
{
    m_fwdScene = static_cast<Fwd::Scene*>(GetEngineScene());
    const char* attributes = "Attributes";
    AddPropertyInt(attributes, "Deferred Rendering", "0", &m_deferredRendering);
    AddPropertyInt(attributes, "High Dynamic Range", "0", &m_highDynamicRange);
    AddPropertyInt(attributes, "Dither High Dynamic Range", "0", &m_ditherHighDynamicRange);
    AddPropertyInt(attributes, "Antialiasing", "0", &m_antialiasing);
    AddPropertyInt(attributes, "Linear-Space Lighting", "0", &m_linearSpaceLighting);
    AddPropertyInt(attributes, "VR Optimisations", "0", &m_vrOptimisations);
    AddPropertyInt(attributes, "Composite Blend Mode", "0", &m_compositeBlendMode);
    AddPropertyFloat(attributes, "Layer Alpha", "1", &m_layerAlpha);
    AddPropertyInt(attributes, "Output Premultiplied Alpha", "1", &m_outputPremultipliedAlpha);
    AddPropertyInt(attributes, "View Layer Alpha", "0", &m_viewLayerAlpha);
    AddPropertyInt(attributes, "Antialiasing - Blend-Aware", "0", &m_antialiasingBlendAware);
    // Older project files name it "Output Layers Side By Side".
    AddPropertyAlias(AddPropertyInt(attributes, "Output Render Layers Side By Side", "0", &m_sideBySide),
                     "Output Layers Side By Side");
    AddPropertyInt(attributes, "Flip All Polygon Culling", "0", &m_flipCulling);
    AddPropertyInt("Raytracing", "Enabled", "0", &m_raytracingEnabled);
    AddPropertyInt("Raytracing", "Dynamic", "1", &m_raytracingDynamic);
    // The refinement levels are written by the node every frame.
    if (FXBase::Property* current = AddPropertyInt("Raytracing", "Current Refinement Level", "0", &m_currentRefinementLevel))
        current->SetOutput(true);
    if (FXBase::Property* maximum = AddPropertyInt("Raytracing", "Max Refinement Level", "0", &m_maxRefinementLevel))
        maximum->SetOutput(true);
    AddPropertyResource(attributes, "Shader", "0", &m_shader);
    AddPropertyResource(attributes, "Shadow Shader", "0", &m_shadowShader);
    AddPropertyResource(attributes, "Raytrace Lighting Shader", "0", &m_raytraceLightingShader);
    AddPropertyResource(attributes, "Generate BVH Shader", "0", &m_generateBvhShader);
    AddPropertyResource(attributes, "Offscreen Render Target", "0", &m_offscreenRenderTarget);
    SetName("Root Node");
    m_backgroundProperty = FindProperty(attributes, "Background Colour");
    m_backdropGlowProperty = FindProperty(attributes, "Backdrop Glow");
    m_clearScreenProperty = FindProperty(attributes, "Clear Screen Enabled");
    m_currentRefinementProperty = FindProperty("Raytracing", "Current Refinement Level");
    m_maxRefinementProperty = FindProperty("Raytracing", "Max Refinement Level");
}

FwdNodeHierarchy::~FwdNodeHierarchy() = default;

void FwdNodeHierarchy::SetRenderContextPickPosition(float x, float y)
{
    m_renderContext.m_pickPosition = Core::Vector2(x, y);
}

void FwdNodeHierarchy::DrawViewGrid(Scenegraph::RenderContext& context, int32_t planeAxis, int32_t halfExtent,
                                    int32_t subdivisions, int32_t step)
{
    if (Scenegraph::EditorObjectRenderer* renderer = m_fwdScene->GetEditorRenderer())
        renderer->DrawGrid(&context, planeAxis, halfExtent, subdivisions, step);
}

bool FwdNodeHierarchy::StopsCameraWalk(const Scenegraph::BaseNode* engineNode) const
{
    return engineNode && engineNode->IsKindOf(Fwd::ObjectBakeLightingNode::kTypeId);
}

namespace {

// The value of a bound number property of the base (its members are the base's own).
const float* BoundFloats(const FXBase::Property* property)
{
    return property ? static_cast<const float*>(property->GetBoundMember()) : nullptr;
}

int32_t BoundInt(const FXBase::Property* property, int32_t fallback)
{
    const void* member = property ? property->GetBoundMember() : nullptr;
    return member ? *static_cast<const int32_t*>(member) : fallback;
}

} // namespace

void FwdNodeHierarchy::Process(FXBase::ProcessContext& context)
{
    BaseRootNode::Process(context);
    Fwd::Scene& scene = *m_fwdScene;
    if (const float* glow = BoundFloats(m_backdropGlowProperty))
        scene.m_backdropGlow.SetDefaultValue(*glow);
    scene.m_layerAlpha.SetDefaultValue(m_layerAlpha);
    // No resource type yet yields an effect: the renderer's own are used.
    scene.m_lightingShader = nullptr;
    scene.m_shadowShader = nullptr;
    scene.m_raytraceLightingShader = nullptr;
    scene.m_generateShader = nullptr;
    // A screen resource's render target takes the view; any other resource is ignored.
    scene.m_offscreenTarget = nullptr;
    if (m_offscreenRenderTarget &&
        std::strcmp(m_offscreenRenderTarget->GetTypeId(), FwdScreenResource::kTypeId) == 0)
        scene.m_offscreenTarget = static_cast<FwdScreenResource*>(m_offscreenRenderTarget)->GetRenderTarget();
}

void FwdNodeHierarchy::PostProcess(FXBase::ProcessContext& context)
{
    m_renderContext.Reset();
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    const double timeBase = document ? static_cast<double>(document->GetTimeBase()) : 100.0;
    m_renderContext.m_time = context.m_time / timeBase;
    m_renderContext.m_globalTime = context.m_globalTime / timeBase;
    m_renderContext.m_secondTime = m_renderContext.m_time - 0.03333333333333333;
    m_renderContext.m_deltaTime = context.m_timeDelta;
    SetProjectResolution(document);
    SetViewportFromTarget();
    SetTiling(document);
    ++m_renderContext.m_frameCounter;
    m_renderContext.m_vrOptimisations = m_vrOptimisations;
    CopySettingsToScene();
    CopyRenderOptions(document, context);
    SelectView();

    // A pending reset goes down the scene first; the view then renders with it.
    const bool reset = m_renderContext.m_preRenderReset != 0;
    if (reset) {
        m_fwdScene->Reset();
        m_renderContext.m_preRenderReset = 0;
    }
    m_fwdScene->RenderView(m_renderContext, reset);
    m_fwdScene->m_drawTransformGizmo = 0;
    BaseRootNode::PostProcess(context);
    m_fwdScene->ReleaseFrame(m_renderContext);
    if (m_renderContext.m_cameraNode)
        context.m_rootData = m_renderContext.m_cameraNode;
    WriteRefinementLevels();
}

int32_t FwdNodeHierarchy::ComputeTileCount(int32_t extent, int32_t count, int32_t* tileSize)
{
    if (extent <= 0 || count <= 0) {
        if (tileSize)
            *tileSize = std::max(extent, 0);
        return 1;
    }
    const int32_t size = static_cast<int32_t>((static_cast<int64_t>(extent) + count - 1) / count);
    if (tileSize)
        *tileSize = size;
    return static_cast<int32_t>((static_cast<int64_t>(extent) + size - 1) / size);
}

void FwdNodeHierarchy::SetProjectResolution(const FXBase::Document* document)
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (!document || !device)
        return;
    const int32_t width = document->GetSettings().GetOutputWidth();
    const int32_t height = document->GetSettings().GetOutputHeight();
    if (width > 0 && height != 0)
        device->SetProjectResolution(width, height);
}

void FwdNodeHierarchy::CopyRenderOptions(const FXBase::Document* document, const FXBase::ProcessContext& context)
{
    Fwd::Scene& scene = *m_fwdScene;
    scene.m_perFrameLayerFlag = context.m_flag != 0 ? 1 : 0;
    if (!document)
        return;
    Fwd::RenderOptions::Apply(document->m_renderBudgets, document->m_renderHook);
    scene.m_applicationSwitch = document->m_renderBudgetFlag ? 1 : 0;
}

void FwdNodeHierarchy::SetTiling(const FXBase::Document* document)
{
    m_renderContext.m_tileCounts[0] = 1;
    m_renderContext.m_tileCounts[1] = 1;
    if (!document || !document->m_tilingEnabled)
        return;
    const Fwd::PixelRect& viewport = m_renderContext.m_viewportRect;
    const int32_t extents[2] = {viewport.m_x1 - viewport.m_x0, viewport.m_y1 - viewport.m_y0};
    for (int axis = 0; axis < 2; ++axis)
        if (document->m_tileCounts[axis] > 0)
            m_renderContext.m_tileCounts[axis] = ComputeTileCount(extents[axis], document->m_tileCounts[axis]);
}

void FwdNodeHierarchy::SelectView()
{
    Fwd::Scene& scene = *m_fwdScene;
    const float* pointer = GetViewportPosition();
    scene.m_ownerValues[0] = pointer[0] * 0.5f + 0.5f;
    scene.m_ownerValues[1] = pointer[1] * 0.5f + 0.5f;
    scene.m_editorOverlay = 0;
    scene.m_drawTransformGizmo = 0;
    const int32_t camera = GetCurrentCameraIndex();
    if (camera >= 1 && camera <= 3) {
        static constexpr int32_t kViewOfCamera[3] = {0, 2, 1};
        scene.m_viewIndex = kViewOfCamera[camera - 1];
        scene.m_cameraViews = 0;
        return;
    }
    scene.m_viewIndex = 1;
    scene.m_viewMode = m_renderContext.m_viewMode & 0x7FFFFFFFu;
    scene.m_normalView = scene.m_viewMode == 0 ? 1 : 0;
    scene.m_viewModeTopBit = (m_renderContext.m_viewMode & 0x80000000u) != 0 ? 1 : 0;
}

void FwdNodeHierarchy::OnEvent(FXBase::Event* event)
{
    // Engine type primes of the nodes whose layer changes leave the accumulation alone.
    static constexpr uint64_t kDenoiserParametersPrime = 2551;
    if (event) {
        switch (event->GetType()) {
        case FXBase::kEventOutOfRange:
        case FXBase::kEventResetState:
            m_fwdScene->ReleaseDeviceResources();
            break;
        case FXBase::kEventMouse:
        case FXBase::kEventSelectionChanged:
            m_fwdScene->ResetTemporalState(1);
            break;
        case FXBase::kEventLayerChange: {
            const auto* change = static_cast<const FXBase::LayerChangeEvent*>(event);
            if (!change->m_layer || change->m_layer != GetLayer())
                break;
            Scenegraph::BaseNode* engine = change->m_node ? change->m_node->GetEngineNode() : nullptr;
            if (engine && (engine->IsKindOf(Fwd::BasePostProcessNode::kTypeId) ||
                           engine->IsKindOf(kDenoiserParametersPrime)))
                break;
            m_fwdScene->ResetTemporalState(0);
            break;
        }
        default:
            break;
        }
    }
    BaseRootNode::OnEvent(event);
}

float FwdNodeHierarchy::GetManipulatorScale()
{
    Core::BoundingBox bounds;
    m_fwdScene->GetRoot()->GetCachedBounds(bounds);
    const float dx = bounds.max.x - bounds.min.x;
    float extent = dx > 0.0f ? dx : 0.0f;
    extent = std::max(extent, bounds.max.y - bounds.min.y);
    extent = std::max(extent, bounds.max.z - bounds.min.z);
    return std::clamp(extent, 5.0f, 20.0f) * 0.1f;
}

bool FwdNodeHierarchy::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    const FXBase::Property* property = request.m_property;
    if (!property)
        return BaseRootNode::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    const FXBase::PropertyGroup* group = property->GetParentGroup();
    const bool raytracing = group && group->GetName() == "Raytracing";
    switch (request.m_infoType) {
    case FXBase::kInfoResourceTypes:
        if (name == "Shader" || name == "Raytrace Lighting Shader" || name == "Shadow Shader" ||
            name == "Generate BVH Shader") {
            request.m_resourceClassIds.Clear();
            request.m_resourceClassIds.PushBack("758CADC4-212C-43dc-BC58-25A46F00C252");
            return true;
        }
        if (name == "Offscreen Render Target") {
            request.m_resourceClassIds.Clear();
            request.m_resourceClassIds.PushBack("E83908A9-ADF4-4A13-A479-927113109A26");
            return true;
        }
        break;
    case FXBase::kInfoEnabled:
        if (name == "Dither High Dynamic Range") {
            request.m_enabled = m_highDynamicRange != 0;
            return true;
        }
        if (raytracing && (name == "Dynamic" || name == "Current Refinement Level")) {
            request.m_enabled = m_raytracingEnabled != 0;
            return true;
        }
        if (name == "Antialiasing - Blend-Aware") {
            request.m_enabled = m_antialiasing != 0;
            return true;
        }
        break;
    case FXBase::kInfoVisible:
        if (raytracing && (name == "Current Refinement Level" || name == "Max Refinement Level")) {
            request.m_visible = false;
            return true;
        }
        break;
    case FXBase::kInfoExposable:
        if (name == "Background Colour" || name == "Layer Alpha" || name == "Output Render Layers Side By Side") {
            request.m_exposable = false;
            return true;
        }
        break;
    default:
        break;
    }
    return BaseRootNode::GetPropertyInfo(request);
}

void FwdNodeHierarchy::SetViewportFromTarget()
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance()) {
        D3D11::RenderTarget* target =
            device->GetRenderTargetStack().GetDepth() > 0 ? device->GetRenderTargetStack().GetRenderTarget(0) : nullptr;
        if (target) {
            width = target->GetWidth();
            height = target->GetHeight();
        } else if (device->GetSwapChainDesc().BufferDesc.Width > 0) {
            width = device->GetSwapChainDesc().BufferDesc.Width;
            height = device->GetSwapChainDesc().BufferDesc.Height;
        } else {
            // Without a swap chain (host and headless devices) the render size stands in.
            width = static_cast<uint32_t>(device->GetViewport().Width);
            height = static_cast<uint32_t>(device->GetViewport().Height);
        }
    }
    if (m_sideBySide == 1)
        width /= 2;
    const Fwd::PixelRect viewport{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    m_renderContext.m_outputRect = viewport;
    m_renderContext.m_viewportRect = viewport;
}

void FwdNodeHierarchy::CopySettingsToScene()
{
    Fwd::Scene& scene = *m_fwdScene;
    scene.m_clearColour = BoundInt(m_clearScreenProperty, 1) != 0 ? 1 : 0;
    if (const float* background = BoundFloats(m_backgroundProperty))
        std::copy(background, background + 4, scene.m_backgroundColour);
    scene.m_deferredRendering = m_deferredRendering != 0;
    scene.m_antialiasing = m_antialiasing != 0;
    scene.m_linearSpaceLighting = m_linearSpaceLighting != 0;
    scene.m_highDynamicRange = m_highDynamicRange != 0;
    scene.m_ditherHighDynamicRange = m_ditherHighDynamicRange != 0;
    scene.m_zPrePass = 0;
    scene.m_orderIndependentTransparency = 0;
    scene.m_clearAlpha = 0;
    scene.m_compositeBlendMode = m_compositeBlendMode;
    scene.m_viewLayerAlpha = m_viewLayerAlpha != 0;
    scene.m_vrOptimisations = m_vrOptimisations != 0;
    scene.m_blendAwareAntialiasing = m_antialiasingBlendAware;
    scene.m_outputPremultipliedAlpha = m_outputPremultipliedAlpha != 0;
    scene.m_sideBySideMode = m_sideBySide;
    scene.m_flipPolygonCulling = m_flipCulling;
    scene.m_raytracing = m_raytracingEnabled != 0;
    scene.m_dynamicRaytracing = m_raytracingDynamic != 0;
}

void FwdNodeHierarchy::WriteRefinementLevels()
{
    int32_t maximum = m_renderContext.m_refinement[0].m_level;
    for (const Fwd::RefinementRecord& record : m_renderContext.m_refinement)
        maximum = std::max(maximum, record.m_level);
    char text[32];
    if (m_maxRefinementProperty) {
        std::snprintf(text, sizeof text, "%d", maximum);
        m_maxRefinementProperty->SetValueString(text);
    }
    if (m_currentRefinementProperty) {
        std::snprintf(text, sizeof text, "%d", m_fwdScene->GetLastRefinementCounter());
        m_currentRefinementProperty->SetValueString(text);
    }
}

} // namespace Orvane::FwdFX
