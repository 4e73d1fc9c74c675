#pragma once
// The "Ambient Light" node type: a type-4 light whose colour reaches the lit surfaces
// everywhere, shaped by its attenuation distances. It never casts shadows.

#include "fwd/LightNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdAmbientLight : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "63AE7585-28A4-41DD-8A3E-E82EF949E39A";

    FwdAmbientLight();

    // Documents older than version 1 keep the legacy lighting model.
    void UpgradeFromVersion(int32_t version) override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_light; }
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Ambient Light"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::LightNode& GetLight() { return m_light; }

protected:
    ~FwdAmbientLight() override;

private:
    Fwd::LightNode m_light;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_brightness = 1.0f;
    float m_scatteringIntensity = 0.0f;
    int32_t m_falloffMode = 0;
    float m_innerAttenuation = 70.0f;
    float m_attenuation = 100.0f;
    float m_falloffPower = 1.0f;
    int32_t m_showLightCone = 1;
};

} // namespace Orvane::FwdFX
