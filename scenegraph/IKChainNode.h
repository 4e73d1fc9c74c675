#pragma once
// The engine node of an inverse-kinematics chain. The chain is given by its inputs:
// "Chain Start" (the root of the chain), "Chain End" (the end effector, a descendant of
// the start) and "End Goal" (the first connected node is the target), all taking
// transform nodes. The solving that turns the chain's nodes towards the goal grows here.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

namespace Orvane::Scenegraph {

class IKChainNode : public BaseNode {
public:
    IKChainNode();
    ~IKChainNode() override;

    // "Chain Start", "Chain End", "End Goal", then the inputs of the exposed envelopes.
    uint32_t GetInputs(InputList& out) override;

    NodeInput& GetChainStartInput() { return m_chainStart; }
    NodeInput& GetChainEndInput() { return m_chainEnd; }
    NodeInput& GetEndGoalInput() { return m_endGoal; }

protected:
    NodeInput m_chainStart{"Chain Start", 1};
    NodeInput m_chainEnd{"Chain End", 1};
    NodeInput m_endGoal{"End Goal", 1000};
};

} // namespace Orvane::Scenegraph
