#pragma once
// The engine node behind the "Drop Shadow Image" node: a transform node that draws one
// textured quad (the -1..1 quad under its world matrix) whose look the effect computes
// from the position of the light connected to "Light Node". The image may be a texture
// animation page: a grid of frames played at "Frame Rate".
//
// The built-in effect "DropShadow", the quad and a 1 x 1 white texture (drawn when no
// image is set) are shared by every drop shadow node: the first node makes each, the last
// release clears it. A node without a light, effect or texture draws nothing that frame.
// Main thread only.

#include "Core/Math/Vector.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;

class DropShadowImageNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::DropShadowImageNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // The distance from the node, against the light's z axis, at which a directional light
    // (type 0) is placed for the effect.
    static constexpr float kDirectionalDistance = 100.0f;

    // The material values of one frame's draw: colour, UV scale and UV offset.
    struct DrawValues {
        float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float m_uvScale[2] = {1.0f, 1.0f};
        float m_uvOffset[2] = {0.0f, 0.0f};
    };

    DropShadowImageNode();
    // Gives back its references on the shared quad, effect and white texture.
    ~DropShadowImageNode() override;

    uint64_t GetTypeId() const override;
    // With the node enabled and a light connected: records the quad's drawcall with the
    // effect's first technique, the material values and "DROPSHADOWPOSITION".
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Light Node", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, then "Alpha", "Alpha Sort Bias", "UV Offset X", "UV Offset Y",
    // "UV Scale X", "UV Scale Y", "Frame Rate", "Frame Offset", "Loop End Frame".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The colour (alpha times "Alpha") and the UV transform at a time in seconds, from the
    // current envelope values; the texture-animation grid is raised to at least 1 x 1 and
    // kept.
    DrawValues ComputeDrawValues(double time);
    // The light's position as the effect takes it: the light's world position, or for a
    // directional light (type 0) the node's world position moved 100 units against the
    // light's z axis (normalised; a zero axis moves nothing).
    Core::Vector3 ComputeLightPosition(const Scenegraph::BaseNode& light) const;
    // The first node of "Light Node" when it is a light; else null.
    Scenegraph::BaseNode* FindLight() const;

    Scenegraph::NodeInput& GetLightNodeInput() { return m_lightNodeInput; }
    BaseShader* GetSharedEffect() const { return m_sharedEffect; }
    BaseGeometry* GetQuad() const { return m_quad; }
    D3D11::Texture* GetWhiteTexture() const { return m_whiteTexture; }

    // --- written by the framework node ------------------------------------------------------
    Core::BaseTexture* m_image = nullptr; // the "Image" resource's texture; not owned
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The "Shader" resource's effect (not owned); when none is set the first draw puts the
    // shared effect here.
    BaseShader* m_effect = nullptr;
    int32_t m_textureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;

    Scenegraph::Envelope m_alpha{"Alpha", 1.0f};
    Scenegraph::Envelope m_alphaSortBias{"Alpha Sort Bias", 0.0f};
    Scenegraph::Envelope m_frameOffset{"Frame Offset", 0.0f};
    Scenegraph::Envelope m_frameRate{"Frame Rate", 25.0f};
    Scenegraph::Envelope m_loopEndFrame{"Loop End Frame", 10000.0f};
    Scenegraph::Envelope m_uvOffsetX{"UV Offset X", 0.0f};
    Scenegraph::Envelope m_uvOffsetY{"UV Offset Y", 0.0f};
    Scenegraph::Envelope m_uvScaleX{"UV Scale X", 1.0f};
    Scenegraph::Envelope m_uvScaleY{"UV Scale Y", 1.0f};

private:
    // The shared effect, quad and white texture, once a render device exists.
    void AcquireSharedObjects();

    Scenegraph::NodeInput m_lightNodeInput{"Light Node", 1000};
    BaseShader* m_sharedEffect = nullptr;
    BaseGeometry* m_quad = nullptr;
    D3D11::Texture* m_whiteTexture = nullptr;
};

} // namespace Orvane::Fwd
