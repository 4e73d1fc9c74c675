#pragma once
// The transform node that lights the scene. Light families grow from it; the scene
// collects the lights that are active, enabled and switched on.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class LightNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::LightNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    LightNode();
    ~LightNode() override;

    uint64_t GetTypeId() const override;
    bool IsLight() override;

    // Whether the light is switched on.
    uint8_t m_lightSwitch = 1;
};

} // namespace Orvane::Scenegraph
