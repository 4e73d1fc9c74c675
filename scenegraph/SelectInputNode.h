#pragma once
// Selects one of the nodes connected to its "Inputs" by the value of its "Input Node
// Index" envelope (truncated after adding 0.001). Colour envelopes follow the selection
// to the colour source it names.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::Scenegraph {

class SelectInputNode : public BaseNode {
public:
    static constexpr uint64_t kTypeId = NodeTypePrime("Scenegraph::SelectInputNode");

    SelectInputNode();
    ~SelectInputNode() override;

    uint64_t GetTypeId() const override;
    // "Inputs", then the inputs of the exposed envelopes.
    uint32_t GetInputs(InputList& out) override;
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // Takes over the accepted node types of the input it feeds, so that it offers only
    // nodes that input could take itself.
    void OnConnectedToInput(BaseNode* owner, Core::NodeInput* input) override;

    NodeInput& GetInputsInput() { return m_inputs; }
    Envelope& GetIndexEnvelope() { return m_indexEnvelope; }

protected:
    NodeInput m_inputs{"Inputs", 1000};
    Envelope m_indexEnvelope{"Input Node Index", 0.0f};
};

} // namespace Orvane::Scenegraph
