#pragma once
// The backdrop image plane of a renderer scene: a transform node that will draw an image
// behind the scene. The scene makes one and deletes it with itself; it is not part of the
// hierarchy and draws nothing yet. Image inputs read its texture and place it with the
// node's transform.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class ImagePlaneNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ImagePlaneNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    ImagePlaneNode();
    ~ImagePlaneNode() override;

    uint64_t GetTypeId() const override;

    // The image the plane shows; null when it has none.
    virtual D3D11::Texture* GetTexture() const { return m_texture; }

    D3D11::Texture* m_texture = nullptr; // not owned
};

} // namespace Orvane::Fwd
