#pragma once
// The colour ramps as image inputs see them: a ramp keeps a 512 x 1 ramp texture that it
// rebuilds when its colours changed, and a texture ramp has an image input of its own
// whose first texture it prefers to its ramp texture. The ramps' colours and their
// texture building come with the image generators; here the textures start empty.

#include "fwd/NodeInput.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class RenderContext;

class ColourRampNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ColourRampNode");
    static constexpr uint64_t kTypeId = kPrime;

    ColourRampNode();
    ~ColourRampNode() override;

    uint64_t GetTypeId() const override;

    // Rebuilds the ramp texture when the colours changed; nothing yet.
    virtual void UpdateRampTextures();
    // The ramp's colour at the current time (RGBA); opaque white until ramps have colours.
    virtual void GetCurrentColour(float colour[4], RenderContext& context);
    D3D11::Texture* GetRampTexture() const { return m_rampTexture; }

    D3D11::Texture* m_rampTexture = nullptr; // 512 x 1; null until built
};

class ColourTextureRampNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ColourTextureRampNode");
    static constexpr uint64_t kTypeId = kPrime;

    ColourTextureRampNode();
    ~ColourTextureRampNode() override;

    uint64_t GetTypeId() const override;
    // "Image", then the base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    ImageNodeInput& GetImageInput() { return m_imageInput; }
    D3D11::Texture* GetRampTexture() const { return m_rampTexture; }

    D3D11::Texture* m_rampTexture = nullptr; // null until built

private:
    ImageNodeInput m_imageInput{"Image", 1000};
};

} // namespace Orvane::Fwd
