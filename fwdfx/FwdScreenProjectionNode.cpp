#include "fwdfx/FwdScreenProjectionNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Resource.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "fwdfx/ImageResourceLookup.h"

#include <string>

namespace Orvane::FwdFX {

namespace FwdScreenProjectionGroups {
constexpr const char* kAttributes = "Attributes";
constexpr const char* kOutput = "Output";
} // namespace FwdScreenProjectionGroups

FwdScreenProjectionNode::FwdScreenProjectionNode()
{
    AddPropertyInt(FwdScreenProjectionGroups::kAttributes, "Output Enabled", "1", &m_outputEnabled);
    AddPropertyInt(FwdScreenProjectionGroups::kAttributes, "Show Geometry", "1", &m_showGeometry);
    AddPropertyInt(FwdScreenProjectionGroups::kAttributes, "Rescale Camera Projection", "1", &m_rescaleCameraProjection);
    AddPropertyResource(FwdScreenProjectionGroups::kAttributes, "Shader", "0", &m_shader);
    AddPropertyFloat(FwdScreenProjectionGroups::kAttributes, "Border Size", "0.05", &m_borderSize);
    AddPropertyFloat(FwdScreenProjectionGroups::kOutput, "Output X0", "-1", &m_outputX0);
    AddPropertyFloat(FwdScreenProjectionGroups::kOutput, "Output Y0", "-1", &m_outputY0);
    AddPropertyFloat(FwdScreenProjectionGroups::kOutput, "Output X1", "1", &m_outputX1);
    AddPropertyFloat(FwdScreenProjectionGroups::kOutput, "Output Y1", "1", &m_outputY1);
    AddPropertyFloat(FwdScreenProjectionGroups::kOutput, "Output Rotation", "0", &m_outputRotation);
    SetName("Screen Projection");
}

FwdScreenProjectionNode::~FwdScreenProjectionNode() = default;

void FwdScreenProjectionNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::ScreenProjectionNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::ScreenProjectionNode::kTypeId))
        node = static_cast<Fwd::ScreenProjectionNode*>(target);
    const auto* effect = dynamic_cast<const ShaderResource*>(m_shader);
    node->m_customEffect = effect ? effect->GetEffect() : nullptr;
    node->m_outputEnabled = m_outputEnabled;
    node->m_showGeometry = m_showGeometry;
    node->m_rescaleCameraProjection = m_rescaleCameraProjection;
    BindEnvelope(FwdScreenProjectionGroups::kAttributes, "Border Size", 0, &node->m_borderSize);
    BindEnvelope(FwdScreenProjectionGroups::kOutput, "Output X0", 0, &node->m_outputX0);
    BindEnvelope(FwdScreenProjectionGroups::kOutput, "Output Y0", 0, &node->m_outputY0);
    BindEnvelope(FwdScreenProjectionGroups::kOutput, "Output X1", 0, &node->m_outputX1);
    BindEnvelope(FwdScreenProjectionGroups::kOutput, "Output Y1", 0, &node->m_outputY1);
    BindEnvelope(FwdScreenProjectionGroups::kOutput, "Output Rotation", 0, &node->m_outputRotation);
}

bool FwdScreenProjectionNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_infoType == FXBase::kInfoWidget &&
            (name == "Output Enabled" || name == "Show Geometry" || name == "Rescale Camera Projection")) {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (request.m_infoType == FXBase::kInfoResourceTypes && name == "Shader") {
            request.m_resourceClassIds.PushBack(ImageResourceLookup::kEffectClassId);
            return true;
        }
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
