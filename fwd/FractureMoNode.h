#pragma once
// The fracture effector of the cloner family: a transform node that treats the object
// nodes anywhere below it as pieces and moves them with the effectors connected to its
// "Effectors" input, the way a cloner's clones are moved.
//
// Each frame its child update collects one entry per object node below it (the
// world-space centre of its bounds, no rotation, unit scale), lets every connected
// effector offset the entries, then updates each piece with the entry's rotation and
// scale, and the displacement of the entry from the piece's centre, applied ahead of the
// piece's own local transform. Children that are not pieces are not updated by it.

#include "Core/System/DynamicArray.h"
#include "fwd/BaseMoEffectorNode.h"
#include "fwd/ObjectNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class FractureMoNode : public Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::FractureMoNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;
    // The kind of the object nodes that become pieces.
    static constexpr uint64_t kObjectNodeKind = Fwd::ObjectNode::kTypeId;

    FractureMoNode();
    // Frees the piece buffer unless it is marked as not owned.
    ~FractureMoNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // "Effectors", then the transform node's inputs.
    uint32_t GetInputs(InputList& out) override;
    // While the node is active: collect, apply the effectors, update the pieces.
    void UpdateChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager) override;

    // Brings the transform of every node below `node` up to date (the envelopes keep
    // their last values) and appends one entry per object node, depth first, a node
    // before its children, once per path.
    void CollectPieces(BaseNode* node, RenderContext& context);
    // Runs every connected effector over the entries, in connection order, also with no
    // entries.
    void ApplyEffectors();

    const Core::DynamicArray<FracturePiece>& GetPieces() const { return m_pieces; }
    NodeInput& GetEffectorsInput() { return m_effectorsInput; }

protected:
    NodeInput m_effectorsInput{"Effectors", 1000};
    Core::DynamicArray<FracturePiece> m_pieces;
};

} // namespace Orvane::Scenegraph
