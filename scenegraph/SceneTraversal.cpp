#include "scenegraph/SceneTraversal.h"

#include "scenegraph/Node.h"

namespace Orvane::Scenegraph {

SceneTraversal::~SceneTraversal() = default;

SceneGetNodeInstancesTraversal::~SceneGetNodeInstancesTraversal() = default;

void SceneGetNodeInstancesTraversal::VisitCamera(BaseCameraNode*) {}

void SceneGetNodeInstancesTraversal::VisitNode(BaseNode* node, BaseNode* parent, double time)
{
    if (!node || node != m_target)
        return;
    NodeInstance record;
    record.m_world = node->m_world;
    if (node->IsKindOf(Node::kTypeId)) {
        const Node* transformNode = static_cast<const Node*>(node);
        record.m_local = transformNode->m_localMatrix;
        record.m_inherited = transformNode->m_inheritedMatrix;
    }
    record.m_frame = node->m_parentFrame;
    if (parent && parent->IsKindOf(Node::kTypeId))
        record.m_parentLocal = static_cast<const Node*>(parent)->m_localMatrix;
    if (parent)
        record.m_parentFrame = parent->m_parentFrame;
    record.m_time = time;
    record.m_parent = parent;
    m_instances.push_back(record);
}

} // namespace Orvane::Scenegraph
