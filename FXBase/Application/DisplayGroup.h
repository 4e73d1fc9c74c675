#pragma once
// A display group of a layer: nodes belong to it by its integer key (the node attribute
// displayGroupKey; 0 means none). The layer owns its groups.

#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class DisplayGroup : public TreeNode {
public:
    DisplayGroup() = default;
    explicit DisplayGroup(int32_t key) : m_key(key) {}

    int32_t GetTreeNodeType() const override { return kTreeNodeDisplayGroup; }
    // Visits the group.
    void Accept(TreeNodeIterator* iterator) override;

    int32_t GetKey() const { return m_key; }
    void SetKey(int32_t key) { m_key = key; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

private:
    int32_t m_key = 0;
    std::string m_name;
};

} // namespace Orvane::FXBase
