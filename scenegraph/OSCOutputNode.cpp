#include "scenegraph/OSCOutputNode.h"

#include "Core/System/OscHandler.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Scenegraph {

OSCOutputNode::OSCOutputNode() = default;

OSCOutputNode::~OSCOutputNode() = default;

uint32_t OSCOutputNode::GetEnvelopes(EnvelopeList& out)
{
    out.Add(&m_valueEnvelope);
    out.Add(&m_sendActiveEnvelope);
    return out.GetCount();
}

void OSCOutputNode::BeginFrame(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager)
{
    BaseNode::BeginFrame(parent, context, renderManager);
    if (!context || !m_enabled || !(m_flags & kFlagActive) || !IsActiveAtTime(context->m_globalTime))
        return;
    Core::OscHandler* handler = Core::OscHandler::GetInstance();
    if (!handler || m_address.empty() || !(m_sendActiveEnvelope.GetValue() > 0.5f))
        return;
    const float value = m_valueEnvelope.GetValue();
    handler->SendFloat(m_address, value);
    m_lastValue = value;
}

void OSCOutputNode::SetAddress(const std::string& address)
{
    m_address = address;
    if (m_address.empty())
        return;
    if (Core::OscHandler* handler = Core::OscHandler::GetInstance())
        handler->RegisterAddress(m_address);
}

} // namespace Orvane::Scenegraph
