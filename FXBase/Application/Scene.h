#pragma once
// A scene of a document: the ordered list of its layers (one reference held on each).
// Reference counted.

#include "Core/System/RefCounter.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Event;
class Layer;

class Scene : public TreeNode, public Core::RefCounter {
public:
    Scene() = default;

    int32_t GetTreeNodeType() const override { return kTreeNodeScene; }
    // Visits the scene, then each layer in order.
    void Accept(TreeNodeIterator* iterator) override;

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }

    // Appends the layer, takes a reference and makes this its scene. Null is refused.
    bool AddLayer(Layer* layer);
    uint32_t GetNumLayers() const { return static_cast<uint32_t>(m_layers.size()); }
    // Null beyond the count.
    Layer* GetLayer(uint32_t index) const;

    // Hands the event to each layer in order.
    void SendEvent(Event* event);

protected:
    ~Scene() override;

private:
    std::string m_name;
    std::vector<Layer*> m_layers;
};

} // namespace Orvane::FXBase
