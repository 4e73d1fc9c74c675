#include "fwdfx/FwdOverlayLayerNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

namespace Orvane::FwdFX {

FwdOverlayLayerNode::FwdOverlayLayerNode()
{
    SetColour(0xF5F5F5);
    SetName("Overlay Layer");
    AddPropertyInt("Attributes", "Clear Depth Buffer", "1", &m_clearDepthBuffer);
}

FwdOverlayLayerNode::~FwdOverlayLayerNode() = default;

void FwdOverlayLayerNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    Scenegraph::OverlayLayerNode* overlay = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::OverlayLayerNode::kTypeId))
        overlay = static_cast<Scenegraph::OverlayLayerNode*>(target);
    overlay->SetClearDepth(static_cast<uint32_t>(m_clearDepthBuffer));
}

bool FwdOverlayLayerNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_infoType == FXBase::kInfoWidget &&
        request.m_property->GetName() == "Clear Depth Buffer") {
        request.m_widget = FXBase::kWidgetCheckBox;
        return true;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
