#pragma once
// The "Area Light" node type: a type-3 light sized by its X and Y scale, physically
// based, optionally drawn as a visible emissive surface. It casts shadows only when ray
// traced ("Raytraced" also selects the ray-traced shadow map type).

#include "fwd/LightNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdAreaLight : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "162AAC96-7500-4FD9-83D5-34991661767B";

    FwdAreaLight();

    // Documents older than version 1 keep the legacy lighting model.
    void UpgradeFromVersion(int32_t version) override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_light; }
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Area Light"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::LightNode& GetLight() { return m_light; }

protected:
    ~FwdAreaLight() override;

private:
    Fwd::LightNode m_light;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_brightness = 1.0f;
    float m_scatteringIntensity = 0.0f;
    int32_t m_doubleSided = 0;
    int32_t m_visibleSurface = 1;
    int32_t m_visibleSurfaceCastsShadows = 0;
    int32_t m_raytraced = 0;
    int32_t m_falloffMode = 0;
    float m_innerAttenuation = 2.0f;
    float m_attenuation = 30.0f;
    float m_falloffPower = 1.0f;
    int32_t m_applySpecular = 1;
    int32_t m_applyDiffuse = 1;
    int32_t m_raytracedShadowSamples = 1;
    int32_t m_invertShadows = 0;
    float m_zBias = 0.0f;
    int32_t m_postFilter = 1;
    int32_t m_translucency = 0;
    int32_t m_showLightCone = 1;
};

} // namespace Orvane::FwdFX
