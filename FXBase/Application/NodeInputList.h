#pragma once
// The linkable inputs of a node (or of a child node): one record per input, arranged in
// a tree of items along the "::"-separated groups of their names, and laid out as rows of
// the node's box in the node graph with a small connector square per connected input.
//
// The records live in a deque so that the tree's pointers to them stay valid while
// records are appended.

#include "FXBase/Application/GraphRect.h"
#include "FXBase/Application/NodeLinks.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {
class NodeInput;
}

namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::FXBase {

struct InputTreeItem;

struct NodeInputRecord {
    // The full name as the engine node gives it ("Inputs::Image").
    std::string m_name;
    // The last part of the name; empty until the tree is built.
    std::string m_displayName;
    // The engine input behind the record; null for entries that are not engine inputs.
    Core::NodeInput* m_input = nullptr;
    // The tree item that lists the record.
    InputTreeItem* m_group = nullptr;
    GraphRect m_rowRect;
    GraphRect m_connectorRect;
    // The input has a connector on the node's box.
    bool m_connected = false;
    // Copied with the record; read by nothing.
    bool m_secondFlag = false;
};

struct InputTreeItem {
    // One part of a path; empty for the root item.
    std::string m_name;
    // The path from the top, parts joined by "::".
    std::string m_fullName;
    // Records whose path ends here, in record order (not owned).
    std::vector<NodeInputRecord*> m_records;
    // Nested groups in order of creation (owned).
    std::vector<std::unique_ptr<InputTreeItem>> m_items;
    GraphRect m_rect;
    InputTreeItem* m_parent = nullptr;
    // Only an expanded item shows its records and sub-items.
    bool m_expanded = false;
};

using NodeInputRecords = std::deque<NodeInputRecord>;
// The root item first, then the top-level items in order of creation.
using InputTree = std::vector<std::unique_ptr<InputTreeItem>>;

// The parts of an input name, cut at every ':' (a run of colons counts as one cut), empty
// pieces dropped: "A::B" and "A:B" give A, B; "::A" gives A; "" gives nothing.
void SplitInputName(const NodeInputRecord& record, std::vector<std::string>& parts);

// Builds the tree over records built since the tree was last cleared: marks a record
// connected when one of the links names its input, gives it its display name and files it
// under the root item or the item of its group path.
void BuildInputTree(NodeInputRecords& records, InputTree& tree, const std::vector<InputLink>& links);

// Lays out one item and everything below it from the running top y with row height h:
// every row is 130 wide from left 0.
void LayoutInputTree(InputTreeItem& item, int32_t& y, int32_t rowHeight);

// Lays out the whole tree, then the connector squares of the connected records: the
// first four in a column left of the box, the following ones continuing to the right.
void LayoutInputs(NodeInputRecords& records, InputTree& tree, int32_t rowHeight);

// The linkable entries of an engine node: the names of its inputs and, unless only
// unconnected entries are asked for, of its named animated objects. Empty names are left
// out; with `onlyUnconnected`, inputs that have a connection are left out. Nothing for no
// engine node.
void CollectEngineLinkableNames(Scenegraph::BaseNode* engineNode, std::vector<std::string>& list,
                                bool onlyUnconnected);
// One input record per such entry, appended: an input's record refers to the input and is
// connected when the input's flag word is non-zero; an animated object's record refers to
// no input and is not connected.
void CollectEngineInputRecords(Scenegraph::BaseNode* engineNode, NodeInputRecords& records, bool onlyUnconnected);

} // namespace Orvane::FXBase
