#include "fwdfx/FwdLight.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Image.h"
#include "fwdfx/FwdIESProfileResource.h"
#include "fwdfx/FwdLightProperties.h"

#include <algorithm>

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLightAttributes = "Attributes";
constexpr const char* kLightShadows = "Shadows";
} // namespace

Core::BaseTexture* LightResourceTexture(FXBase::Resource* resource)
{
    return FXBase::GetResourceData(dynamic_cast<FXBase::Image*>(resource));
}

Core::BaseTexture* LightIESTexture(FXBase::Resource* resource)
{
    const auto* profile = dynamic_cast<FwdIESProfileResource*>(resource);
    return profile ? profile->GetLookupTexture() : nullptr;
}

FwdLight::FwdLight()
{
    SetColour(0xAAEEEE);
    SetName("Light");
    AddPropertyInt(kLightAttributes, "Light Type", "2", &m_lightType);
    AddPropertyInt(kLightAttributes, "Lighting Model", "1", &m_lightingModel);
    AddPropertyFloat(kLightAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyFloat(kLightAttributes, "Light Cone Angle", "80", &m_coneAngle);
    AddPropertyFloat(kLightAttributes, "Light Inner Cone Angle", "20", &m_innerConeAngle);
    AddPropertyFloat(kLightAttributes, "Brightness", "1", &m_brightness);
    AddPropertyFloat(kLightAttributes, "Scattering Intensity", "0", &m_scatteringIntensity);
    AddPropertyInt(kLightAttributes, "Falloff Mode", "0", &m_falloffMode);
    AddPropertyFloat(kLightAttributes, "Inner Attenuation Distance", "2", &m_innerAttenuation);
    AddPropertyFloat(kLightAttributes, "Attenuation Distance", "30", &m_attenuation);
    AddPropertyFloat(kLightAttributes, "Falloff Power", "1", &m_falloffPower);
    AddPropertyFloat(kLightAttributes, "Penumbra Falloff Power", "1", &m_penumbraFalloffPower);
    AddPropertyInt(kLightAttributes, "Disable Cone Attenuation", "0", &m_disableConeAttenuation);
    AddPropertyInt(kLightAttributes, "Apply Specular", "1", &m_applySpecular);
    AddPropertyInt(kLightAttributes, "Apply Diffuse", "1", &m_applyDiffuse);
    AddPropertyInt(kLightShadows, "Casts Shadows", "0", &m_castsShadows);
    AddPropertyInt(kLightShadows, "Shadow Map Type", "0", &m_shadowMapType);
    AddPropertyInt(kLightShadows, "Shadow Map Size", "2048", &m_shadowMapSize);
    AddPropertyInt(kLightShadows, "Penumbra Softness Mode", "0", &m_penumbraSoftnessMode);
    AddPropertyFloat(kLightShadows, "Shadow Softness", "0", &m_shadowSoftness);
    AddPropertyInt(kLightShadows, "Invert Shadows", "0", &m_invertShadows);
    AddPropertyFloat(kLightShadows, "Z Bias", "0", &m_zBias);
    AddPropertyInt(kLightShadows, "Post Filter", "1", &m_postFilter);
    AddPropertyInt(kLightShadows, "Translucency", "0", &m_translucency);
    AddPropertyInt(kLightShadows, "Raytraced Shadow Samples", "1", &m_raytracedShadowSamples);
    AddPropertyResource(kLightAttributes, "Projection Image", "0", &m_projectionImage);
    AddPropertyFloat(kLightAttributes, "Projection Map Amount", "1", &m_projectionMapAmount);
    AddPropertyResource(kLightAttributes, "IES Profile", "0", &m_iesProfile);
    AddPropertyInt(kLightAttributes, "Show Light Cone", "1", &m_showLightCone);
    // Documents that kept the shadow settings under "Attributes" load into "Shadows".
    AddGroupAlias(kLightShadows, kLightAttributes);
}

FwdLight::~FwdLight() = default;

void FwdLight::CheckRequirements()
{
    FwdBaseNode::CheckRequirements();
    const FXBase::Layer* layer = GetLayer();
    FXBase::Node* root = layer ? layer->GetRootNode() : nullptr;
    bool deferred = false;
    bool raytracing = false;
    GetRootLightingSwitches(*this, deferred, raytracing);
    if (!root || !root->GetEngineScene() || !deferred) {
        if (FXBase::Document* document = FXBase::Document::GetCurrent())
            document->ReportNodeMessage("Light", kWarning);
    }
    if (deferred && raytracing) {
        if (FXBase::Property* type = FindProperty(kLightShadows, "Shadow Map Type")) {
            type->SetValueString("6");
            OnPropertyChanged(type);
        }
    }
}

void FwdLight::UpgradeFromVersion(int32_t version)
{
    FwdBaseNode::UpgradeFromVersion(version);
    UpgradeLightFromVersion(*this, version);
    m_legacyLightingModel = version < 1;
}

bool FwdLight::Initialise()
{
    if (m_legacyLightingModel) {
        m_legacyLightingModel = false;
        UpgradeLightFromVersion(*this, 0);
    }
    return FwdBaseNode::Initialise();
}

void FwdLight::SyncEngineNode(Scenegraph::BaseNode* target)
{
    Fwd::LightNode& light = LightToSync(target, m_light);
    FwdBaseNode::SyncEngineNode(&light);
    light.m_castsShadows = m_castsShadows != 0;
    light.m_orthographicShadow = false;
    light.SetProjectionTextureResource(LightResourceTexture(m_projectionImage));
    light.m_lightType = m_lightType;
    light.m_postFilter = m_postFilter != 0;
    light.m_showLightCone = m_showLightCone != 0;
    light.m_shadowMapType = m_shadowMapType;
    light.m_shadowMapSize = static_cast<uint32_t>(std::clamp(m_shadowMapSize, 128, 8192));
    light.m_lightingModel = m_lightingModel;
    light.m_falloffMode = m_falloffMode;
    light.m_penumbraSoftnessMode = m_penumbraSoftnessMode;
    light.m_invertShadows = m_invertShadows != 0;
    light.m_disableConeAttenuation = m_disableConeAttenuation != 0;
    light.m_applySpecular = m_applySpecular != 0;
    light.m_applyDiffuse = m_applyDiffuse != 0;
    light.m_translucency = m_translucency != 0;
    light.m_raytracedShadowSamples = m_raytracedShadowSamples;
    light.m_iesTexture = LightIESTexture(m_iesProfile);

    BindLightEnvelope(*this, kLightAttributes, "Light Cone Angle", 0, light, "Light Cone Angle");
    BindLightEnvelope(*this, kLightAttributes, "Light Inner Cone Angle", 0, light, "Light Cone Inner Angle");
    BindLightEnvelope(*this, kLightAttributes, "Brightness", 0, light, "Brightness");
    BindLightEnvelope(*this, kLightAttributes, "Attenuation Distance", 0, light, "Attenuation Distance");
    BindLightEnvelope(*this, kLightAttributes, "Inner Attenuation Distance", 0, light, "Inner Attenuation Distance");
    BindLightEnvelope(*this, kLightAttributes, "Falloff Power", 0, light, "Falloff Power");
    BindLightEnvelope(*this, kLightAttributes, "Penumbra Falloff Power", 0, light, "Penumbra Falloff Power");
    BindLightEnvelope(*this, kLightShadows, "Z Bias", 0, light, "Light Z Bias");
    BindLightEnvelope(*this, kLightShadows, "Shadow Softness", 0, light, "Shadow Softness");
    BindLightEnvelope(*this, kLightAttributes, "Scattering Intensity", 0, light, "Scattering Intensity");
    BindLightEnvelope(*this, kLightAttributes, "Projection Map Amount", 0, light, "Projection Map Amount");
    BindLightEnvelope(*this, kLightAttributes, "Colour", 0, light, "Colour R");
    BindLightEnvelope(*this, kLightAttributes, "Colour", 1, light, "Colour G");
    BindLightEnvelope(*this, kLightAttributes, "Colour", 2, light, "Colour B");
}

bool FwdLight::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    LightInfoState state;
    GetRootLightingSwitches(*this, state.m_deferred, state.m_raytracing);
    state.m_castsShadows = m_castsShadows;
    state.m_lightType = m_lightType;
    state.m_shadowMapType = m_shadowMapType;
    if (AnswerLightPropertyInfo(LightNodeKind::Light, state, request))
        return true;
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
