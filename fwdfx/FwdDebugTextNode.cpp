#include "fwdfx/FwdDebugTextNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

namespace Orvane::FwdFX {

FwdDebugTextNode::FwdDebugTextNode()
{
    SetColour(0xFFAAFF);
    SetName("Debug Log");
    AddPropertyInt("Attributes", "Log Mode", "0", &m_logMode);
}

FwdDebugTextNode::~FwdDebugTextNode() = default;

void FwdDebugTextNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    // Another engine node never takes the mode: only the node's own does.
    (void)target;
    m_engineNode.m_logMode = m_logMode;
}

bool FwdDebugTextNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_property->GetName() == "Log Mode") {
        if (request.m_infoType == FXBase::kInfoWidget) {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        if (request.m_infoType == FXBase::kInfoOptions) {
            AddOptions(request.m_options, {{0, "Log (History of important messages)"},
                                           {1, "Debug (Per-frame messages)"},
                                           {2, "Device Info"}});
            return true;
        }
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
