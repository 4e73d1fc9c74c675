#pragma once
// Visitors of a scene's active nodes (BaseNode::VisitActive, Scene::VisitActiveNodes),
// and the visitor that collects every active instance of one node with the matrices an
// editor needs to manipulate it.

#include "Core/Math/Matrix.h"

#include <vector>

namespace Orvane::Scenegraph {

class BaseCameraNode;
class BaseNode;

class SceneTraversal {
public:
    // The scene's active camera, before the nodes.
    virtual void VisitCamera(BaseCameraNode* camera) = 0;
    // A node active at the time, reached from `parent` (null at the root).
    virtual void VisitNode(BaseNode* node, BaseNode* parent, double time) = 0;
    virtual ~SceneTraversal();
};

// One path's instance of the target node.
struct NodeInstance {
    Core::Matrix4 m_world;
    // Identity when the node is not a transform node.
    Core::Matrix4 m_local;
    Core::Matrix4 m_frame;
    // Identity without a transform-node parent.
    Core::Matrix4 m_parentLocal;
    // The part of the parent's transform the node inherits; identity when the node is
    // not a transform node.
    Core::Matrix4 m_inherited;
    // Identity without a parent.
    Core::Matrix4 m_parentFrame;
    double m_time = 0.0;
    BaseNode* m_parent = nullptr;
};

class SceneGetNodeInstancesTraversal : public SceneTraversal {
public:
    explicit SceneGetNodeInstancesTraversal(BaseNode* target)
        : m_target(target)
    {
    }
    ~SceneGetNodeInstancesTraversal() override;

    void VisitCamera(BaseCameraNode* camera) override;
    // Appends a record for each visit of the target; other nodes are ignored.
    void VisitNode(BaseNode* node, BaseNode* parent, double time) override;

    std::vector<NodeInstance> m_instances;
    BaseNode* m_target;
};

} // namespace Orvane::Scenegraph
