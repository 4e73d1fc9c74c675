#pragma once
// The "Directional Light" node type: a type-0 light without attenuation whose shadow
// volume is the engine light's fixed orthographic box; it casts shadows only when ray
// traced ("Raytraced", once called "Casts Shadows").

#include "fwd/LightNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdDirectionalLight : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "EF1B8544-7F83-4076-AF2E-30A21CDF6608";

    FwdDirectionalLight();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_light; }
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Directional Light"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::LightNode& GetLight() { return m_light; }

protected:
    ~FwdDirectionalLight() override;

private:
    Fwd::LightNode m_light;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_brightness = 1.0f;
    int32_t m_applySpecular = 1;
    int32_t m_applyDiffuse = 1;
    int32_t m_raytraced = 0;
    int32_t m_raytracedShadowSamples = 1;
    float m_shadowSoftness = 0.0f;
    float m_zBias = 0.0f;
    int32_t m_postFilter = 0;
    int32_t m_translucency = 0;
    int32_t m_showLightCone = 1;
};

} // namespace Orvane::FwdFX
