#include "fwdfx/FwdAmbientOcclusionRaytraceNode.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdBaseNode.h"
#include "fwdfx/ImageResourceLookup.h"
#include "fwdfx/ShaderResource.h"

#include <string>

namespace Orvane::FwdFX {

namespace FwdAmbientOcclusionDetail {
constexpr const char* kAttributes = "Attributes";
} // namespace FwdAmbientOcclusionDetail

FwdAmbientOcclusionRaytraceNode::FwdAmbientOcclusionRaytraceNode()
{
    using FwdAmbientOcclusionDetail::kAttributes;
    SetColour(0x969696);
    AddPropertyResource(kAttributes, "Shader", "0", &m_shader);
    AddPropertyInt(kAttributes, "Blend Mode", "2", &m_blendMode);
    AddPropertyFloat(kAttributes, "Blend Amount", "1", &m_blendAmount);
    AddPropertyFloat(kAttributes, "Radius", "5", &m_radius);
    AddPropertyInt(kAttributes, "Samples", "1", &m_samples);
    AddPropertyFloat(kAttributes, "Ray Bias", "0", &m_rayBias);
    SetName(GetTypeName());
    m_engineNode.m_ambientOcclusion = 1;
    m_engineNode.m_aoResultsMode = 1;
}

FwdAmbientOcclusionRaytraceNode::~FwdAmbientOcclusionRaytraceNode() = default;

void FwdAmbientOcclusionRaytraceNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    using FwdAmbientOcclusionDetail::kAttributes;
    FwdBaseModifier::SyncEngineNode(target);
    Fwd::SkyLightNode* light = &m_engineNode;
    if (target && target->IsKindOf(Fwd::SkyLightNode::kTypeId))
        light = static_cast<Fwd::SkyLightNode*>(target);

    const auto* effect = dynamic_cast<const ShaderResource*>(m_shader);
    light->m_customShader = effect ? effect->GetEffect() : nullptr;
    light->m_raytracedSamples = static_cast<uint32_t>(m_samples);
    light->SetOmnidirectional(1);
    light->m_dynamic = 1;
    light->m_shadowBias = m_rayBias;
    light->m_rayTraced = 1;
    light->m_aoBlendMode = m_blendMode;
    BindEnvelope(kAttributes, "Radius", 0, &m_engineNode.m_radius);
    BindEnvelope(kAttributes, "Blend Amount", 0, &light->m_blendAmount);
}

bool FwdAmbientOcclusionRaytraceNode::IsReady()
{
    FXBase::Layer* layer = GetLayer();
    FXBase::Node* root = layer ? layer->GetRootNode() : nullptr;
    auto* scene = root ? dynamic_cast<Fwd::Scene*>(root->GetEngineScene()) : nullptr;
    return scene && scene->m_deferredRendering && scene->m_raytracing;
}

bool FwdAmbientOcclusionRaytraceNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseModifier::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name == "Blend Mode") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoOptions:
        if (name == "Blend Mode") {
            AddOptions(request.m_options, {{0, "Add"}, {1, "Multiply Ambient"}, {2, "Multiply Ambient+Lighting"}});
            return true;
        }
        break;
    case FXBase::kInfoRange:
        if (name == "Samples") {
            request.m_rangeMin = 1.0f;
            request.m_rangeMax = 32.0f;
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(ImageResourceLookup::kEffectClassId);
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
