#include "fwdfx/FwdOSCOutputNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

namespace Orvane::FwdFX {

FwdOSCOutputNode::FwdOSCOutputNode()
{
    AddPropertyFloat("Attributes", "Value", "0", &m_value);
    AddPropertyFloat("Attributes", "Send Active", "1", &m_sendActive);
    AddPropertyString("Attributes", "OSC Address", "", &m_address);
    AddPropertyAlias("Attributes", "OSC Address", "OSC Channel Name");
    SetColour(0xFFFFAA);
    SetShape(6);
    SetName("OSC Output");
}

FwdOSCOutputNode::~FwdOSCOutputNode() = default;

void FwdOSCOutputNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    Scenegraph::OSCOutputNode* node = &m_engineNode;
    if (auto* output = dynamic_cast<Scenegraph::OSCOutputNode*>(target))
        node = output;
    BindEnvelope("Attributes", "Value", 0, &node->GetValueEnvelope());
    BindEnvelope("Attributes", "Send Active", 0, &node->GetSendActiveEnvelope());
}

bool FwdOSCOutputNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_infoType == FXBase::kInfoYesNo19 &&
        request.m_property->GetName() == "OSC Address")
        return true;
    return FwdBaseModifier::GetPropertyInfo(request);
}

void FwdOSCOutputNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f);
    if (!property)
        return;
    property->Evaluate(0.0f, true);
    if (property->GetName() == "OSC Address")
        m_engineNode.SetAddress(m_address);
    FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Orvane::FwdFX
