#include "fwdfx/FwdCameraMatchMove.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <string>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kMatchMoveEnvelopes[] = {"Zoom",     "Focal Plane Distance", "Focal Range", "Focal Bluriness",
                                               "Priority", "Near Clip",            "Far Clip"};

} // namespace

FwdCameraMatchMove::FwdCameraMatchMove()
{
    AddPropertyFloat(kGroup, "Zoom", "3.2", &m_zoom);
    AddPropertyFloat(kGroup, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddPropertyFloat(kGroup, "Focal Range", "8", &m_focalRange);
    AddPropertyFloat(kGroup, "Focal Bluriness", "1", &m_focalBluriness);
    AddPropertyFloat(kGroup, "Near Clip", "0.1", &m_nearClip);
    AddPropertyFloat(kGroup, "Far Clip", "300", &m_farClip);
    AddPropertyFloat(kGroup, "Priority", "0", &m_priority);
    AddPropertyInt(kGroup, "Display Head Index", "0", &m_displayHeadIndex);
    AddPropertyInt(kGroup, "Orthographic", "0", &m_orthographic);
    SetName("Camera Match Move");
    SetColour(0xFFAAAA);
}

FwdCameraMatchMove::~FwdCameraMatchMove() = default;

void FwdCameraMatchMove::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::BaseNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::BaseCameraNode::kPrime))
        camera = target;
    for (const char* name : kMatchMoveEnvelopes)
        BindEnvelope(kGroup, name, 0, camera->FindEnvelope(name));
    auto* base = static_cast<Scenegraph::BaseCameraNode*>(camera);
    base->SetName(GetName().c_str());
    base->m_viewIndex = m_displayHeadIndex;
    if (auto* perspective = dynamic_cast<Scenegraph::CameraNode*>(camera))
        perspective->m_orthographic = m_orthographic != 0;
}

bool FwdCameraMatchMove::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    if (request.m_infoType == FXBase::kInfoWidget && name == "Orthographic") {
        request.m_widget = FXBase::kWidgetCheckBox;
        return true;
    }
    if (request.m_infoType == FXBase::kInfoRange && (name == "Near Clip" || name == "Far Clip")) {
        request.m_rangeMin = 0.0001f;
        request.m_rangeMax = name == "Near Clip" ? 10000.0f : 100000.0f;
        return true;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
