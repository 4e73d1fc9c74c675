#pragma once
// The engine base of the field affectors: nodes below a field that change it. Here only what
// image-producing nodes use of it: an affector may also work on a 2D image (a planar field),
// which a node that renders an image hands to the affectors below it one after another. The
// affectors themselves grow from here.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class RenderContext;

// A 2D field: the image it starts from, the image an affector leaves (null: the input
// unchanged) and a second buffer that one affector hands to the next (a simulation's state).
// The caller owns the targets and gives them back to the render-target cache.
struct Field2D {
    D3D11::Texture* m_input = nullptr;
    D3D11::RenderTarget* m_output = nullptr;
    D3D11::RenderTarget* m_secondBuffer = nullptr;
};

class FieldAffectorNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::FieldAffectorNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    FieldAffectorNode();
    ~FieldAffectorNode() override;

    uint64_t GetTypeId() const override;

    // Whether the affector works on this image; none does here.
    virtual bool AcceptsTexture(const D3D11::Texture* texture) const;
    // Applies the affector to the 2D field; nothing here.
    virtual void Apply2D(RenderContext& context, Field2D& field);
};

} // namespace Orvane::Fwd
