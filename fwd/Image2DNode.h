#pragma once
// The 2D image engine node as image inputs see it: a transform node with the image it
// shows. Its drawing comes with the 2D image family.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class Image2DNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::Image2DNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    Image2DNode();
    ~Image2DNode() override;

    uint64_t GetTypeId() const override;

    // The image shown; null when there is none.
    virtual D3D11::Texture* GetImageTexture() const { return m_imageTexture; }

    D3D11::Texture* m_imageTexture = nullptr; // not owned
};

} // namespace Orvane::Fwd
