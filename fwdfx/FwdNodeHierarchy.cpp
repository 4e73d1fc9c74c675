#include "fwdfx/FwdNodeHierarchy.h"

#include "FXBase/Property/PropertyNumber.h"
#include "fwd/ObjectBakeLightingNode.h"
#include "fwd/Scene.h"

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

void FwdNodeHierarchy::Process(FXBase::ProcessContext& context)
{
    BaseRootNode::Process(context);
}

} // namespace Orvane::FwdFX
