#pragma once
// Lists the values of the resource properties of a walked subtree, each value once, in
// the order first met (0 and references to sub-resources included).

#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class CollectResourceIds : public TreeNodeIterator {
public:
    CollectResourceIds() = default;

    void Visit(TreeNode* node) override;

    bool Contains(uint32_t value) const;
    const std::vector<uint32_t>& GetIds() const { return m_ids; }

    std::vector<uint32_t> m_ids;
};

} // namespace Orvane::FXBase
