#pragma once
// The "Shadow Volume" node type: a type-10 light that subtracts (1 - colour) x brightness
// from the light it reaches within its attenuation distances; black at brightness 2 takes
// away 2 from every channel. "Brightness" was once called "Strength".

#include "fwd/LightNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdShadowVolume : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "580978E0-ABD8-4C5B-8B84-4759321FA22E";

    FwdShadowVolume();

    // Documents older than version 1 keep the legacy lighting model.
    void UpgradeFromVersion(int32_t version) override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_light; }
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Shadow Volume"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::LightNode& GetLight() { return m_light; }

protected:
    ~FwdShadowVolume() override;

private:
    Fwd::LightNode m_light;
    float m_colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_brightness = 2.0f;
    float m_innerAttenuation = 2.0f;
    float m_attenuation = 30.0f;
    float m_falloffPower = 1.0f;
};

} // namespace Orvane::FwdFX
