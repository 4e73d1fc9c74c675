#include "fwdfx/FwdGlobalMaterialNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <string>

namespace Orvane::FwdFX {

FwdGlobalMaterialNode::FwdGlobalMaterialNode()
{
    SetName("Global Material Node");
}

FwdGlobalMaterialNode::~FwdGlobalMaterialNode() = default;

bool FwdGlobalMaterialNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_infoType == FXBase::kInfoResourceTypes) {
        const std::string& name = request.m_property->GetName();
        if (name == "Shader" || name == "Line Shader") {
            request.m_resourceClassIds.PushBack(kUberShaderResourceClassId);
            return true;
        }
        if (name == "Colour Texture") {
            request.m_resourceClassIds.PushBack(kImageResourceClassId);
            return true;
        }
    }
    return FXBase::GlobalMaterialNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
