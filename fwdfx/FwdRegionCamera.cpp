#include "fwdfx/FwdRegionCamera.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "fwdfx/FwdBaseNode.h"

namespace Orvane::FwdFX {

FwdRegionCamera::FwdRegionCamera()
{
    AddPropertyFloat(kAttributesGroup, "Top Left X", "-10", &m_corners[0]);
    AddPropertyFloat(kAttributesGroup, "Top Left Y", "-10", &m_corners[1]);
    AddPropertyFloat(kAttributesGroup, "Bottom Right X", "10", &m_corners[2]);
    AddPropertyFloat(kAttributesGroup, "Bottom Right Y", "10", &m_corners[3]);
    AddPropertyFloat(kAttributesGroup, "Distance", "10", &m_distance);
    AddPropertyInt(kAttributesGroup, "Axis", "2", &m_axis);
    AddPropertyFloat(kAttributesGroup, "Near Clip", "0.1", &m_nearClip);
    AddPropertyFloat(kAttributesGroup, "Far Clip", "300", &m_farClip);
    AddPropertyFloat(kDepthOfFieldGroup, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddPropertyFloat(kDepthOfFieldGroup, "Focal Range", "5", &m_focalRange);
    AddPropertyFloat(kDepthOfFieldGroup, "Focal Bluriness", "1", &m_focalBluriness);
    AddPropertyFloat(kAttributesGroup, "Priority", "0", &m_priority);
    AddPropertyInt(kAttributesGroup, "Orthographic", "0", &m_orthographic);
    SetName("Camera");
    SetColour(0xFFAAAA);
    SetShape(0);
}

FwdRegionCamera::~FwdRegionCamera() = default;

void FwdRegionCamera::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    Scenegraph::RegionCameraNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::RegionCameraNode::kPrime))
        camera = static_cast<Scenegraph::RegionCameraNode*>(target);
    BindEnvelope(kAttributesGroup, "Top Left X", 0, &camera->m_topLeftX);
    BindEnvelope(kAttributesGroup, "Top Left Y", 0, &camera->m_topLeftY);
    BindEnvelope(kAttributesGroup, "Bottom Right X", 0, &camera->m_bottomRightX);
    BindEnvelope(kAttributesGroup, "Bottom Right Y", 0, &camera->m_bottomRightY);
    BindEnvelope(kAttributesGroup, "Distance", 0, &camera->m_distance);
    BindEnvelope(kDepthOfFieldGroup, "Focal Plane Distance", 0, &camera->m_focalPlaneDistance);
    BindEnvelope(kDepthOfFieldGroup, "Focal Range", 0, &camera->m_focalRange);
    BindEnvelope(kDepthOfFieldGroup, "Focal Bluriness", 0, &camera->m_focalBluriness);
    BindEnvelope(kAttributesGroup, "Priority", 0, &camera->m_priorityEnvelope);
    BindEnvelope(kAttributesGroup, "Near Clip", 0, &camera->m_nearClipEnvelope);
    BindEnvelope(kAttributesGroup, "Far Clip", 0, &camera->m_farClipEnvelope);
    camera->SetName(GetName().c_str());
    camera->m_orthographic = m_orthographic != 0;
    camera->m_axis = m_axis;
}

bool FwdRegionCamera::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (!property)
        return FwdBaseModifier::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "Axis") {
            AddOptions(request.m_options, {{0, "X"}, {1, "Y"}, {2, "Z"}});
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (name == "Orthographic") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "Axis") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoRange:
        if (name == "Near Clip") {
            request.m_rangeMin = 0.0001f;
            request.m_rangeMax = 10000.0f;
            return true;
        }
        if (name == "Far Clip") {
            request.m_rangeMin = 0.0001f;
            request.m_rangeMax = 100000.0f;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
