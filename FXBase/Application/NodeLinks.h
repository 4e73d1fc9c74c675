#pragma once
// The link records by which a node names other nodes: always by GUID text (and a child
// node's uid), never by pointer, so links survive saving, loading, copying and deleting.
// The layer's root node resolves them when it rebuilds the layer's engine graph.

#include <string>

namespace Orvane::FXBase {

// The node with this GUID (or its child node subNodeId) hangs below the linking node in
// the engine scene graph. A record with an empty guid is never stored by the adders.
struct ChildLink {
    std::string m_guid;
    std::string m_subNodeId;

    bool operator==(const ChildLink& other) const
    {
        return m_guid == other.m_guid && m_subNodeId == other.m_subNodeId;
    }
};

// The node with this GUID (or its child node childId) feeds the input inputName of the
// linking node. nodeInputName is kept, saved and compared but not used by the graph.
struct InputLink {
    std::string m_guid;
    std::string m_childId;
    std::string m_nodeInputName;
    std::string m_inputName;

    bool operator==(const InputLink& other) const
    {
        return m_guid == other.m_guid && m_childId == other.m_childId &&
               m_nodeInputName == other.m_nodeInputName && m_inputName == other.m_inputName;
    }
};

} // namespace Orvane::FXBase
