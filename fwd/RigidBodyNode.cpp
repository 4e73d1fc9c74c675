#include "fwd/RigidBodyNode.h"

#include <vector>

namespace Orvane::Fwd {

RigidBodyNode::RigidBodyNode() = default;

RigidBodyNode::~RigidBodyNode() = default;

uint64_t RigidBodyNode::GetTypeId() const { return kTypeId; }

uint32_t RigidBodyNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_shape.m_sphereRadius);
    out.Add(&m_shape.m_boxSizeX);
    out.Add(&m_shape.m_boxSizeY);
    out.Add(&m_shape.m_boxSizeZ);
    out.Add(&m_physics.m_density);
    out.Add(&m_physics.m_bounciness);
    out.Add(&m_physics.m_friction);
    out.Add(&m_physics.m_spinX);
    out.Add(&m_physics.m_spinY);
    out.Add(&m_physics.m_spinZ);
    return out.GetCount();
}

RigidBodyRootNode::RigidBodyRootNode() = default;

RigidBodyRootNode::~RigidBodyRootNode() = default;

uint64_t RigidBodyRootNode::GetTypeId() const { return kTypeId; }

Scenegraph::BaseNode* FindParentRigidBodyRoot(const Scenegraph::BaseNode* node)
{
    if (!node)
        return nullptr;
    // The hierarchy is acyclic, but a node reached along several paths is searched once.
    std::vector<const Scenegraph::BaseNode*> visited;
    std::vector<const Scenegraph::BaseNode*> stack;
    const auto pushParents = [&stack](const Scenegraph::BaseNode* of) {
        const Scenegraph::BaseNode::ParentList& parents = of->GetParents();
        for (uint32_t i = parents.GetCount(); i-- > 0;)
            stack.push_back(parents.At(i));
    };
    pushParents(node);
    while (!stack.empty()) {
        const Scenegraph::BaseNode* parent = stack.back();
        stack.pop_back();
        if (!parent)
            continue;
        bool seen = false;
        for (const Scenegraph::BaseNode* v : visited)
            seen = seen || v == parent;
        if (seen)
            continue;
        visited.push_back(parent);
        if (parent->IsKindOf(RigidBodyRootNode::kTypeId))
            return const_cast<Scenegraph::BaseNode*>(parent);
        pushParents(parent);
    }
    return nullptr;
}

} // namespace Orvane::Fwd
