#pragma once
// The object instancer: draws the objects connected to its "Instance Nodes" input, each
// at its own transform, in one go. An imported scene node makes one for every set of
// objects that show the same mesh, so the mesh is drawn once per frame for all of them;
// scene files can also carry instancers of their own. Main thread only.

#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class ObjectInstancerNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ObjectInstancerNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    static constexpr const char* kInstanceInputName = "Instance Nodes";

    ObjectInstancerNode();
    // Named, with the id text that identifies it among the scene's nodes.
    ObjectInstancerNode(const char* name, const char* idText);
    ~ObjectInstancerNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // "Instance Nodes" first, then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    Scenegraph::NodeInput& GetInstanceInput() { return m_instanceInput; }

private:
    Scenegraph::NodeInput m_instanceInput{kInstanceInputName, 1000};
};

} // namespace Orvane::Fwd
