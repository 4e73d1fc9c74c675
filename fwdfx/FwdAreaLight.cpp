#include "fwdfx/FwdAreaLight.h"

#include "fwdfx/FwdLightProperties.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kAreaLightAttributes = "Attributes";
constexpr const char* kAreaLightShadows = "Shadows";
} // namespace

FwdAreaLight::FwdAreaLight()
{
    SetColour(0xAAEEEE);
    SetName("Area Light");
    AddPropertyFloat(kAreaLightAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyFloat(kAreaLightAttributes, "Brightness", "1", &m_brightness);
    AddPropertyFloat(kAreaLightAttributes, "Scattering Intensity", "0", &m_scatteringIntensity);
    AddPropertyInt(kAreaLightAttributes, "Double Sided", "0", &m_doubleSided);
    AddPropertyInt(kAreaLightAttributes, "Visible Surface", "1", &m_visibleSurface);
    AddPropertyInt(kAreaLightAttributes, "Visible Surface Casts Shadows", "0", &m_visibleSurfaceCastsShadows);
    AddPropertyInt(kAreaLightAttributes, "Raytraced", "0", &m_raytraced);
    AddPropertyInt(kAreaLightAttributes, "Falloff Mode", "0", &m_falloffMode);
    AddPropertyFloat(kAreaLightAttributes, "Inner Attenuation Distance", "2", &m_innerAttenuation);
    AddPropertyFloat(kAreaLightAttributes, "Attenuation Distance", "30", &m_attenuation);
    AddPropertyFloat(kAreaLightAttributes, "Falloff Power", "1", &m_falloffPower);
    AddPropertyInt(kAreaLightAttributes, "Apply Specular", "1", &m_applySpecular);
    AddPropertyInt(kAreaLightAttributes, "Apply Diffuse", "1", &m_applyDiffuse);
    AddPropertyInt(kAreaLightShadows, "Raytraced Shadow Samples", "1", &m_raytracedShadowSamples);
    AddPropertyInt(kAreaLightShadows, "Invert Shadows", "0", &m_invertShadows);
    AddPropertyFloat(kAreaLightShadows, "Z Bias", "0", &m_zBias);
    AddPropertyInt(kAreaLightShadows, "Post Filter", "1", &m_postFilter);
    AddPropertyInt(kAreaLightShadows, "Translucency", "0", &m_translucency);
    AddPropertyInt(kAreaLightAttributes, "Show Light Cone", "1", &m_showLightCone);
    AddGroupAlias(kAreaLightShadows, kAreaLightAttributes);
}

FwdAreaLight::~FwdAreaLight() = default;

void FwdAreaLight::UpgradeFromVersion(int32_t version)
{
    FwdBaseNode::UpgradeFromVersion(version);
    UpgradeLightFromVersion(*this, version);
}

void FwdAreaLight::SyncEngineNode(Scenegraph::BaseNode* target)
{
    Fwd::LightNode& light = LightToSync(target, m_light);
    FwdBaseNode::SyncEngineNode(&light);
    light.m_lightType = 3;
    light.m_orthographicShadow = false;
    light.m_lightingModel = 1;
    light.m_singleSided = m_doubleSided == 0;
    light.m_visibleSurface = m_visibleSurface != 0;
    light.m_visibleSurfaceCastsShadows = m_visibleSurfaceCastsShadows != 0;
    // An area light's shadows are ray traced or absent.
    light.m_castsShadows = m_raytraced != 0;
    light.m_shadowMapType = m_raytraced != 0 ? 6 : 0;
    light.m_falloffMode = m_falloffMode;
    light.m_applySpecular = m_applySpecular != 0;
    light.m_applyDiffuse = m_applyDiffuse != 0;
    light.m_raytracedShadowSamples = m_raytracedShadowSamples;
    light.m_invertShadows = m_invertShadows != 0;
    light.m_postFilter = m_postFilter != 0;
    light.m_translucency = m_translucency != 0;
    light.m_showLightCone = m_showLightCone != 0;
    BindLightEnvelope(*this, kAreaLightAttributes, "Brightness", 0, light, "Brightness");
    BindLightEnvelope(*this, kAreaLightAttributes, "Attenuation Distance", 0, light, "Attenuation Distance");
    BindLightEnvelope(*this, kAreaLightAttributes, "Inner Attenuation Distance", 0, light, "Inner Attenuation Distance");
    BindLightEnvelope(*this, kAreaLightAttributes, "Falloff Power", 0, light, "Falloff Power");
    BindLightEnvelope(*this, kAreaLightShadows, "Z Bias", 0, light, "Light Z Bias");
    BindLightEnvelope(*this, kAreaLightAttributes, "Scattering Intensity", 0, light, "Scattering Intensity");
    BindLightEnvelope(*this, kAreaLightAttributes, "Colour", 0, light, "Colour R");
    BindLightEnvelope(*this, kAreaLightAttributes, "Colour", 1, light, "Colour G");
    BindLightEnvelope(*this, kAreaLightAttributes, "Colour", 2, light, "Colour B");
}

bool FwdAreaLight::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    LightInfoState state;
    GetRootLightingSwitches(*this, state.m_deferred, state.m_raytracing);
    state.m_raytraced = m_raytraced;
    if (AnswerLightPropertyInfo(LightNodeKind::Area, state, request))
        return true;
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
