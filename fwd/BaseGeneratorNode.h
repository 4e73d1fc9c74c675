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
class Texture;
} // namespace Orvane::D3D11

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

    // What image inputs read: the mip-mapped output once made, else the output target's
    // texture. Making the mip-mapped output comes with the generators; nothing here.
    virtual void CreateMipMappedOutput();
    D3D11::Texture* m_mipMappedOutput = nullptr; // not owned here
    D3D11::RenderTarget* m_outputTarget = nullptr; // not owned here
    // Set by consumers and never cleared: from then on the generator keeps its output.
    uint8_t m_outputRequested = 0;
};

} // namespace Orvane::Fwd
