#pragma once
// A modifier that selects one of the nodes connected to its "Inputs" by the value of its
// "Input Node Index" envelope (truncated after adding 0.001), for the nodes that take the
// selected node in its place (material children of mesh nodes). Main thread only.

#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::Scenegraph {

class InputSelectorModifierNode : public BaseModifierNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::InputSelectorModifierNode");
    static constexpr uint64_t kTypeId = BaseModifierNode::kTypeId * kPrime;

    InputSelectorModifierNode();
    ~InputSelectorModifierNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // "Inputs", then the base's.
    uint32_t GetInputs(InputList& out) override;
    // The base's envelopes, then "Input Node Index".
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    // The input at index (int)(value + 0.001); null when the index is outside the inputs.
    BaseNode* GetSelectedInput() const;

    NodeInput& GetInputsInput() { return m_inputs; }
    Envelope& GetIndexEnvelope() { return m_indexEnvelope; }

protected:
    NodeInput m_inputs{"Inputs", 1000};
    Envelope m_indexEnvelope{"Input Node Index", 0.0f};
};

} // namespace Orvane::Scenegraph
