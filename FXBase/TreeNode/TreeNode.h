#pragma once
// The document model as one tree: documents hold resources and scenes, scenes hold
// layers, layers hold nodes, nodes hold property groups, groups hold properties,
// properties hold their modifier chains and modifiers hold property groups of their own.
//
// Every object of the tree is a TreeNode: it tells its kind by a type code and runs an
// iterator over itself and everything below it with Accept, visiting itself first and
// then its children in list order. Whole-tree operations are written once as iterators.
//
// An iterator selects its objects by type code and converts them to the class the code
// names through the class hierarchy (static_cast or dynamic_cast from TreeNode*), never
// through the raw address: the tree-node side is not the first base of every class.
// Objects may be visited more than once (a node is visited once as a node and once as
// its own property manager), so iterators must tolerate repeats.

#include <cstdint>

namespace Orvane::FXBase {

class TreeNodeIterator;

// Type codes. A property manager and a property group share code 4; code 5 is unused.
enum TreeNodeType : int32_t {
    kTreeNodeDocument = 0,
    kTreeNodeScene = 1,
    kTreeNodeLayer = 2,
    kTreeNodeNode = 3,
    kTreeNodePropertyManager = 4, // managers that are neither nodes nor modifiers, and groups
    kTreeNodeProperty = 6,
    kTreeNodePropertyModifierManager = 7,
    kTreeNodePropertyModifier = 8,
    kTreeNodeResource = 9,
    kTreeNodeDisplayGroup = 10,
};

class TreeNode {
public:
    virtual ~TreeNode() = default;

    virtual int32_t GetTreeNodeType() const = 0;
    // Hands this object to the iterator's Visit, then passes the iterator on to the
    // children in their fixed order. A null iterator is reported and nothing is visited.
    virtual void Accept(TreeNodeIterator* iterator) = 0;
};

class TreeNodeIterator {
public:
    virtual ~TreeNodeIterator() = default;
    virtual void Visit(TreeNode* node) = 0;
};

} // namespace Orvane::FXBase
