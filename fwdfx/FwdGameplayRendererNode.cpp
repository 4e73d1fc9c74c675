#include "fwdfx/FwdGameplayRendererNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

namespace Orvane::FwdFX {

FwdGameplayRendererNode::FwdGameplayRendererNode()
{
    SetColour(0xF5F5F5);
    AddPropertyInt("Attributes", "Debug Rendering", "1", &m_debugRendering);
    SetName(GetTypeName());
}

FwdGameplayRendererNode::~FwdGameplayRendererNode() = default;

void FwdGameplayRendererNode::Update(const FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_engineNode.m_debugDrawing = m_debugRendering != 0;
}

bool FwdGameplayRendererNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_infoType == FXBase::kInfoWidget && request.m_property &&
        request.m_property->GetName() == "Debug Rendering") {
        request.m_widget = FXBase::kWidgetCheckBox;
        return true;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
