#include "fwdfx/FwdFishEyeCamera.h"

#include "fwdfx/FwdCubeFaceCameraInfo.h"

#include <algorithm>

namespace Orvane::FwdFX {

FwdFishEyeCamera::FwdFishEyeCamera()
{
    AddPropertyFloat(kAttributesGroup, "Angle", "180", &m_angle);
    AddPropertyFloat(kAttributesGroup, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddPropertyFloat(kAttributesGroup, "Focal Range", "8", &m_focalRange);
    AddPropertyFloat(kAttributesGroup, "Focal Bluriness", "1", &m_focalBluriness);
    AddPropertyFloat(kAttributesGroup, "Near Clip", "0.1", &m_nearClip);
    AddPropertyFloat(kAttributesGroup, "Far Clip", "300", &m_farClip);
    AddPropertyFloat(kAttributesGroup, "Priority", "0", &m_priority);
    AddPropertyInt(kAttributesGroup, "Cube Face Resolution", "1024", &m_faceSize);
    AddPropertyResource(kAttributesGroup, "Shader", "0", &m_shader);
    SetName("Fisheye Camera");
    SetColour(0xFFAAAA);
}

FwdFishEyeCamera::~FwdFishEyeCamera() = default;

void FwdFishEyeCamera::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::FishEyeCameraNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Fwd::FishEyeCameraNode::kTypeId))
        if (auto* other = dynamic_cast<Fwd::FishEyeCameraNode*>(target))
            camera = other;
    BindEnvelope(kAttributesGroup, "Angle", 0, &camera->m_angle);
    BindEnvelope(kAttributesGroup, "Focal Plane Distance", 0, &camera->m_focalPlaneDistance);
    BindEnvelope(kAttributesGroup, "Focal Range", 0, &camera->m_focalRange);
    BindEnvelope(kAttributesGroup, "Focal Bluriness", 0, &camera->m_focalBluriness);
    BindEnvelope(kAttributesGroup, "Priority", 0, &camera->m_priority);
    BindEnvelope(kAttributesGroup, "Near Clip", 0, &camera->m_nearClipEnvelope);
    BindEnvelope(kAttributesGroup, "Far Clip", 0, &camera->m_farClipEnvelope);
    camera->SetName(GetName().c_str());
    camera->m_orthographic = false;
    camera->m_faceSize = std::clamp(m_faceSize, kMinFaceSize, kMaxFaceSize);
    camera->SetCustomEffect(CubeFaceCameraInfo::ShaderEffect(m_shader, kShaderResourceClassId));
}

bool FwdFishEyeCamera::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (CubeFaceCameraInfo::Answer(request, kShaderResourceClassId))
        return true;
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
