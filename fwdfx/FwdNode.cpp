#include "fwdfx/FwdNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

namespace Orvane::FwdFX {

FwdNode::FwdNode()
{
    AddPropertyInt("Attributes", "Transform Modifier Apply Mode", "0", &m_applyMode);
}

FwdNode::~FwdNode() = default;

void FwdNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::Node* node = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::Node::kTypeId))
        node = static_cast<Scenegraph::Node*>(target);
    node->m_transformModifierApplyMode = m_applyMode;
}

bool FwdNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_property->GetName() == "Transform Modifier Apply Mode") {
        if (request.m_infoType == FXBase::kInfoWidget) {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        if (request.m_infoType == FXBase::kInfoOptions) {
            AddOptions(request.m_options, {{0, "Replace"}, {1, "Add To World"}, {2, "Add To Local"}});
            return true;
        }
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
