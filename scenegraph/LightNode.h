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
    // Adds "Affected Nodes" and "Excluded Nodes" before the transform node's inputs.
    uint32_t GetInputs(InputList& out) override;

    // Whether the light is switched on.
    uint8_t m_lightSwitch = 1;
    // The objects the light reaches: with connections only those; the excluded ones never.
    NodeInput m_affectedNodesInput{"Affected Nodes", 1000};
    NodeInput m_excludedNodesInput{"Excluded Nodes", 1000};
    // The shadow technique; forward shading gives spot-shadow slices to kind 1.
    int32_t m_shadowKind = 0;
};

} // namespace Orvane::Scenegraph
