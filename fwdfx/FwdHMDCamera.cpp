#include "fwdfx/FwdHMDCamera.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"

#include <cstring>

namespace Orvane::FwdFX {

FwdHMDCamera::FwdHMDCamera()
{
    AddPropertyFloat(kAttributesGroup, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddPropertyFloat(kAttributesGroup, "Focal Range", "8", &m_focalRange);
    AddPropertyFloat(kAttributesGroup, "Focal Bluriness", "1", &m_focalBluriness);
    AddPropertyFloat(kAttributesGroup, "Near Clip", "0.1", &m_nearClip);
    AddPropertyFloat(kAttributesGroup, "Far Clip", "300", &m_farClip);
    AddPropertyFloat(kAttributesGroup, "Priority", "0", &m_priority);
    AddPropertyInt(kDynamicResolutionGroup, "Use Dynamic Resolution Scaling", "0", &m_dynamicScaling);
    AddPropertyFloat(kDynamicResolutionGroup, "Dynamic Min Scale", "0.5", &m_dynamicMinScale);
    AddPropertyFloat(kDynamicResolutionGroup, "Dynamic Max Scale", "1.0", &m_dynamicMaxScale);
    AddPropertyInt(kAttributesGroup, "Recentre Headset X To 0", "0", &m_recentre[0]);
    AddPropertyInt(kAttributesGroup, "Recentre Headset Y To 0", "0", &m_recentre[1]);
    AddPropertyInt(kAttributesGroup, "Recentre Headset Z To 0", "0", &m_recentre[2]);
    AddPropertyResource(kAttributesGroup, "Shader", "0", &m_shader);
    SetName("VR Headset Camera");
    SetColour(0xFFAAAA);
}

FwdHMDCamera::~FwdHMDCamera() = default;

void FwdHMDCamera::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::HMDCameraNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Fwd::HMDCameraNode::kTypeId))
        camera = static_cast<Fwd::HMDCameraNode*>(target);
    BindEnvelope(kAttributesGroup, "Focal Plane Distance", 0, &camera->m_focalPlaneDistance);
    BindEnvelope(kAttributesGroup, "Focal Range", 0, &camera->m_focalRange);
    BindEnvelope(kAttributesGroup, "Focal Bluriness", 0, &camera->m_focalBluriness);
    BindEnvelope(kAttributesGroup, "Priority", 0, &camera->m_priority);
    BindEnvelope(kAttributesGroup, "Near Clip", 0, &camera->m_nearClipEnvelope);
    BindEnvelope(kAttributesGroup, "Far Clip", 0, &camera->m_farClipEnvelope);
    BindEnvelope(kDynamicResolutionGroup, "Dynamic Min Scale", 0, &camera->m_dynamicMinScale);
    BindEnvelope(kDynamicResolutionGroup, "Dynamic Max Scale", 0, &camera->m_dynamicMaxScale);
    camera->SetName(GetName().c_str());
    for (int axis = 0; axis < 3; ++axis)
        camera->m_recentre[axis] = m_recentre[axis];
    camera->m_dynamicScaling = m_dynamicScaling;
    Fwd::BaseShader* effect = nullptr;
    if (m_shader && std::strcmp(m_shader->GetTypeId(), kShaderResourceClassId) == 0)
        if (const auto* resource = dynamic_cast<const ShaderResource*>(m_shader))
            effect = resource->GetEffect();
    camera->SetUpsampleEffect(effect);
}

bool FwdHMDCamera::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (!property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name == "Orthographic" || name == "Recentre Headset X To 0" || name == "Recentre Headset Y To 0" ||
            name == "Recentre Headset Z To 0" || name == "Use Dynamic Resolution Scaling") {
            request.m_widget = FXBase::kWidgetCheckBox;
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
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(kShaderResourceClassId);
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
