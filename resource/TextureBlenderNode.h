#pragma once
// The engine base of the texture blender: a resource modifier that makes one texture from
// the "Replace Texture" nodes connected to its "Textures" input and applies it in one of
// three ways, by its apply mode:
//   0 colour map: offered to the exposed textures it is applied to (ApplyToResource);
//   1 diffuse lightmap: the render context's lightmap texture for the subtree below it;
//   2 diffuse projected lightmap: the subtree sees no lightmap from the context, and the
//     blended texture and the texture projection stay on the node for the projection.
// The GPU blend is BlendTextures, left to the renderer's derived node, which stores the
// result as the blended texture and, with a camera on "Projection Camera", the texture
// projection.

#include "Core/Math/Matrix.h"
#include "scenegraph/BaseResourceModifierNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::OrvaneResource {

class TextureBlenderNode : public Scenegraph::BaseResourceModifierNode {
public:
    // The id is the prime over the root's, not over the resource modifier's.
    static constexpr uint64_t kTypeId = Scenegraph::NodeTypePrime("OrvaneResource::TextureBlenderNode");

    static constexpr int32_t kApplyColourMap = 0;
    static constexpr int32_t kApplyDiffuseLightmap = 1;
    static constexpr int32_t kApplyDiffuseProjectedLightmap = 2;

    // "Replace Texture" nodes taken below this "Blend" value are ignored.
    static constexpr float kMinimumBlend = 0.0001f;

    TextureBlenderNode();
    ~TextureBlenderNode() override;

    uint64_t GetTypeId() const override;
    void ResetTransforms(Scenegraph::BaseNode* parent) override;
    // Sets the context's lightmap texture for the subtree by the apply mode and puts the
    // previous one back afterwards.
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    // Picks textures A and B from the connected "Replace Texture" nodes and blends them.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Textures", "Projection Camera", then the base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Brightness", "Contrast".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // For an exposed texture: refreshes the node's animated objects, then offers the
    // blended texture when there is one.
    void ApplyToResource(Scenegraph::ExposedResource* resource, Scenegraph::RenderContext& context) override;

    // Blends A and B (B may be null; A too, when nothing was taken) by the amount, each
    // with its brightness.
    virtual void BlendTextures(Scenegraph::RenderContext& context, Core::BaseTexture* textureA,
                               Core::BaseTexture* textureB, float blendAmount, float brightnessA,
                               float brightnessB) = 0;

    Scenegraph::NodeInput& GetTexturesInput() { return m_texturesInput; }
    Scenegraph::NodeInput& GetProjectionCameraInput() { return m_projectionCameraInput; }
    Scenegraph::Envelope& GetBrightnessEnvelope() { return m_brightness; }
    Scenegraph::Envelope& GetContrastEnvelope() { return m_contrast; }

    Core::BaseTexture* GetBlendedTexture() const { return m_blendedTexture; }
    const Core::Matrix4& GetTextureProjection() const { return m_textureProjection; }

    int32_t m_applyMode = kApplyColourMap;

protected:
    // Active flag set, enabled, and inside the time bars at the context's global time.
    bool IsActiveIn(const Scenegraph::RenderContext& context) const;

    Scenegraph::NodeInput m_texturesInput{"Textures", 1000};
    Scenegraph::NodeInput m_projectionCameraInput{"Projection Camera", 1000};
    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    // Bound by the framework node; the blend does not read it.
    Scenegraph::Envelope m_contrast{"Contrast", 1.0f};
    // The result of the last blend; not owned (the derived node holds it).
    Core::BaseTexture* m_blendedTexture = nullptr;
    Core::Matrix4 m_textureProjection;
};

} // namespace Orvane::OrvaneResource
