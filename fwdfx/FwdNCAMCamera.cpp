#include "fwdfx/FwdNCAMCamera.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyOption.h"
#include "FXBase/Resource/Resource.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kNCAMShaderResourceId = "758CADC4-212C-43dc-BC58-25A46F00C252";
constexpr const char* kTrackedPositionNames[3] = {"Tracked Position X", "Tracked Position Y", "Tracked Position Z"};
constexpr const char* kTrackedRotationNames[3] = {"Tracked Rotation X", "Tracked Rotation Y", "Tracked Rotation Z"};
constexpr const char* kNCAMEnvelopes[] = {"Focal Plane Distance", "Focal Range", "Focal Bluriness", "Priority",
                                          "Field Of View",        "FOV Offset",  "Aspect Ratio",    "Near Clip",
                                          "Far Clip",             "Overscan Amount"};
constexpr const char* kRotationOrderLabels[6] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};

bool IsNCAMCheckBox(const std::string& name)
{
    static constexpr const char* kNames[] = {"Orthographic",  "Use Colour Data",   "Use Depth Data", "Use Distort Data",
                                             "Override FOV",  "Lock Aspect Ratio", "Invert Z Axis"};
    for (const char* n : kNames)
        if (name == n)
            return true;
    return false;
}

} // namespace

FwdNCAMCamera::FwdNCAMCamera()
{
    for (int i = 0; i < 3; ++i)
        AddPropertyFloat(kTrackedGroup, kTrackedPositionNames[i], "0", &m_trackedPosition[i]);
    for (int i = 0; i < 3; ++i)
        AddPropertyFloat(kTrackedGroup, kTrackedRotationNames[i], "0", &m_trackedRotation[i]);
    AddPropertyInt(kTrackedGroup, "Tracked Timecode", "0", &m_trackedTimecode);
    AddPropertyFloat(kGroup, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddPropertyFloat(kGroup, "Focal Range", "8", &m_focalRange);
    AddPropertyFloat(kGroup, "Focal Bluriness", "1", &m_focalBluriness);
    AddPropertyFloat(kGroup, "Near Clip", "0.1", &m_nearClip);
    AddPropertyFloat(kGroup, "Far Clip", "10000", &m_farClip);
    AddPropertyFloat(kGroup, "Priority", "0", &m_priority);
    AddPropertyFloat(kGroup, "Field Of View", "60", &m_fieldOfView);
    AddPropertyFloat(kGroup, "FOV Offset", "0", &m_fovOffset);
    AddPropertyInt(kGroup, "Use Colour Data", "0", &m_useColourData);
    AddPropertyInt(kGroup, "Use Depth Data", "0", &m_useDepthData);
    AddPropertyInt(kGroup, "Use Distort Data", "1", &m_useDistortData);
    AddPropertyInt(kGroup, "Override FOV", "0", &m_overrideFov);
    AddPropertyInt(kGroup, "Rotation Order", "2", &m_rotationOrder);
    AddPropertyInt(kGroup, "Lock Aspect Ratio", "1", &m_lockAspectRatio);
    AddPropertyFloat(kGroup, "Aspect Ratio", "1.777", &m_aspectRatio);
    AddPropertyFloat(kGroup, "Overscan Amount", "0", &m_overscanAmount);
    AddPropertyResource(kGroup, "Shader", "0", &m_shader);
    SetName("Hardware Tracking Camera");
    SetColour(0xFFAAAA);
}

FwdNCAMCamera::~FwdNCAMCamera() = default;

void FwdNCAMCamera::Update(const FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    ReadBackTrackedValues(m_engineNode);
}

void FwdNCAMCamera::ReadBackTrackedValues(const Scenegraph::NCAMCameraNode& camera)
{
    auto setNumber = [this](const char* name, float value) {
        FXBase::Property* property = FindProperty(kTrackedGroup, name);
        if (property && property->GetPropertyType() == FXBase::kPropertyNumber)
            static_cast<FXBase::PropertyNumber*>(property)->SetChannelValue(0, value);
    };
    for (int i = 0; i < 3; ++i) {
        setNumber(kTrackedPositionNames[i], camera.m_trackedPosition[i]);
        setNumber(kTrackedRotationNames[i], camera.m_trackedRotation[i]);
    }
    // Seconds times the document's frames per second; seconds without a document.
    double frames = camera.m_trackedTimecode;
    if (FXBase::Document::GetCurrent())
        frames *= FXBase::Document::GetCurrentTimeBase();
    char text[32];
    std::snprintf(text, sizeof(text), "%d", static_cast<int32_t>(frames));
    if (FXBase::Property* property = FindProperty(kTrackedGroup, "Tracked Timecode"))
        property->SetValueText(text);
}

void FwdNCAMCamera::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::BaseNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::BaseCameraNode::kPrime))
        camera = target;
    for (const char* name : kNCAMEnvelopes)
        BindEnvelope(kGroup, name, 0, camera->FindEnvelope(name));
    static_cast<Scenegraph::BaseCameraNode*>(camera)->SetName(GetName().c_str());
    auto* tracking = dynamic_cast<Scenegraph::NCAMCameraNode*>(camera);
    if (!tracking)
        return;
    tracking->m_lockAspectRatio = m_lockAspectRatio != 0;
    tracking->m_overrideFov = m_overrideFov != 0;
    tracking->m_rotationOrder = m_rotationOrder;
    if (auto* renderer = dynamic_cast<Fwd::NCAMCameraNode*>(tracking)) {
        renderer->m_useColourData = m_useColourData;
        renderer->m_useDepthData = m_useDepthData;
        renderer->m_useDistortData = m_useDistortData;
        renderer->m_effectInUse = nullptr;
        if (m_shader && std::strcmp(m_shader->GetTypeId(), kNCAMShaderResourceId) == 0)
            if (const auto* effect = dynamic_cast<const ShaderResource*>(m_shader))
                renderer->m_effectInUse = effect->GetEffect();
    }
}

bool FwdNCAMCamera::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "Rotation Order") {
            for (int32_t i = 0; i < 6; ++i)
                request.m_options.Add(FXBase::PropertyOption(i, kRotationOrderLabels[i]));
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (IsNCAMCheckBox(name)) {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "Tracked Timecode") {
            request.m_widget = FXBase::kWidgetTime;
            return true;
        }
        if (name == "Rotation Order") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoRange:
        if (name == "Near Clip" || name == "Far Clip" || name == "Overscan Amount") {
            request.m_rangeMin = name == "Overscan Amount" ? 0.0f : 0.0001f;
            request.m_rangeMax = name == "Near Clip" ? 10000.0f : (name == "Far Clip" ? 100000.0f : 1.0f);
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(kNCAMShaderResourceId);
            return true;
        }
        break;
    case FXBase::kInfoEnabled:
        if (name == "Aspect Ratio") {
            request.m_enabled = m_lockAspectRatio != 0;
            return true;
        }
        if (name == "Overscan Amount") {
            request.m_enabled = m_useDistortData != 0;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
