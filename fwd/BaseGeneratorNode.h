#pragma once
// The engine base of the 2D image generators. Here only what the offscreen layers use of it:
// its kind and its draw-over-target operation, which a generator placed below an offscreen
// layer uses to render onto the layer's output texture. The generators themselves grow from
// here.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class RenderContext;

class BaseGeneratorNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::BaseGeneratorNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    BaseGeneratorNode();
    ~BaseGeneratorNode() override;

    uint64_t GetTypeId() const override;

    // Draws the generator over the target that `target` points at; a generator may replace
    // the target (the caller then owns the new one). Nothing here.
    virtual void DrawOverTarget(RenderContext& context, D3D11::RenderTarget** target);
};

} // namespace Orvane::Fwd
