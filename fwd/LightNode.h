#pragma once
// The light that takes part in rendering: the engine light plus what needs the renderer,
// here its "Projection Image" input and the texture it projects when no image is connected,
// its brightness and shadow softness, its light type code and whether it casts shadows.

#include "fwd/NodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/LightNode.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Fwd {

class RenderContext;

class LightNode : public Scenegraph::LightNode {
public:
    LightNode();
    ~LightNode() override;

    // Light type codes.
    static constexpr int32_t kLightDirectional = 0;
    static constexpr int32_t kLightOmni = 1;
    static constexpr int32_t kLightSpot = 2;
    static constexpr int32_t kLightArea = 3;

    // "Projection Image" first, then the inputs of the base.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, then "Brightness" and "Shadow Softness".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The texture the light projects: after the connected image nodes refreshed their
    // outputs, the last connection of "Projection Image" that yields a texture at the
    // context's time; the default projection texture when nothing is connected or no
    // connection yields one.
    Core::BaseTexture* GetProjectionTexture(RenderContext& context);

    ImageNodeInput& GetProjectionImageInput() { return m_projectionImage; }
    // The default projection texture (the framework's "Projection Image" resource; not
    // owned, may be null).
    void SetProjectionTextureResource(Core::BaseTexture* texture) { m_projectionTextureResource = texture; }

    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    Scenegraph::Envelope m_shadowSoftness{"Shadow Softness", 0.0f};
    int32_t m_lightType = kLightSpot;
    bool m_castsShadows = false;

private:
    ImageNodeInput m_projectionImage{"Projection Image", 1000};
    Core::BaseTexture* m_projectionTextureResource = nullptr;
};

} // namespace Orvane::Fwd
