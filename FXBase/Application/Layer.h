#pragma once
// A layer of a scene: an identity, a display name and the ordered list of its top-level
// nodes (one reference held on each). Reference counted.

#include "Core/System/RefCounter.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::FXBase {

class Event;
class Node;
class Scene;

class Layer : public TreeNode, public Core::RefCounter {
public:
    Layer() = default;

    int32_t GetTreeNodeType() const override { return kTreeNodeLayer; }
    // Visits the layer, then each node of its list in order.
    void Accept(TreeNodeIterator* iterator) override;

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetGuid(const std::string& guid) { m_guid = guid; }
    const std::string& GetGuid() const { return m_guid; }
    void GenerateGuid();
    void SetScene(Scene* scene) { m_scene = scene; }
    Scene* GetScene() const { return m_scene; }

    // Appends the node, takes a reference and makes this its layer. Null is refused.
    bool AddNode(Node* node);
    uint32_t GetNumNodes() const { return static_cast<uint32_t>(m_nodes.size()); }
    // Null beyond the count.
    Node* GetNode(uint32_t index) const;
    Node* FindNodeByGuid(std::string_view guid) const;

    // Hands the event to each node in order.
    void SendEvent(Event* event);

protected:
    // Releases the nodes.
    ~Layer() override;

private:
    std::string m_guid;
    std::string m_name;
    Scene* m_scene = nullptr;
    std::vector<Node*> m_nodes;
};

} // namespace Orvane::FXBase
