#pragma once
// The transform node that lights the scene. Light families grow from it; the scene
// collects the lights that are active, enabled and switched on.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class LightNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::LightNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    LightNode();
    ~LightNode() override;

    uint64_t GetTypeId() const override;
    bool IsLight() override;
    // Adds "Affected Nodes" and "Excluded Nodes" before the transform node's inputs.
    uint32_t GetInputs(InputList& out) override;
    // The transform node's envelopes, then the cone, attenuation, scattering, projection,
    // falloff and colour envelopes below.
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    // Whether the light is switched on.
    uint8_t m_lightSwitch = 1;
    // The objects the light reaches: with connections only those; the excluded ones never.
    NodeInput m_affectedNodesInput{"Affected Nodes", 1000};
    NodeInput m_excludedNodesInput{"Excluded Nodes", 1000};
    // The shadow technique; forward shading gives spot-shadow slices to kind 1.
    int32_t m_shadowKind = 0;

    // Settings the framework light nodes copy in.
    bool m_orthographicShadow = true;
    bool m_showLightCone = true;
    bool m_disableConeAttenuation = false;
    bool m_invertShadows = false;
    bool m_singleSided = false;
    bool m_visibleSurface = false;
    bool m_visibleSurfaceCastsShadows = false;
    bool m_applySpecular = true;
    bool m_applyDiffuse = true;
    bool m_translucency = false;
    bool m_lightFlag = false;
    uint32_t m_shadowMapSize = 2048;
    int32_t m_lightingModel = 0;          // 0 legacy, 1 physically based
    int32_t m_falloffMode = 0;            // 0 inner/outer radius, 1 inverse-square distance
    int32_t m_penumbraSoftnessMode = 0;   // 0 constant, 1 varying
    int32_t m_raytracedShadowSamples = 2;

    Envelope m_lightConeAngle{"Light Cone Angle", 90.0f};
    Envelope m_lightConeInnerAngle{"Light Cone Inner Angle", 20.0f};
    Envelope m_innerAttenuationDistance{"Inner Attenuation Distance", 70.0f};
    Envelope m_attenuationDistance{"Attenuation Distance", 100.0f};
    Envelope m_scatteringIntensity{"Scattering Intensity", 0.0f};
    Envelope m_projectionMapAmount{"Projection Map Amount", 1.0f};
    Envelope m_falloffPower{"Falloff Power", 1.0f};
    Envelope m_penumbraFalloffPower{"Penumbra Falloff Power", 1.0f};
    Envelope m_colourR{"Colour R", 1.0f};
    Envelope m_colourG{"Colour G", 1.0f};
    Envelope m_colourB{"Colour B", 1.0f};
};

} // namespace Orvane::Scenegraph
