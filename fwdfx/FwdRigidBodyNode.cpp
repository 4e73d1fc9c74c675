#include "fwdfx/FwdRigidBodyNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <utility>

namespace Orvane::FwdFX {

FwdRigidBodyNode::FwdRigidBodyNode()
{
    SetColour(0x508AFF);
    m_rigidBody.AddProperties(this, "Attributes");
    AddPropertyInt("Attributes", "Show Rigid Body", "0", &m_showRigidBody);
    m_physics.AddProperties(this, "Physics Attributes");
    SetName("Rigid Body");
    const std::pair<const char*, const char*> aliases[] = {
        {"Dynamics Mode", "Mode"},
        {"Dynamics Transform For Rendering Only (Faster)", "Transform For Rendering Only (Faster)"},
        {"Rigid Body Shape", "Shape"},
        {"Rigid Body Sphere Radius", "Radius"},
        {"Rigid Body Box Size X", "Size X"},
        {"Rigid Body Box Size Y", "Size Y"},
        {"Rigid Body Box Size Z", "Size Z"},
        {"Rigid Body Convex Hull Mode", "Convex Hull Mode"},
    };
    for (const auto& [property, alias] : aliases)
        AddPropertyAlias("Attributes", property, alias);
}

FwdRigidBodyNode::~FwdRigidBodyNode() = default;

void FwdRigidBodyNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::RigidBodyNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::RigidBodyNode::kTypeId))
        node = static_cast<Fwd::RigidBodyNode*>(target);
    node->m_showRigidBody = m_showRigidBody;
    m_rigidBody.SyncEngineNode(this, node->m_shape);
    m_physics.UpdateEnvelopes(this, node->m_physics);
}

bool FwdRigidBodyNode::IsReady()
{
    const int32_t shape = m_rigidBody.GetShape();
    if (shape == Fwd::RigidBodyShape::kSphere || shape == Fwd::RigidBodyShape::kPlane ||
        shape == Fwd::RigidBodyShape::kBox)
        return true;
    return m_engineNode.m_shape.GetObjectCount() > 0;
}

void FwdRigidBodyNode::GetCompatibleClassIds(std::vector<std::string>& list)
{
    list.push_back(kRootClassId);
}

bool FwdRigidBodyNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (m_rigidBody.GetPropertyInfo(request) || m_physics.GetPropertyInfo(request))
        return true;
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_infoType == FXBase::kInfoWidget && name == "Show Rigid Body") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (request.m_infoType == FXBase::kInfoResourceTypes && name == "Shader") {
            request.m_resourceClassIds.PushBack("758CADC4-212C-43dc-BC58-25A46F00C252");
            return true;
        }
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
