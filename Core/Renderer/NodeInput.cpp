#include "Core/Renderer/NodeInput.h"

#include "Core/Renderer/BaseNode.h"
#include "Core/Renderer/Envelope.h"

namespace Orvane::Core {

NodeInput::NodeInput(const char* name, int32_t value)
    : m_name(name ? name : "")
    , m_nameSource(nullptr)
    , m_value(value)
    , m_flags(1)
{
}

NodeInput::NodeInput(int32_t value)
    : NodeInput("", value)
{
}

NodeInput::NodeInput(Envelope* nameSource, int32_t value)
    : m_name("")
    , m_nameSource(nameSource)
    , m_value(value)
    , m_flags(0)
{
}

NodeInput::~NodeInput() = default;

void NodeInput::MarkSourcesUsed() {}

const char* NodeInput::GetName() const { return m_nameSource ? m_nameSource->m_name : m_name; }

bool NodeInput::IsConnected(const BaseNode* node) const
{
    for (uint32_t i = 0; i < m_connections.GetCount(); ++i)
        if (m_connections.At(i).m_node == node)
            return true;
    return false;
}

void NodeInput::Connect(BaseNode* node) { ConnectWithData(node, nullptr); }

void NodeInput::ConnectWithData(BaseNode* node, void* data)
{
    if (IsConnected(node))
        return;
    m_connections.PushBack(Connection{node, data});
}

void NodeInput::Disconnect(BaseNode* node)
{
    // Compacts in place: any number of connections, order kept.
    const uint32_t count = m_connections.GetCount();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (m_connections.At(i).m_node == node)
            continue;
        if (kept != i)
            m_connections.At(kept) = m_connections.At(i);
        ++kept;
    }
    while (m_connections.GetCount() > kept)
        m_connections.RemoveAt(m_connections.GetCount() - 1);
}

void NodeInput::SortConnections()
{
    const uint32_t count = m_connections.GetCount();
    for (uint32_t i = 0; i + 1 < count; ++i) {
        if (!m_connections.At(i).m_node)
            continue;
        for (uint32_t j = i + 1; j < count; ++j) {
            const BaseNode* a = m_connections.At(i).m_node;
            const BaseNode* b = m_connections.At(j).m_node;
            if (!b)
                continue;
            if (b->m_graphTop < a->m_graphTop || (b->m_graphTop == a->m_graphTop && b->m_graphLeft < a->m_graphLeft)) {
                const Connection swap = m_connections.At(i);
                m_connections.At(i) = m_connections.At(j);
                m_connections.At(j) = swap;
            }
        }
    }
}

bool NodeInput::AcceptsType(uint64_t typeId) const
{
    const uint32_t count = m_acceptedTypes.GetCount();
    if (count == 0)
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t accepted = m_acceptedTypes.At(i);
        // An id of 0 divides nothing.
        if (accepted != 0 && typeId >= accepted && typeId % accepted == 0)
            return true;
    }
    return false;
}

} // namespace Orvane::Core
