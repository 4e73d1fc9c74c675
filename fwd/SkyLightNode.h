#pragma once
// The sky light engine node. Only its kind is here, which the offscreen layers' light inputs
// accept beside ordinary lights; the sky lighting comes with the lighting family.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class SkyLightNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::SkyLightNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // The kind that light records' nodes are tested against.
    static constexpr uint64_t m_nodeTypeId = kTypeId;

    SkyLightNode();
    ~SkyLightNode() override;

    uint64_t GetTypeId() const override;
};

} // namespace Orvane::Fwd
