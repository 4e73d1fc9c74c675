#pragma once
// Counts the resource properties of a walked subtree whose value equals one reference in
// all 32 bits: a reference to a sub-resource does not count for its parent's id.

#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>

namespace Orvane::FXBase {

class ResourceRefIterator : public TreeNodeIterator {
public:
    explicit ResourceRefIterator(uint32_t reference) : m_reference(reference) {}

    void Visit(TreeNode* node) override;

    uint32_t GetCount() const { return m_count; }

    uint32_t m_count = 0;
    uint32_t m_reference;
};

} // namespace Orvane::FXBase
