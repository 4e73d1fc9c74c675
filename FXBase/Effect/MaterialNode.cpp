#include "FXBase/Effect/MaterialNode.h"

#include "FXBase/Property/Property.h"
#include "resource/MaterialNode.h"

namespace Orvane::FXBase {

MaterialNode::MaterialNode()
{
    SetName("Material");
    SetShape(kMaterialShape);
    m_materialProperties.AddProperties(this, "Material");
}

MaterialNode::~MaterialNode() = default;

void MaterialNode::SyncEngineNode(Scenegraph::BaseNode*)
{
    if (OrvaneResource::MaterialNode* material = GetMaterialNode())
        m_materialProperties.UpdateEnvelopes(this, &material->m_properties);
}

void MaterialNode::ApplyLegacyDefaults(const std::string& build)
{
    m_materialProperties.UpgradeLegacyReflections(build);
}

bool MaterialNode::GetPropertyInfo(PropertyInfoRequest& request)
{
    if (m_materialProperties.GetPropertyInfo(request))
        return true;
    return Effect::GetPropertyInfo(request);
}

void MaterialNode::OnPropertyChanged(Property* property)
{
    EvaluateProperties(0.0f);
    if (property) {
        property->Evaluate(0.0f, false);
        m_materialProperties.OnPropertyChanged(property);
        SyncEngineNode(nullptr);
    }
    Node::OnPropertyChanged(property);
}

} // namespace Orvane::FXBase
