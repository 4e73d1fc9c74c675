#include "fwdfx/FwdPanoramaCamera.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyOption.h"
#include "fwdfx/ShaderResource.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kPanoramaEnvelopes[] = {
    "Focal Plane Distance", "Focal Range",      "Focal Bluriness",  "Priority",         "Interoccular Distance",
    "Convergence Distance", "Max Near Separation", "VR180 Mask Angle", "VR180 Warp Amount", "VR180 Zoom",
    "Mesh U Scale",         "Mesh V Scale",     "Near Clip",        "Far Clip",
};

constexpr const char* kProjectionModeLabels[8] = {
    "360 (Equirectangular)", "180 (Fisheye)", "Cube, 6x1", "Cube, 3x2", "Cube, 2x3", "180 (Warped)",
    "Camera Object (Positions)", "Camera Object (Uvs)",
};

} // namespace

FwdPanoramaCamera::FwdPanoramaCamera()
{
    AddPropertyFloat(kGroup, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddPropertyFloat(kGroup, "Focal Range", "8", &m_focalRange);
    AddPropertyFloat(kGroup, "Focal Bluriness", "1", &m_focalBluriness);
    AddPropertyFloat(kGroup, "Near Clip", "0.1", &m_nearClip);
    AddPropertyFloat(kGroup, "Far Clip", "300", &m_farClip);
    AddPropertyFloat(kGroup, "Priority", "0", &m_priority);
    AddPropertyFloat(kGroup, "Interoccular Distance", "0.05", &m_interoccularDistance);
    AddPropertyFloat(kGroup, "Convergence Distance", "10", &m_convergenceDistance);
    AddPropertyFloat(kGroup, "Max Near Separation", "1", &m_maxNearSeparation);
    AddPropertyFloat(kGroup, "VR180 Mask Angle", "100", &m_vr180MaskAngle);
    AddPropertyFloat(kGroup, "VR180 Warp Amount", "1", &m_vr180WarpAmount);
    AddPropertyFloat(kGroup, "VR180 Zoom", "0", &m_vr180Zoom);
    AddPropertyFloat(kGroup, "Mesh U Scale", "1", &m_meshUScale);
    AddPropertyFloat(kGroup, "Mesh V Scale", "1", &m_meshVScale);
    AddPropertyInt(kGroup, "Projection Mode", "0", &m_projectionMode);
    AddPropertyInt(kGroup, "Stereoscopic", "0", &m_stereoscopic);
    AddPropertyInt(kGroup, "Stereo Layout", "0", &m_stereoLayout);
    AddPropertyInt(kGroup, "Cube Face Resolution", "1024", &m_faceSize);
    AddPropertyInt(kGroup, "Invert X", "1", &m_invertX);
    AddPropertyInt(kGroup, "Invert Y", "0", &m_invertY);
    AddPropertyResource(kGroup, "Shader", "0", &m_shader);
    SetName("VR 360 Camera");
    SetColour(0xFFAAAA);
}

FwdPanoramaCamera::~FwdPanoramaCamera() = default;

void FwdPanoramaCamera::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::PanoramaCameraNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::PanoramaCameraNode::kTypeId))
        camera = static_cast<Scenegraph::PanoramaCameraNode*>(target);
    for (const char* name : kPanoramaEnvelopes)
        BindEnvelope(kGroup, name, 0, camera->FindEnvelope(name));
    camera->SetName(GetName().c_str());
    camera->m_orthographic = false;
    camera->m_stereoscopic = m_stereoscopic;
    camera->m_stereoLayout = m_stereoLayout;
    camera->m_projectionMode = m_projectionMode;
    camera->m_invertX = m_invertX;
    camera->m_invertY = m_invertY;
    camera->m_faceSize = std::clamp(m_faceSize, kMinFaceSize, kMaxFaceSize);
    if (auto* renderer = dynamic_cast<Fwd::PanoramaCameraNode*>(camera)) {
        Fwd::BaseShader* effect = nullptr;
        if (m_shader && std::strcmp(m_shader->GetTypeId(), kShaderResourceClassId) == 0)
            if (const auto* resource = dynamic_cast<const ShaderResource*>(m_shader))
                effect = resource->GetEffect();
        renderer->SetEffect(effect);
    }
}

bool FwdPanoramaCamera::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (!property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "Stereo Layout") {
            request.m_options.Add(FXBase::PropertyOption(0, "Top / Bottom"));
            request.m_options.Add(FXBase::PropertyOption(1, "Side by Side"));
            return true;
        }
        if (name == "Projection Mode") {
            for (int32_t i = 0; i < 8; ++i)
                request.m_options.Add(FXBase::PropertyOption(i, kProjectionModeLabels[i]));
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (name == "Stereoscopic" || name == "Invert X" || name == "Invert Y") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "Stereo Layout" || name == "Projection Mode") {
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
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(kShaderResourceClassId);
            return true;
        }
        break;
    case FXBase::kInfoEnabled:
        if (name == "Interoccular Distance" || name == "Convergence Distance" || name == "Stereo Layout") {
            request.m_enabled = m_stereoscopic != 0;
            return true;
        }
        if (name == "VR180 Mask Angle" || name == "VR180 Warp Amount" || name == "VR180 Zoom") {
            request.m_enabled = m_projectionMode == 5;
            return true;
        }
        if (name == "Mesh U Scale" || name == "Mesh V Scale") {
            request.m_enabled = m_projectionMode == 7;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
