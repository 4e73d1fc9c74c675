#include "fwdfx/FwdNodeHierarchy.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Property/PropertyNumber.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/ObjectBakeLightingNode.h"
#include "fwd/RenderManager.h"
#include "fwd/Scene.h"

#include <algorithm>
#include <cstdio>

namespace Orvane::FwdFX {

FwdNodeHierarchy::FwdNodeHierarchy()
    : FXBase::BaseRootNode(std::make_unique<Fwd::Scene>())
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
    // No resource type yet yields an effect or a screen target: the renderer's own are used.
    scene.m_lightingShader = nullptr;
    scene.m_shadowShader = nullptr;
    scene.m_raytraceLightingShader = nullptr;
    scene.m_generateShader = nullptr;
    scene.m_offscreenTarget = nullptr;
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
    SetViewportFromTarget();
    CopySettingsToScene();

    m_fwdScene->RenderView(m_renderContext, false);
    m_fwdScene->m_drawTransformGizmo = 0;
    BaseRootNode::PostProcess(context);
    m_fwdScene->ReleaseFrame(m_renderContext);
    WriteRefinementLevels();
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
