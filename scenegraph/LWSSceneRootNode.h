#pragma once
// The root of an imported scene's node tree. It carries the scene's time line: the
// "LWS Time Controlller" envelope maps the root's local time to the scene time, which the
// nodes below it that name the root as their time source see as their own time. The
// "Visible" envelope shows or hides the scene.
//
// The time line starts as two linear keys, (0, 0) and (100, 100); the owner reshapes it.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class LWSSceneRootNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::LWSSceneRootNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    // Sets the time-provider flag and builds the two keys of the time line.
    LWSSceneRootNode();
    ~LWSSceneRootNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The transform node's envelopes, then "Visible" and "LWS Time Controlller".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // Publishes the time line's value (evaluated at the root's local time, modifiers
    // applied) as the time of the nodes that take their time from a time source.
    void PassTimeToChildren(RenderContext& context, double savedTime, double savedSecondTime) override;

    Envelope& GetVisibleEnvelope() { return m_visible; }
    Envelope& GetTimeControllerEnvelope() { return m_timeController; }

    // The time-provider flag: the nodes below take their local time from this node's
    // time line.
    void SetTimeProvider(bool provider) { m_passTimeToChildren = provider ? 1u : 0u; }
    bool IsTimeProvider() const { return m_passTimeToChildren != 0; }

private:
    Envelope m_visible{"Visible", 1.0f};
    Envelope m_timeController{"LWS Time Controlller", 0.0f};
};

} // namespace Orvane::Scenegraph
