#include "fwdfx/FwdUVCamera.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

namespace Orvane::FwdFX {

FwdUVCamera::FwdUVCamera()
{
    AddPropertyInt(kAttributesGroup, "UV Channel", "0", &m_uvChannel);
    AddPropertyInt(kAttributesGroup, "Flip X", "0", &m_flipX);
    AddPropertyInt(kAttributesGroup, "Flip Y", "0", &m_flipY);
    AddPropertyInt(kAttributesGroup, "Invert Normals", "0", &m_invertNormals);
    AddPropertyInt(kAttributesGroup, "UV Border (Pixels)", "0", &m_uvBorder);
    // Older documents stored the border under its former name.
    AddPropertyAlias(kAttributesGroup, "UV Border (Pixels)", "Gutter Fill Amount (Pixels)");
    AddPropertyFloat(kAttributesGroup, "Priority", "0", &m_priority);
    SetName("UV Camera");
    SetColour(0xFFAAAA);
}

FwdUVCamera::~FwdUVCamera() = default;

void FwdUVCamera::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::UVCameraNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::UVCameraNode::kTypeId))
        camera = static_cast<Scenegraph::UVCameraNode*>(target);
    camera->SetName(GetName().c_str());
    camera->m_flipX = m_flipX;
    camera->m_flipY = m_flipY;
    camera->m_invertNormals = m_invertNormals;
    camera->m_uvBorder = m_uvBorder;
    camera->m_uvChannel = m_uvChannel;
    BindEnvelope(kAttributesGroup, "Priority", 0, &camera->m_priority);
}

bool FwdUVCamera::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (!property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "UV Channel") {
            AddOptions(request.m_options, {{0, "Colour"}, {1, "Diffuse (Lightmap)"}, {2, "Colour - Original UVs"}});
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (name == "Flip X" || name == "Flip Y" || name == "Invert Normals") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "UV Channel") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
