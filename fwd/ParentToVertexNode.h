#pragma once
// A transform node that parents the nodes under it to one vertex of connected geometry,
// chosen by its animatable "Vertex Index", optionally with low latency or with the
// transforms applied on the GPU. The vertex lookup grows here.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class ParentToVertexNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ParentToVertexNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    ParentToVertexNode();
    ~ParentToVertexNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The transform node's envelopes, then "Vertex Index".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope& GetVertexIndexEnvelope() { return m_vertexIndex; }

    int32_t m_lowLatency = 0;
    int32_t m_applyTransformsOnGPU = 0;

protected:
    Scenegraph::Envelope m_vertexIndex{"Vertex Index", 0.0f};
};

} // namespace Orvane::Fwd
