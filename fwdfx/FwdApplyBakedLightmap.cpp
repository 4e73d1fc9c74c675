#include "fwdfx/FwdApplyBakedLightmap.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/BakedLightmapAnimation.h"

namespace Orvane::FwdFX {

FwdApplyBakedLightmap::FwdApplyBakedLightmap()
{
    SetColour(0xAAEEEE);
    SetName("Apply Baked Lightmap");
    AddPropertyResource(kGroup, "Lightmap Animation", "0", &m_lightmapAnimation);
    AddPropertyInt(kGroup, "Apply Type", "0", &m_applyType);
    AddPropertyFloat(kGroup, "Brightness", "1", &m_brightness);
    AddPropertyFloat(kGroup, "Contrast", "1", &m_contrast);
}

FwdApplyBakedLightmap::~FwdApplyBakedLightmap() = default;

void FwdApplyBakedLightmap::Update(const FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    CopyValues(m_engineNode);
}

void FwdApplyBakedLightmap::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    Fwd::ApplyBakedLightmapNode* engine = &m_engineNode;
    if (target)
        if (auto* node = dynamic_cast<Fwd::ApplyBakedLightmapNode*>(target))
            engine = node;
    CopyValues(*engine);
}

bool FwdApplyBakedLightmap::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    const FXBase::Property* property = request.m_property;
    if (property && property->GetName() == "Apply Type") {
        switch (request.m_infoType) {
        case FXBase::kInfoOptions:
            AddOptions(request.m_options, {{0, "Diffuse Lightmap"}, {1, "Diffuse Projected Lightmap"}});
            return true;
        case FXBase::kInfoAnimatable:
            request.m_animatable = false;
            return true;
        case FXBase::kInfoWidget:
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        default:
            break;
        }
    }
    if (property && property->GetName() == "Lightmap Animation" && request.m_infoType == FXBase::kInfoResourceTypes) {
        request.m_resourceClassIds.PushBack(kAnimationResourceId);
        return true;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

void FwdApplyBakedLightmap::CopyValues(Fwd::ApplyBakedLightmapNode& target)
{
    target.m_applyMode = m_applyType;
    target.m_animation = dynamic_cast<const FXBase::BakedLightmapAnimation*>(m_lightmapAnimation);
    if (Core::Envelope* brightness = target.FindEnvelope("Brightness"))
        BindEnvelope(kGroup, "Brightness", 0, brightness);
    if (Core::Envelope* contrast = target.FindEnvelope("Contrast"))
        BindEnvelope(kGroup, "Contrast", 0, contrast);
}

} // namespace Orvane::FwdFX
