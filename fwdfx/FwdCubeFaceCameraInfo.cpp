#include "fwdfx/FwdCubeFaceCameraInfo.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "fwdfx/ShaderResource.h"

#include <cstring>

namespace Orvane::FwdFX::CubeFaceCameraInfo {

bool Answer(FXBase::PropertyInfoRequest& request, const char* shaderResourceClassId)
{
    FXBase::Property* property = request.m_property;
    if (!property)
        return false;
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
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
            request.m_resourceClassIds.PushBack(shaderResourceClassId);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

Fwd::BaseShader* ShaderEffect(FXBase::Resource* resource, const char* shaderResourceClassId)
{
    if (!resource || std::strcmp(resource->GetTypeId(), shaderResourceClassId) != 0)
        return nullptr;
    const auto* shader = dynamic_cast<const ShaderResource*>(resource);
    return shader ? shader->GetEffect() : nullptr;
}

} // namespace Orvane::FwdFX::CubeFaceCameraInfo
