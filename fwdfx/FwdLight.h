#pragma once
// The "Light" node type: an omni or spot light with optional shadows, a projected image and
// an IES profile. It owns a renderer light, copies its switch and integer properties into
// the light's fields and binds its animatable properties to the light's envelopes, at
// initialisation and after every property change. Its defaults are the framework's (cone
// 80, attenuation 2 to 30, no Z bias, one ray-traced shadow sample, physically based
// lighting), not the engine light's.

#include "fwd/LightNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdLight : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6";
    static constexpr const char* kWarning =
        "Deferred Rendering must be turned on in the root node for shadows, IES profiles and projection images to "
        "work.";

    FwdLight();

    // Warns when the layer's root does not render deferred; switches the shadow map type to
    // ray traced when the root renders deferred and ray traces.
    void CheckRequirements() override;
    // Documents older than version 1 keep the legacy lighting model. The loader upgrades a
    // node before it reads the stored values, so the legacy model is set again once the
    // node is complete (Initialise), whatever the document stored.
    void UpgradeFromVersion(int32_t version) override;
    bool Initialise() override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_light; }
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Light"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::LightNode& GetLight() { return m_light; }

protected:
    ~FwdLight() override;

private:
    Fwd::LightNode m_light;
    int32_t m_lightType = 2;
    int32_t m_lightingModel = 1;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_coneAngle = 80.0f;
    float m_innerConeAngle = 20.0f;
    float m_brightness = 1.0f;
    float m_scatteringIntensity = 0.0f;
    int32_t m_falloffMode = 0;
    float m_innerAttenuation = 2.0f;
    float m_attenuation = 30.0f;
    float m_falloffPower = 1.0f;
    float m_penumbraFalloffPower = 1.0f;
    int32_t m_disableConeAttenuation = 0;
    int32_t m_applySpecular = 1;
    int32_t m_applyDiffuse = 1;
    int32_t m_castsShadows = 0;
    int32_t m_shadowMapType = 0;
    int32_t m_shadowMapSize = 2048;
    int32_t m_penumbraSoftnessMode = 0;
    float m_shadowSoftness = 0.0f;
    int32_t m_invertShadows = 0;
    float m_zBias = 0.0f;
    int32_t m_postFilter = 1;
    int32_t m_translucency = 0;
    int32_t m_raytracedShadowSamples = 1;
    FXBase::Resource* m_projectionImage = nullptr;
    float m_projectionMapAmount = 1.0f;
    FXBase::Resource* m_iesProfile = nullptr;
    int32_t m_showLightCone = 1;
    bool m_legacyLightingModel = false;
};

// Texture of an image resource, or null for none or another kind of resource.
Core::BaseTexture* LightResourceTexture(FXBase::Resource* resource);
// Lookup texture of an IES profile resource, or null.
Core::BaseTexture* LightIESTexture(FXBase::Resource* resource);

} // namespace Orvane::FwdFX
