#include "fwdfx/FwdShadowVolume.h"

#include "fwdfx/FwdLightProperties.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kShadowVolumeAttributes = "Attributes";
} // namespace

FwdShadowVolume::FwdShadowVolume()
{
    SetColour(0xAAEEEE);
    SetName("Shadow Volume");
    AddPropertyFloat(kShadowVolumeAttributes, "Colour", "0,0,0,1", m_colour);
    AddPropertyFloat(kShadowVolumeAttributes, "Brightness", "2", &m_brightness);
    AddPropertyFloat(kShadowVolumeAttributes, "Inner Attenuation Distance", "2", &m_innerAttenuation);
    AddPropertyFloat(kShadowVolumeAttributes, "Attenuation Distance", "30", &m_attenuation);
    AddPropertyFloat(kShadowVolumeAttributes, "Falloff Power", "1", &m_falloffPower);
    AddPropertyAlias(kShadowVolumeAttributes, "Brightness", "Strength");
}

FwdShadowVolume::~FwdShadowVolume() = default;

void FwdShadowVolume::UpgradeFromVersion(int32_t version)
{
    FwdBaseNode::UpgradeFromVersion(version);
    UpgradeLightFromVersion(*this, version);
}

void FwdShadowVolume::SyncEngineNode(Scenegraph::BaseNode* target)
{
    Fwd::LightNode& light = LightToSync(target, m_light);
    FwdBaseNode::SyncEngineNode(&light);
    light.m_lightType = 10;
    light.m_castsShadows = false;
    light.m_orthographicShadow = false;
    light.m_lightingModel = 0;
    // Settings the node does not offer get the engine light's defaults.
    light.m_lightFlag = false;
    light.m_showLightCone = true;
    light.m_falloffMode = 0;
    light.m_penumbraSoftnessMode = 0;
    BindLightEnvelope(*this, kShadowVolumeAttributes, "Brightness", 0, light, "Brightness");
    BindLightEnvelope(*this, kShadowVolumeAttributes, "Attenuation Distance", 0, light, "Attenuation Distance");
    BindLightEnvelope(*this, kShadowVolumeAttributes, "Inner Attenuation Distance", 0, light, "Inner Attenuation Distance");
    BindLightEnvelope(*this, kShadowVolumeAttributes, "Falloff Power", 0, light, "Falloff Power");
    BindLightEnvelope(*this, kShadowVolumeAttributes, "Colour", 0, light, "Colour R");
    BindLightEnvelope(*this, kShadowVolumeAttributes, "Colour", 1, light, "Colour G");
    BindLightEnvelope(*this, kShadowVolumeAttributes, "Colour", 2, light, "Colour B");
}

bool FwdShadowVolume::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    LightInfoState state;
    GetRootLightingSwitches(*this, state.m_deferred, state.m_raytracing);
    if (AnswerLightPropertyInfo(LightNodeKind::ShadowVolume, state, request))
        return true;
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
