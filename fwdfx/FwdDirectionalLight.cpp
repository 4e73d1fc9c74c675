#include "fwdfx/FwdDirectionalLight.h"

#include "fwdfx/FwdLightProperties.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kDirectionalLightAttributes = "Attributes";
constexpr const char* kDirectionalLightShadows = "Shadows";
} // namespace

FwdDirectionalLight::FwdDirectionalLight()
{
    SetColour(0xAAEEEE);
    SetName("Directional Light");
    AddPropertyFloat(kDirectionalLightAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyFloat(kDirectionalLightAttributes, "Brightness", "1", &m_brightness);
    AddPropertyInt(kDirectionalLightAttributes, "Apply Specular", "1", &m_applySpecular);
    AddPropertyInt(kDirectionalLightAttributes, "Apply Diffuse", "1", &m_applyDiffuse);
    AddPropertyInt(kDirectionalLightShadows, "Raytraced", "0", &m_raytraced);
    AddPropertyInt(kDirectionalLightShadows, "Raytraced Shadow Samples", "1", &m_raytracedShadowSamples);
    AddPropertyFloat(kDirectionalLightShadows, "Shadow Softness", "0", &m_shadowSoftness);
    AddPropertyFloat(kDirectionalLightShadows, "Z Bias", "0", &m_zBias);
    AddPropertyInt(kDirectionalLightShadows, "Post Filter", "0", &m_postFilter);
    AddPropertyInt(kDirectionalLightShadows, "Translucency", "0", &m_translucency);
    AddPropertyInt(kDirectionalLightAttributes, "Show Light Cone", "1", &m_showLightCone);
    AddPropertyAlias(kDirectionalLightShadows, "Raytraced", "Casts Shadows");
    AddGroupAlias(kDirectionalLightShadows, kDirectionalLightAttributes);
}

FwdDirectionalLight::~FwdDirectionalLight() = default;

void FwdDirectionalLight::SyncEngineNode(Scenegraph::BaseNode* target)
{
    Fwd::LightNode& light = LightToSync(target, m_light);
    FwdBaseNode::SyncEngineNode(&light);
    light.m_lightType = 0;
    // The shadow volume is the engine light's fixed orthographic box.
    light.m_orthographicShadow = true;
    light.m_lightingModel = 1;
    light.m_applySpecular = m_applySpecular != 0;
    light.m_applyDiffuse = m_applyDiffuse != 0;
    light.m_castsShadows = m_raytraced != 0;
    light.m_raytracedShadowSamples = m_raytracedShadowSamples;
    light.m_postFilter = m_postFilter != 0;
    light.m_translucency = m_translucency != 0;
    light.m_showLightCone = m_showLightCone != 0;
    BindLightEnvelope(*this, kDirectionalLightAttributes, "Brightness", 0, light, "Brightness");
    BindLightEnvelope(*this, kDirectionalLightShadows, "Z Bias", 0, light, "Light Z Bias");
    BindLightEnvelope(*this, kDirectionalLightShadows, "Shadow Softness", 0, light, "Shadow Softness");
    BindLightEnvelope(*this, kDirectionalLightAttributes, "Colour", 0, light, "Colour R");
    BindLightEnvelope(*this, kDirectionalLightAttributes, "Colour", 1, light, "Colour G");
    BindLightEnvelope(*this, kDirectionalLightAttributes, "Colour", 2, light, "Colour B");
}

bool FwdDirectionalLight::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    LightInfoState state;
    GetRootLightingSwitches(*this, state.m_deferred, state.m_raytracing);
    state.m_raytraced = m_raytraced;
    if (AnswerLightPropertyInfo(LightNodeKind::Directional, state, request))
        return true;
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
