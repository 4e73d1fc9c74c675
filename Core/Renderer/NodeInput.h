#pragma once
// A named slot of an engine node to which other engine nodes are connected. It keeps an
// ordered list of connections (a node and an optional data pointer each) and a list of
// accepted type ids that decides which kinds of node may be connected.
//
// Connecting does not check the accepted types: callers ask AcceptsType with the source's
// type id first. Main thread only.

#include "Core/Renderer/InlineList.h"

#include <cstdint>

namespace Orvane::Core {

class BaseNode;
class Envelope;

class NodeInput {
public:
    // One connection: the node and, for a link from another node's envelope, that
    // envelope (else null).
    struct Connection {
        BaseNode* m_node = nullptr;
        void* m_data = nullptr;
    };
    // Two entries inline; the third allocates a heap array of 2 that doubles.
    class ConnectionList : public InlineList<Connection, 2> {};

    NodeInput(const char* name, int32_t value);
    explicit NodeInput(int32_t value);
    // Named after the envelope (its name is read each time); flag word 0.
    NodeInput(Envelope* nameSource, int32_t value);
    virtual ~NodeInput();

    NodeInput(const NodeInput&) = delete;
    NodeInput& operator=(const NodeInput&) = delete;

    // Image inputs mark their active sources as needed this frame; the base does nothing.
    virtual void MarkSourcesUsed();

    // The name source's name when there is one, else the input's own name.
    const char* GetName() const;
    void SetName(const char* name) { m_name = name; }

    uint32_t GetConnectionCount() const { return m_connections.GetCount(); }
    // The caller keeps the index below the connection count.
    BaseNode* GetNode(uint32_t index) const { return m_connections.At(index).m_node; }
    void* GetData(uint32_t index) const { return m_connections.At(index).m_data; }
    const ConnectionList& GetConnections() const { return m_connections; }

    // Appends the node unless it is already connected (with any data).
    void Connect(BaseNode* node);
    void ConnectWithData(BaseNode* node, void* data);
    // Removes every entry of the node, keeping the order of the others.
    void Disconnect(BaseNode* node);
    // Count 0; the heap array stays allocated.
    void DisconnectAll() { m_connections.Clear(); }
    // Orders the entries ascending by the graph top, then left edge of their nodes;
    // entries without a node stay where they are.
    void SortConnections();

    void AddAcceptedType(uint64_t typeId) { m_acceptedTypes.PushBack(typeId); }
    void ClearAcceptedTypes() { m_acceptedTypes.Clear(); }
    // Whether a node of that type id may be connected: always without accepted types,
    // else when some accepted id divides it.
    bool AcceptsType(uint64_t typeId) const;
    const InlineList4<uint64_t>& GetAcceptedTypes() const { return m_acceptedTypes; }

    int32_t GetValue() const { return m_value; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

private:
    bool IsConnected(const BaseNode* node) const;

    // The connections come first: every frame reads their count, and it then sits next
    // to the fields an envelope reads before its input.
    ConnectionList m_connections;
    const char* m_name;
    Envelope* m_nameSource;
    // 1000 for almost every input; read by the framework, not here.
    int32_t m_value;
    // Copied by the framework into its list of linkable inputs.
    uint32_t m_flags;
    uint8_t m_reservedByte = 0;
    InlineList4<uint64_t> m_acceptedTypes;
};

} // namespace Orvane::Core
