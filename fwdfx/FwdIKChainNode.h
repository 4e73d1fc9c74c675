#pragma once
// The "IK Chain" node type: places an inverse-kinematics chain in a layer graph. It has
// no properties: the chain is given by the inputs of its engine node ("Chain Start",
// "Chain End", "End Goal"), which the user connects in the graph.

#include "fwdfx/FwdBaseModifier.h"
#include "scenegraph/IKChainNode.h"

namespace Orvane::FwdFX {

class FwdIKChainNode : public FwdBaseModifier {
public:
    FwdIKChainNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The node type shares its type name with the bone node.
    const char* GetTypeName() const override { return "Bone"; }

protected:
    ~FwdIKChainNode() override;

private:
    Scenegraph::IKChainNode m_engineNode;
};

} // namespace Orvane::FwdFX
