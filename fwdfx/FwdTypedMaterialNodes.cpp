#include "fwdfx/FwdTypedMaterialNodes.h"

#include "FXBase/Application/GraphRect.h"
#include "FXBase/Effect/MaterialNode.h"
#include "FXBase/Property/Property.h"
#include "fwdfx/FwdMaterialNodeActions.h"

namespace Orvane::FwdFX {

FwdTypedMaterialNode::FwdTypedMaterialNode(const char* displayName, Declaration declare)
{
    SetName(displayName);
    SetShape(FXBase::MaterialNode::kMaterialShape);
    (m_materialProperties.*declare)(this, "Material", nullptr, nullptr);
}

FwdTypedMaterialNode::~FwdTypedMaterialNode() { m_preview.ReleaseScene(); }

void FwdTypedMaterialNode::GetActions(std::vector<FXBase::NodeAction>& list)
{
    FwdMaterialNodeActions::GetActions(list);
}

void FwdTypedMaterialNode::ExecuteAction(const std::string& name)
{
    FwdMaterialNodeActions::Execute(this, &m_engineNode, name);
}

void FwdTypedMaterialNode::SyncEngineNode(Scenegraph::BaseNode*)
{
    m_materialProperties.UpdateEnvelopes(this, &m_engineNode.m_properties);
    m_preview.Invalidate();
}

void FwdTypedMaterialNode::DrawPreview(const FXBase::GraphRect& rect)
{
    m_preview.Draw(rect.m_left, rect.m_top, rect.m_right, rect.m_bottom);
}

bool FwdTypedMaterialNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (m_materialProperties.GetPropertyInfo(request))
        return true;
    return Effect::GetPropertyInfo(request);
}

void FwdTypedMaterialNode::OnPropertyChanged(FXBase::Property* property)
{
    if (!property)
        return;
    property->Evaluate(0.0f, false);
    m_materialProperties.OnPropertyChanged(property);
    SyncEngineNode(nullptr);
    Node::OnPropertyChanged(property);
}

using Group = FXBase::MaterialPropertyGroup;

FwdMetallicMaterialNode::FwdMetallicMaterialNode()
    : FwdTypedMaterialNode("Metallic Material", &Group::AddMetallicProperties)
{
}

FwdDiffuseMaterialNode::FwdDiffuseMaterialNode()
    : FwdTypedMaterialNode("Diffuse Material", &Group::AddDiffuseProperties)
{
}

FwdEmissiveMaterialNode::FwdEmissiveMaterialNode()
    : FwdTypedMaterialNode("Emissive Material", &Group::AddEmissiveProperties)
{
}

FwdShadowCatcherMaterialNode::FwdShadowCatcherMaterialNode()
    : FwdTypedMaterialNode("Shadow Catcher Material", &Group::AddShadowCatcherProperties)
{
}

FwdGlassRTMaterialNode::FwdGlassRTMaterialNode()
    : FwdTypedMaterialNode("GlassRT Material", &Group::AddGlassRTProperties)
{
}

FwdSemiTransRTMaterialNode::FwdSemiTransRTMaterialNode()
    : FwdTypedMaterialNode("SemiTransRT Material", &Group::AddSemiTransRTProperties)
{
}

FwdAlphaMaterialNode::FwdAlphaMaterialNode()
    : FwdTypedMaterialNode("Alpha Material", &Group::AddAlphaProperties)
{
}

} // namespace Orvane::FwdFX
