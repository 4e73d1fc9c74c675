#pragma once
// The engine base of the renderer's overlay layer node: the node base with an "Affecting
// Lights" input.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class OverlayLayerNode : public BaseNode {
public:
    static constexpr uint64_t kTypeId = NodeTypePrime("Scenegraph::OverlayLayerNode");

    OverlayLayerNode();
    ~OverlayLayerNode() override;

    uint64_t GetTypeId() const override;
    // "Affecting Lights", then the inputs of the exposed envelopes.
    uint32_t GetInputs(InputList& out) override;

    NodeInput& GetAffectingLightsInput() { return m_affectingLightsInput; }
    // Whether the overlay's depth is cleared before its children draw; stored for the
    // render flow.
    void SetClearDepth(uint32_t value) { m_overlayValue = value; }
    uint32_t GetClearDepth() const { return m_overlayValue; }

protected:
    NodeInput m_affectingLightsInput{"Affecting Lights", 1000};
    uint32_t m_overlayValue = 0;
};

} // namespace Orvane::Scenegraph
