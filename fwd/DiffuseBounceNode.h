#pragma once
// The ray-traced diffuse bounce lighting node. Its tracing arrives with the ray tracer; for
// now it carries what the lighting nodes around it use: the mask of objects its light
// leaves out (filled by the bake nodes) and its lighting pass, which lights nothing yet.
//
// Main thread only.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class RenderContext;
class RenderManager;

class DiffuseBounceNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::DiffuseBounceNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    DiffuseBounceNode();
    ~DiffuseBounceNode() override;

    DiffuseBounceNode(const DiffuseBounceNode&) = delete;
    DiffuseBounceNode& operator=(const DiffuseBounceNode&) = delete;

    uint64_t GetTypeId() const override;

    // Lights the context's current render layer with the node's traced light.
    virtual void RenderLighting(RenderContext& context, RenderManager& renderManager);

    // Objects the node's light leaves out: bit i of word i / 32 for object index i.
    uint32_t m_excludedObjectMask[4] = {0, 0, 0, 0};
};

} // namespace Orvane::Fwd
