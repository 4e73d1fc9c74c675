#include "fwdfx/FwdPlanarReflectionNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Resource.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "fwdfx/ImageResourceLookup.h"

#include <string>

namespace Orvane::FwdFX {

namespace FwdPlanarReflectionGroups {
constexpr const char* kAttributes = "Attributes";
} // namespace FwdPlanarReflectionGroups

FwdPlanarReflectionNode::FwdPlanarReflectionNode()
{
    SetColour(0xF5F5F5);
    AddPropertyFloat(FwdPlanarReflectionGroups::kAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyFloat(FwdPlanarReflectionGroups::kAttributes, "Reflection Blend Amount", "0.9", &m_blendAmount);
    AddPropertyInt(FwdPlanarReflectionGroups::kAttributes, "Width", "1024", &m_width);
    AddPropertyInt(FwdPlanarReflectionGroups::kAttributes, "Height", "1024", &m_height);
    AddPropertyResource(FwdPlanarReflectionGroups::kAttributes, "Shader", "0", &m_shader);
    SetName("Planar Reflection");
}

FwdPlanarReflectionNode::~FwdPlanarReflectionNode() = default;

void FwdPlanarReflectionNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::PlanarReflectionNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::PlanarReflectionNode::kTypeId))
        node = static_cast<Fwd::PlanarReflectionNode*>(target);
    node->m_width = m_width >= 2 ? static_cast<uint32_t>(m_width) : 1u;
    node->m_height = m_height >= 2 ? static_cast<uint32_t>(m_height) : 1u;
    // The editor offers only effect resources here; whatever else is linked carries no
    // effect.
    const auto* effect = dynamic_cast<const ShaderResource*>(m_shader);
    node->m_customShader = effect ? effect->GetEffect() : nullptr;
    for (int c = 0; c < 4; ++c)
        node->m_reflectColour[c] = m_colour[c];
    BindEnvelope(FwdPlanarReflectionGroups::kAttributes, "Reflection Blend Amount", 0, &node->GetBlendAmountEnvelope());
}

bool FwdPlanarReflectionNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_infoType == FXBase::kInfoWidget && name == "Colour") {
            request.m_widget = FXBase::kWidgetColourPicker;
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
