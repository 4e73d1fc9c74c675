#pragma once
// The engine node that applies a baked lightmap to the objects below it. The lightmap comes
// from a render-to-texture node connected to "Lightmap Texture Node" (its output texture and
// view-projection matrix) or else from a baked lightmap animation, whose frame of the
// current time the node uploads every frame into a single-channel 8-bit texture of its own.
// In apply mode 0 ("Diffuse Lightmap") the subtree sees the lightmap as the context's
// projected-lightmap texture; in mode 1 ("Diffuse Projected Lightmap") it sees none.
//
// When the upload texture cannot be created or locked, nothing is uploaded and the node
// supplies no lightmap for that frame; a failed texture is tried again the next frame.

#include "Core/Math/Matrix.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::D3D11 {
class Texture;
}
namespace Orvane::FXBase {
class BakedLightmapAnimation;
}

namespace Orvane::Fwd {

class ApplyBakedLightmapNode : public Scenegraph::BaseNode {
public:
    static constexpr int32_t kModeDiffuse = 0;
    static constexpr int32_t kModeDiffuseProjected = 1;

    ApplyBakedLightmapNode();
    // Releases the upload texture.
    ~ApplyBakedLightmapNode() override;

    // Sets the context's projected-lightmap texture for the subtree as the apply mode says
    // and puts the parent's back afterwards.
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    // Finds this frame's lightmap (see the header comment).
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Brightness", "Contrast".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Lightmap Texture Node", the second input, then the base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // This frame's lightmap, or null.
    D3D11::Texture* GetCurrentLightmap() const { return m_currentLightmap; }
    D3D11::Texture* GetUploadTexture() const { return m_uploadTexture; }
    // The projection matrix that came with the lightmap (the render-to-texture node's
    // view-projection, or the animation's).
    const Core::Matrix4& GetSourceProjection() const { return m_sourceProjection; }
    // Source projection x the mapping of device coordinates to texture coordinates; set by
    // animation uploads.
    const Core::Matrix4& GetLightmapProjection() const { return m_lightmapProjection; }
    Scenegraph::NodeInput& GetLightmapTextureInput() { return m_lightmapTextureInput; }

    // Device coordinates (x, y in -1..1, y up) to texture coordinates (0..1, v down).
    static Core::Matrix4 TextureMapping();

    // --- written by the framework node ------------------------------------------------------
    const FXBase::BakedLightmapAnimation* m_animation = nullptr; // not owned
    int32_t m_applyMode = kModeDiffuse;

private:
    // Uploads the animation's frame of the context time; false when nothing was uploaded.
    bool UploadAnimationFrame(const Scenegraph::RenderContext& context);
    void ReleaseUploadTexture();

    Scenegraph::NodeInput m_lightmapTextureInput{"Lightmap Texture Node", 1000};
    D3D11::Texture* m_currentLightmap = nullptr;
    D3D11::Texture* m_uploadTexture = nullptr;
    Scenegraph::NodeInput m_secondInput{"", 1000};
    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    Scenegraph::Envelope m_contrast{"Contrast", 1.0f};
    Core::Matrix4 m_sourceProjection;
    Core::Matrix4 m_lightmapProjection;
};

} // namespace Orvane::Fwd
