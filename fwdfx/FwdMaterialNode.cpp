#include "fwdfx/FwdMaterialNode.h"

#include "FXBase/Application/GraphRect.h"
#include "fwdfx/FwdMaterialNodeActions.h"

namespace Orvane::FwdFX {

FwdMaterialNode::FwdMaterialNode() { SetName("Material"); }

FwdMaterialNode::~FwdMaterialNode() { m_preview.ReleaseScene(); }

void FwdMaterialNode::GetActions(std::vector<FXBase::NodeAction>& list) { FwdMaterialNodeActions::GetActions(list); }

void FwdMaterialNode::ExecuteAction(const std::string& name)
{
    FwdMaterialNodeActions::Execute(this, &m_engineNode, name);
}

void FwdMaterialNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FXBase::MaterialNode::SyncEngineNode(target);
    m_preview.Invalidate();
}

void FwdMaterialNode::DrawPreview(const FXBase::GraphRect& rect)
{
    m_preview.Draw(rect.m_left, rect.m_top, rect.m_right, rect.m_bottom);
}

} // namespace Orvane::FwdFX
