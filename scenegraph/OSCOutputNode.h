#pragma once
// Sends a value out of the show as an OSC message: while the node is active, each frame's
// begin-frame pass sends one message to the node's address whose single argument is the
// current value of "Value", whether or not it changed, unless "Send Active" is at or
// below 0.5. Messages go out through the process-wide OSC handler; without one nothing
// is sent or registered.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <string>

namespace Orvane::Scenegraph {

class OSCOutputNode : public BaseNode {
public:
    OSCOutputNode();
    ~OSCOutputNode() override;

    // "Value", then "Send Active".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The base's frame start, then the send (see the class comment).
    void BeginFrame(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager) override;

    // Stores the address and, when it is not empty and the OSC handler exists, registers
    // it with the handler.
    void SetAddress(const std::string& address);
    const std::string& GetAddress() const { return m_address; }
    // The value of the last message sent.
    float GetLastValueSent() const { return m_lastValue; }

    Envelope& GetValueEnvelope() { return m_valueEnvelope; }
    Envelope& GetSendActiveEnvelope() { return m_sendActiveEnvelope; }

protected:
    Envelope m_valueEnvelope{"Value", 0.0f};
    Envelope m_sendActiveEnvelope{"Send Active", 1.0f};
    std::string m_address;
    float m_lastValue = 0.0f;
};

} // namespace Orvane::Scenegraph
