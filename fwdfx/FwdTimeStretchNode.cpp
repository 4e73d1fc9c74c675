#include "fwdfx/FwdTimeStretchNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwdfx/FwdBaseNode.h"

#include <string>

namespace Orvane::FwdFX {

FwdTimeStretchNode::FwdTimeStretchNode()
{
    AddPropertyInt("Attributes", "Time Modification Mode", "0", &m_timeModificationMode);
    AddPropertyInt("Attributes", "Affects LWS Only", "0", &m_affectsLWSOnly);
    AddPropertyFloat("Attributes", "Time", "0", &m_time);
    AddPropertyFloat("Attributes", "Speed", "1", &m_speed);
    AddPropertyFloat("Attributes", "Time Offset", "0", &m_timeOffset);
    AddPropertyFloat("Attributes", "Time Stretch Enabled", "1", &m_timeStretchEnabled);
    AddPropertyFloat("Attributes", "Previous Time Offset", "0", &m_previousTimeOffset);
    SetName("Time Stretch");
}

FwdTimeStretchNode::~FwdTimeStretchNode() = default;

bool FwdTimeStretchNode::Initialise()
{
    FXBase::Property* editorEnabled = FindProperty("Editor Attributes", "Time Stretch Enabled");
    if (editorEnabled && editorEnabled->GetPropertyType() == FXBase::kPropertyNumber)
        static_cast<FXBase::PropertyNumber*>(editorEnabled)->SetChannelValue(0, 1.0f);
    return FwdBaseModifier::Initialise();
}

void FwdTimeStretchNode::Update(const FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_engineNode.m_stretchGate = 1;
}

void FwdTimeStretchNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    BindEnvelope("Attributes", "Time", 0, &m_engineNode.GetTimeEnvelope());
    BindEnvelope("Attributes", "Speed", 0, &m_engineNode.GetSpeedEnvelope());
    BindEnvelope("Attributes", "Time Offset", 0, &m_engineNode.GetTimeOffsetEnvelope());
    BindEnvelope("Attributes", "Time Stretch Enabled", 0, &m_engineNode.GetEnabledEnvelope());
    BindEnvelope("Attributes", "Previous Time Offset", 0, &m_engineNode.GetPreviousTimeOffsetEnvelope());
    m_engineNode.m_timeModificationMode = m_timeModificationMode;
    m_engineNode.m_enabled = 1;
    m_engineNode.m_affectsLWSOnly = m_affectsLWSOnly != 0 ? 1 : 0;
}

bool FwdTimeStretchNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseModifier::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    const bool yesNo = name == "Editor Time Stretch Enabled" || name == "Affects LWS Only";
    if (request.m_infoType == FXBase::kInfoWidget && (name == "Time Modification Mode" || yesNo)) {
        request.m_widget = FXBase::kWidgetDropDown;
        return true;
    }
    if (request.m_infoType == FXBase::kInfoOptions) {
        if (name == "Time Modification Mode") {
            AddOptions(request.m_options, {{0, "Speed"}, {1, "Absolute Time"}});
            return true;
        }
        if (yesNo) {
            AddOptions(request.m_options, {{0, "No"}, {1, "Yes"}});
            return true;
        }
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
