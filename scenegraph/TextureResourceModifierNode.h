#pragma once
// The "Replace Texture" engine node: a resource modifier holding a texture that replaces
// the texture of the exposed texture slots it is applied to. The texture sits in an
// exposed texture of its own ("Texture"), listed among the node's animated objects, so it
// is refreshed whenever the animated objects are. The envelopes "Blend", "Brightness" and
// "Contrast" are read by the nodes that combine several replacement textures.

#include "scenegraph/BaseResourceModifierNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/ExposedTexture.h"

namespace Orvane::Scenegraph {

class TextureResourceModifierNode : public BaseResourceModifierNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::TextureResourceModifierNode");
    static constexpr uint64_t kTypeId = BaseResourceModifierNode::kTypeId * kPrime;

    TextureResourceModifierNode();
    ~TextureResourceModifierNode() override;

    uint64_t GetTypeId() const override;
    // "Blend", "Brightness", "Contrast".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The exposed texture "Texture".
    uint32_t GetAnimatedObjects(AnimatedObjectList& out) override;

    // For an exposed texture (kind 1): refreshes the node's own texture for the context,
    // then, when it has one, makes it the target's current texture. Other kinds and a null
    // target are left alone.
    void ApplyToResource(ExposedResource* resource, RenderContext& context) override;

    // The replacement texture (not owned; null: none).
    void SetTexture(Core::BaseTexture* texture) { m_texture.SetDefaultTexture(texture); }
    Core::BaseTexture* GetTexture() const { return m_texture.GetDefaultTexture(); }
    ExposedTexture& GetExposedTexture() { return m_texture; }

    Envelope& GetBlendEnvelope() { return m_blend; }
    Envelope& GetBrightnessEnvelope() { return m_brightness; }
    Envelope& GetContrastEnvelope() { return m_contrast; }

private:
    ExposedTexture m_texture{"Texture"};
    Envelope m_blend{"Blend", 1.0f};
    Envelope m_brightness{"Brightness", 1.0f};
    Envelope m_contrast{"Contrast", 1.0f};
};

} // namespace Orvane::Scenegraph
