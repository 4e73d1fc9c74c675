#include "fwdfx/FwdCamera.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "scenegraph/Scene.h"

namespace Orvane::FwdFX {

namespace {

constexpr const char* kCameraTransformGroup = "Transform";

bool IsInCameraGroup(const FXBase::Property* property, const char* groupName)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && group->GetName() == groupName;
}

// The animatable camera properties, bound to the engine envelopes of the same names.
constexpr const char* kCameraEnvelopeProperties[] = {"Zoom",          "Field Of View Y", "Focal Plane Distance",
                                                  "Focal Range",   "Focal Bluriness", "Priority",
                                                  "Aspect Ratio",  "Film Offset X",   "Film Offset Y",
                                                  "Near Clip",     "Far Clip"};

void BindCameraEnvelopeByName(FXBase::Effect& node, const char* group, const char* name, Scenegraph::BaseNode& engine)
{
    node.BindEnvelope(group, name, 0, engine.FindEnvelope(name));
}

} // namespace

// ---------------------------------------------------------------------------------------
// FwdCameraBase
// ---------------------------------------------------------------------------------------

FwdCameraBase::FwdCameraBase(bool withDistance)
    : m_withDistance(withDistance)
{
    if (withDistance)
        AddPropertyFloat(kGroup, "Distance", "10", &m_distance);
    AddPropertyFloat(kGroup, "Zoom", "3.2", &m_zoom);
    AddPropertyFloat(kGroup, "Field Of View Y", "35", &m_fieldOfViewY);
    AddPropertyInt(kGroup, "Use Field Of View Y", "0", &m_useFieldOfView);
    AddPropertyInt(kGroup, "Use Field Of View Y As X", "0", &m_fieldOfViewIsHorizontal);
    AddPropertyFloat(kGroup, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddPropertyFloat(kGroup, "Focal Range", "8", &m_focalRange);
    AddPropertyFloat(kGroup, "Focal Bluriness", "1", &m_focalBluriness);
    AddPropertyFloat(kGroup, "Near Clip", "0.1", &m_nearClip);
    AddPropertyFloat(kGroup, "Far Clip", "300", &m_farClip);
    AddPropertyFloat(kGroup, "Priority", "0", &m_priority);
    AddPropertyInt(kGroup, "Orthographic", "0", &m_orthographic);
    AddPropertyInt(kGroup, "Lock Aspect Ratio", "0", &m_lockAspectRatio);
    AddPropertyFloat(kGroup, "Aspect Ratio", "1.777", &m_aspectRatio);
    AddPropertyFloat(kGroup, "Film Offset X", "0", &m_filmOffset[0]);
    AddPropertyFloat(kGroup, "Film Offset Y", "0", &m_filmOffset[1]);
    SetName("Camera");
    SetColour(0xFFAAAA);
    SetShape(0);
}

FwdCameraBase::~FwdCameraBase() = default;

void FwdCameraBase::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::BaseNode* camera = &GetOwnCamera();
    if (target && target->IsKindOf(Scenegraph::BaseCameraNode::kPrime))
        camera = target;
    if (m_withDistance)
        BindCameraEnvelopeByName(*this, kGroup, "Distance", *camera);
    for (const char* name : kCameraEnvelopeProperties)
        BindCameraEnvelopeByName(*this, kGroup, name, *camera);
    // The switches belong to cameras of the perspective kind.
    if (auto* perspective = dynamic_cast<Scenegraph::CameraNode*>(camera)) {
        perspective->m_lockAspectRatio = m_lockAspectRatio != 0;
        perspective->m_orthographic = m_orthographic != 0;
        perspective->m_useFieldOfView = m_useFieldOfView != 0;
        perspective->m_fovIsHorizontal = m_fieldOfViewIsHorizontal != 0;
    }
    if (camera->IsKindOf(Scenegraph::Node::kTypeId))
        static_cast<Scenegraph::Node*>(camera)->SetName(GetName().c_str());
}

bool FwdCameraBase::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (!property || !IsInCameraGroup(property, kGroup))
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name == "Orthographic" || name == "Lock Aspect Ratio" || name == "Use Field Of View Y" ||
            name == "Use Field Of View Y As X") {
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
    case FXBase::kInfoEnabled:
        if (name == "Aspect Ratio") {
            request.m_enabled = m_lockAspectRatio != 0;
            return true;
        }
        if (name == "Field Of View Y" || name == "Use Field Of View Y As X") {
            request.m_enabled = m_useFieldOfView != 0;
            return true;
        }
        if (name == "Zoom") {
            request.m_enabled = m_useFieldOfView == 0;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

void FwdCameraBase::GetActions(std::vector<FXBase::NodeAction>& list)
{
    FXBase::NodeAction action;
    action.m_label = kSetToCurrentView;
    list.push_back(action);
}

void FwdCameraBase::ExecuteAction(const std::string& name)
{
    if (name == kSetToCurrentView)
        SetToCurrentView();
}

void FwdCameraBase::SetToCurrentView()
{
    FXBase::Layer* layer = GetLayer();
    if (!layer)
        return;
    FXBase::Node* root = layer->GetRootNode();
    Scenegraph::Scene* scene = root ? root->GetEngineScene() : nullptr;
    if (!scene)
        return;
    Scenegraph::BaseCameraNode* camera = scene->m_cameraOverride;
    if (!camera || camera == &GetOwnCamera())
        return;
    // Heading, pitch and bank as the transform node accumulates them (kept as pitch,
    // heading, bank).
    const float values[6] = {camera->m_world.m[3][0],     camera->m_world.m[3][1],     camera->m_world.m[3][2],
                             camera->m_worldRotation.y, camera->m_worldRotation.x, camera->m_worldRotation.z};
    const char* const names[6] = {"Position X", "Position Y", "Position Z",
                                  "Rotation Heading", "Rotation Pitch", "Rotation Bank"};
    for (int i = 0; i < 6; ++i) {
        FXBase::Property* property = FindProperty(kCameraTransformGroup, names[i]);
        if (!property || property->GetPropertyType() != FXBase::kPropertyNumber)
            continue;
        static_cast<FXBase::PropertyNumber*>(property)->SetChannelValue(0, values[i]);
        OnPropertyChanged(property);
    }
}

// ---------------------------------------------------------------------------------------
// FwdCamera, FwdOrbitCamera
// ---------------------------------------------------------------------------------------

FwdCamera::FwdCamera()
    : FwdCameraBase(false)
{
}

FwdCamera::~FwdCamera() = default;

FwdOrbitCamera::FwdOrbitCamera()
    : FwdCameraBase(true)
{
}

FwdOrbitCamera::~FwdOrbitCamera() = default;

// ---------------------------------------------------------------------------------------
// FwdCameraFocusNode
// ---------------------------------------------------------------------------------------

FwdCameraFocusNode::FwdCameraFocusNode()
{
    AddPropertyFloat(FwdCameraBase::kGroup, "Focus Range", "8", &m_focusRange);
    AddPropertyFloat(FwdCameraBase::kGroup, "DOF Amount", "1", &m_dofAmount);
    SetName("Camera Focus Target");
}

FwdCameraFocusNode::~FwdCameraFocusNode() = default;

void FwdCameraFocusNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::CameraFocusNode* focus = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::CameraFocusNode::kPrime))
        focus = static_cast<Scenegraph::CameraFocusNode*>(target);
    BindEnvelope(FwdCameraBase::kGroup, "Focus Range", 0, &focus->m_focusRange);
    BindEnvelope(FwdCameraBase::kGroup, "DOF Amount", 0, &focus->m_dofAmount);
}

} // namespace Orvane::FwdFX
