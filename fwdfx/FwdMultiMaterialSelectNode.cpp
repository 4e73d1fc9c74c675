#include "fwdfx/FwdMultiMaterialSelectNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Image.h"
#include "fwdfx/ImageResourceLookup.h"

namespace Orvane::FwdFX {

namespace FwdMultiMaterialDetail {
constexpr const char* kAttributes = "Attributes";
constexpr const char* kFalloff = "Falloff";
} // namespace FwdMultiMaterialDetail

FwdMultiMaterialSelectNode::FwdMultiMaterialSelectNode()
{
    using namespace FwdMultiMaterialDetail;
    AddPropertyResource(kAttributes, "Select Image", "0", &m_selectImage);
    AddPropertyFloat(kAttributes, "Select Threshold", "0.5", &m_selectThreshold);
    AddPropertyFloat(kAttributes, "Blend Sharpness", "0.5", &m_blendSharpness);
    AddPropertyFloat(kFalloff, "Falloff Power", "1", &m_falloffPower);
    SetName(GetTypeName());
}

FwdMultiMaterialSelectNode::~FwdMultiMaterialSelectNode() = default;

bool FwdMultiMaterialSelectNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_infoType == FXBase::kInfoResourceTypes && request.m_property &&
        request.m_property->GetName() == "Select Image") {
        request.m_resourceClassIds.PushBack(ImageResourceLookup::kStillImageClassId);
        return true;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

void FwdMultiMaterialSelectNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    using namespace FwdMultiMaterialDetail;
    FwdBaseModifier::SyncEngineNode(target);
    m_engineNode.m_selectionTexture = FXBase::GetResourceData(dynamic_cast<const FXBase::Image*>(m_selectImage));
    BindEnvelope(kAttributes, "Select Threshold", 0, &m_engineNode.m_selectThreshold);
    BindEnvelope(kAttributes, "Blend Sharpness", 0, &m_engineNode.m_blendSharpness);
    BindEnvelope(kFalloff, "Falloff Power", 0, &m_engineNode.m_falloffPower);
}

} // namespace Orvane::FwdFX
