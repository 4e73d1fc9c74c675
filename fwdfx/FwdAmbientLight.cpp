#include "fwdfx/FwdAmbientLight.h"

#include "fwdfx/FwdLightProperties.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kAmbientLightAttributes = "Attributes";
} // namespace

FwdAmbientLight::FwdAmbientLight()
{
    SetColour(0xAAEEEE);
    SetName("Ambient Light");
    AddPropertyFloat(kAmbientLightAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyFloat(kAmbientLightAttributes, "Brightness", "1", &m_brightness);
    AddPropertyFloat(kAmbientLightAttributes, "Scattering Intensity", "0", &m_scatteringIntensity);
    AddPropertyInt(kAmbientLightAttributes, "Falloff Mode", "0", &m_falloffMode);
    AddPropertyFloat(kAmbientLightAttributes, "Inner Attenuation Distance", "70", &m_innerAttenuation);
    AddPropertyFloat(kAmbientLightAttributes, "Attenuation Distance", "100", &m_attenuation);
    AddPropertyFloat(kAmbientLightAttributes, "Falloff Power", "1", &m_falloffPower);
    AddPropertyInt(kAmbientLightAttributes, "Show Light Cone", "1", &m_showLightCone);
}

FwdAmbientLight::~FwdAmbientLight() = default;

void FwdAmbientLight::UpgradeFromVersion(int32_t version)
{
    FwdBaseNode::UpgradeFromVersion(version);
    UpgradeLightFromVersion(*this, version);
}

void FwdAmbientLight::SyncEngineNode(Scenegraph::BaseNode* target)
{
    Fwd::LightNode& light = LightToSync(target, m_light);
    FwdBaseNode::SyncEngineNode(&light);
    // Shadows, their projection and the lighting model stay as the engine light has them.
    light.m_lightType = 4;
    light.m_falloffMode = m_falloffMode;
    light.m_showLightCone = m_showLightCone != 0;
    BindLightEnvelope(*this, kAmbientLightAttributes, "Brightness", 0, light, "Brightness");
    BindLightEnvelope(*this, kAmbientLightAttributes, "Attenuation Distance", 0, light, "Attenuation Distance");
    BindLightEnvelope(*this, kAmbientLightAttributes, "Inner Attenuation Distance", 0, light, "Inner Attenuation Distance");
    BindLightEnvelope(*this, kAmbientLightAttributes, "Falloff Power", 0, light, "Falloff Power");
    BindLightEnvelope(*this, kAmbientLightAttributes, "Scattering Intensity", 0, light, "Scattering Intensity");
    BindLightEnvelope(*this, kAmbientLightAttributes, "Colour", 0, light, "Colour R");
    BindLightEnvelope(*this, kAmbientLightAttributes, "Colour", 1, light, "Colour G");
    BindLightEnvelope(*this, kAmbientLightAttributes, "Colour", 2, light, "Colour B");
}

bool FwdAmbientLight::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    LightInfoState state;
    GetRootLightingSwitches(*this, state.m_deferred, state.m_raytracing);
    if (AnswerLightPropertyInfo(LightNodeKind::Ambient, state, request))
        return true;
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
