#pragma once
// Tells the owners of resource properties that their resource changed. Run over a
// document through Accept after a resource was replaced (reloaded, regenerated): every
// resource property whose id names the resource in its low 16 bits (the resource itself or
// any of its sub-resources) has its owner told, and a node owner also makes the current
// document send a layer-change event carrying the layer, the node and the property.

#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>

namespace Orvane::FXBase {

class NotifyPropertyChanged : public TreeNodeIterator {
public:
    explicit NotifyPropertyChanged(uint32_t resourceId) : m_resourceId(resourceId) {}

    void Visit(TreeNode* node) override;

private:
    uint32_t m_resourceId;
};

} // namespace Orvane::FXBase
