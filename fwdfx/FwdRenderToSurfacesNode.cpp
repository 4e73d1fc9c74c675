#include "fwdfx/FwdRenderToSurfacesNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Resource.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "fwdfx/ImageResourceLookup.h"

#include <string>

namespace Orvane::FwdFX {

namespace FwdRenderToSurfacesGroups {
constexpr const char* kAttributes = "Attributes";
} // namespace FwdRenderToSurfacesGroups

FwdRenderToSurfacesNode::FwdRenderToSurfacesNode()
{
    SetShape(2);
    SetColour(0xF5F5F5);
    SetName("Render To Texture");
    AddPropertyInt(FwdRenderToSurfacesGroups::kAttributes, "Width", "1024", &m_width);
    AddPropertyInt(FwdRenderToSurfacesGroups::kAttributes, "Height", "1024", &m_height);
    AddPropertyFloat(FwdRenderToSurfacesGroups::kAttributes, "Background Colour", "0,0,0,0", m_backgroundColour);
    AddPropertyInt(FwdRenderToSurfacesGroups::kAttributes, "Disable Render To Texture (Pass Through)", "0", &m_passThrough);
    AddPropertyInt(FwdRenderToSurfacesGroups::kAttributes, "Use 360 Degree Camera", "0", &m_use360);
    AddPropertyResource(FwdRenderToSurfacesGroups::kAttributes, "Shader", "0", &m_shader);
}

FwdRenderToSurfacesNode::~FwdRenderToSurfacesNode() = default;

void FwdRenderToSurfacesNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    Fwd::RenderToSurfacesNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::RenderToSurfacesNode::kTypeId))
        node = static_cast<Fwd::RenderToSurfacesNode*>(target);
    node->m_width = m_width >= 2 ? static_cast<uint32_t>(m_width) : 1u;
    node->m_height = m_height >= 2 ? static_cast<uint32_t>(m_height) : 1u;
    node->m_passThrough = m_passThrough;
    for (int c = 0; c < 4; ++c)
        node->m_backgroundColour[c] = m_backgroundColour[c];
    node->m_deferredLighting = m_deferred;
    node->m_use360 = m_use360;
    // Whatever is linked that carries no effect leaves the built-in one.
    const auto* effect = dynamic_cast<const ShaderResource*>(m_shader);
    node->m_shader = effect ? effect->GetEffect() : nullptr;
}

bool FwdRenderToSurfacesNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_infoType == FXBase::kInfoWidget) {
            if (name == "Disable Render To Texture (Pass Through)" || name == "Use 360 Degree Camera") {
                request.m_widget = FXBase::kWidgetCheckBox;
                return true;
            }
            if (name == "Background Colour") {
                request.m_widget = FXBase::kWidgetColourPicker;
                return true;
            }
        }
        if (request.m_infoType == FXBase::kInfoResourceTypes && name == "Shader") {
            request.m_resourceClassIds.PushBack(ImageResourceLookup::kEffectClassId);
            return true;
        }
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
