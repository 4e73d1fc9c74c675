#include "fwdfx/FwdCylindricalCamera.h"

#include "fwdfx/FwdCubeFaceCameraInfo.h"

namespace Orvane::FwdFX {

FwdCylindricalCamera::FwdCylindricalCamera()
{
    AddPropertyFloat(kAttributesGroup, "Near Clip", "0.1", &m_nearClip);
    AddPropertyFloat(kAttributesGroup, "Far Clip", "300", &m_farClip);
    AddPropertyFloat(kAttributesGroup, "Priority", "0", &m_priority);
    AddPropertyInt(kAttributesGroup, "Cube Face Resolution", "1024", &m_faceSize);
    AddPropertyResource(kAttributesGroup, "Shader", "0", &m_shader);
    SetName("Cylindrical Camera");
    SetColour(0xFFAAAA);
}

FwdCylindricalCamera::~FwdCylindricalCamera() = default;

void FwdCylindricalCamera::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::CylindricalCameraNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Fwd::CylindricalCameraNode::kTypeId))
        if (auto* other = dynamic_cast<Fwd::CylindricalCameraNode*>(target))
            camera = other;
    BindEnvelope(kAttributesGroup, "Priority", 0, &camera->m_priority);
    BindEnvelope(kAttributesGroup, "Near Clip", 0, &camera->m_nearClipEnvelope);
    BindEnvelope(kAttributesGroup, "Far Clip", 0, &camera->m_farClipEnvelope);
    camera->SetName(GetName().c_str());
    camera->m_faceSize = m_faceSize;
    camera->SetCustomEffect(CubeFaceCameraInfo::ShaderEffect(m_shader, kShaderResourceClassId));
}

bool FwdCylindricalCamera::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (CubeFaceCameraInfo::Answer(request, kShaderResourceClassId))
        return true;
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
