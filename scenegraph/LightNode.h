#pragma once
// The engine side of every light: a transform node carrying the light's animatable
// parameters as envelopes, its plain settings as fields, four connection inputs and the two
// matrices of its shadow view. Once per frame and view GetLightData turns all of it into
// one LightRecord, the plain record the deferred renderer reads for every light of a view.
//
// The node is never drawn and never registers itself; the renderer's light node derives
// from it and does both. The light looks along its local +z axis; clip depth runs from 0 at
// the near plane to 1 at the far plane.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/LightRecord.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class RenderContext;

class LightNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::LightNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    // Light type codes (m_lightType, copied into the record's m_type).
    static constexpr int32_t kLightDirectional = 0;
    static constexpr int32_t kLightOmni = 1;
    static constexpr int32_t kLightSpot = 2;
    static constexpr int32_t kLightArea = 3;
    static constexpr int32_t kLightAmbient = 4;
    static constexpr int32_t kLightMeshPoints = 7;
    static constexpr int32_t kLightMultiSource = 8;
    static constexpr int32_t kLightShadowVolume = 10;

    // Shadow map types the record's size rules depend on.
    static constexpr int32_t kShadowMapSharp = 3;
    static constexpr int32_t kShadowMapGrid = 5;

    LightNode();
    ~LightNode() override;

    uint64_t GetTypeId() const override;
    bool IsLight() override;
    // "Affected Nodes", "Excluded Nodes", then (except for shadow volumes) "Texture
    // Projection Node" and "Multi-Source Controller", then the transform node's inputs.
    uint32_t GetInputs(InputList& out) override;
    // The transform node's envelopes, then Brightness, Colour R, G, B, Colour, Light Z Bias,
    // Inner Attenuation Distance, Attenuation Distance, Light Cone Angle, Light Cone Inner
    // Angle, Shadow Softness, Scattering Intensity, Projection Map Amount, Falloff Power and
    // Penumbra Falloff Power.
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    // Copies the transform part and the light type into `destination`, which then shares
    // the keyframes and defaults of the distances, cone angles, falloff power, brightness
    // and colour channels; its other envelopes and all its flags stay as they are.
    virtual void CopyFrom(LightNode* destination);

    // Fills a record that was initialised first, from the envelopes' current values.
    virtual void GetLightData(RenderContext& context, LightRecord& record);

    // Recomputes m_shadowView and m_shadowProjection from the current envelope values.
    void UpdateShadowMatrices();
    // The matrix with its three axis rows scaled to unit length (each length at least
    // 0.0001, returned in `scale`); the translation row stays.
    static Core::Matrix4 GetNormalisedMatrix(const Core::Matrix4& matrix, Core::Vector3& scale);
    // The projection-texture matrix: the placing matrix (the first "Texture Projection
    // Node" connection's world matrix, else the light's), for spot lights taken through the
    // shadow projection into texture space.
    Core::Matrix4 GetProjectorMatrix();

    // Far plane of the shadow view for an attenuation distance.
    static float ShadowFar(float attenuationDistance);

    // --- inputs ------------------------------------------------------------------------
    // Whether the light is switched on.
    uint8_t m_lightSwitch = 1;
    // The objects the light reaches: with connections only those; the excluded ones never.
    NodeInput m_affectedNodesInput{"Affected Nodes", 1000};
    NodeInput m_excludedNodesInput{"Excluded Nodes", 1000};
    // A transform node whose world matrix places the projected texture.
    NodeInput m_textureProjectionNode{"Texture Projection Node", 1};
    // The object that places a multi-source light (accepted types set by the renderer).
    NodeInput m_multiSourceController{"Multi-Source Controller", 1};
    // The shadow technique; forward shading gives spot-shadow slices to kind 1.
    int32_t m_shadowKind = 0;

    // --- shadow view -------------------------------------------------------------------
    Core::Matrix4 m_shadowView;       // world to light, of the last update
    Core::Matrix4 m_shadowProjection; // zero until the first update

    // --- settings ----------------------------------------------------------------------
    bool m_castsShadows = false;
    // Orthographic shadow projection for every type; the framework clears it except for
    // directional lights.
    bool m_orthographicShadow = true;
    bool m_showLightCone = true;
    bool m_disableConeAttenuation = false;
    bool m_invertShadows = false;
    bool m_postFilter = false;
    bool m_singleSided = false;
    bool m_visibleSurface = false;
    bool m_visibleSurfaceCastsShadows = false;
    bool m_applySpecular = true;
    bool m_applyDiffuse = true;
    bool m_translucency = false;
    bool m_lightFlag = false;
    float m_orthoHalfWidth = 100.0f;
    float m_orthoHalfHeight = 100.0f;
    Envelope m_brightness{"Brightness", 1.0f};
    int32_t m_lightType = kLightSpot;
    uint32_t m_shadowMapSize = 2048;
    int32_t m_numShadowSplits = 3;
    int32_t m_shadowMapType = 0;
    int32_t m_lightingModel = 0;        // 0 legacy, 1 physically based
    int32_t m_falloffMode = 0;          // 0 inner/outer radius, 1 inverse square
    int32_t m_penumbraSoftnessMode = 0; // 0 constant, 1 varying
    int32_t m_reservedMode = 0;
    int32_t m_samplingGridSize = 2;
    int32_t m_shadowGridSize = 32;
    int32_t m_raytracedShadowSamples = 2;

    // --- envelopes ---------------------------------------------------------------------
    Envelope m_lightConeAngle{"Light Cone Angle", 90.0f};            // degrees, full outer cone
    Envelope m_lightConeInnerAngle{"Light Cone Inner Angle", 20.0f}; // degrees, full inner cone
    Envelope m_lightZBias{"Light Z Bias", 0.01f};
    Envelope m_innerAttenuationDistance{"Inner Attenuation Distance", 70.0f};
    Envelope m_attenuationDistance{"Attenuation Distance", 100.0f};
    Envelope m_shadowSoftness{"Shadow Softness", 0.0f};
    Envelope m_scatteringIntensity{"Scattering Intensity", 0.0f};
    Envelope m_projectionMapAmount{"Projection Map Amount", 1.0f};
    Envelope m_falloffPower{"Falloff Power", 1.0f};
    Envelope m_penumbraFalloffPower{"Penumbra Falloff Power", 1.0f};
    Envelope m_colourR{"Colour R", 1.0f};
    Envelope m_colourG{"Colour G", 1.0f};
    Envelope m_colourB{"Colour B", 1.0f};
    ColourEnvelope m_colour; // "Colour": the view of the three channel envelopes

    // GPU data of the mesh-light families; cleared by every GetLightData.
    uint64_t m_meshLightData[2] = {0, 0};

protected:
    // Whether colours are converted to linear space before lighting; the renderer's light
    // answers its render manager's setting.
    virtual bool IsLinearSpaceLighting(RenderContext& context);
};

} // namespace Orvane::Scenegraph
