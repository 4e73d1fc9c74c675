#include "resource/ObjectMaterialProperties.h"

#include <algorithm>

namespace Orvane::OrvaneResource {

ObjectMaterialProperties::ColourGroup::ColourGroup(const char* colour, const char* r, const char* g, const char* b,
                                                   const char* a)
    : m_channels{{r, 1.0f}, {g, 1.0f}, {b, 1.0f}, {a, 1.0f}}
{
    m_colour.m_name = colour;
    m_colour.SetChannelEnvelopes(&m_channels[0], &m_channels[1], &m_channels[2], &m_channels[3]);
}

ObjectMaterialProperties::ObjectMaterialProperties() = default;

uint32_t ObjectMaterialProperties::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    for (ColourGroup* group : {&m_diffuseColour, &m_specularColour, &m_rimColour, &m_absorptionColour,
                               &m_shadowCatcherColour, &m_diffuseCoat}) {
        for (Scenegraph::Envelope& channel : group->m_channels)
            out.Add(&channel);
        out.Add(&group->m_colour);
    }
    for (Scenegraph::Envelope& scalar : m_scalars)
        out.Add(&scalar);
    return out.GetCount();
}

void ObjectMaterialProperties::ToMaterialSettings(MaterialSettings& out, Scenegraph::RenderContext*,
                                                  bool allSlots) const
{
    const auto channel = [](const ColourGroup& group, int i) { return group.m_channels[i].m_value; };
    const float brightness = Value(kBrightness);
    const ColourGroup& diffuse = m_alphaMode == 3 ? m_diffuseCoat : m_diffuseColour;
    for (int i = 0; i < 3; ++i)
        out.m_colour[i] = brightness * channel(diffuse, i);
    out.m_colour[3] = Value(kAlpha) * channel(diffuse, 3);
    for (int i = 0; i < 3; ++i)
        out.m_specularColour[i] = Value(kSpecularIntensity) * channel(m_specularColour, i);
    out.m_specularColour[3] = channel(m_specularColour, 3);
    for (int i = 0; i < 4; ++i) {
        out.m_rimColour[i] = channel(m_rimColour, i);
        out.m_shadowCatcherColour[i] = channel(m_shadowCatcherColour, i);
        out.m_absorptionColour[i] = channel(m_absorptionColour, i);
    }

    out.m_metallicness = std::clamp(Value(kMetallicness), 0.0f, 1.0f);
    out.m_roughness = Value(kRoughness) > 0.0002f ? Value(kRoughness) : 0.0002f;
    out.m_specularity = std::max(Value(kSpecularity), 0.0f) * 0.1f;
    out.m_specularAnisotropy = std::max(Value(kSpecularAnisotropy), 0.0f);
    out.m_emissiveness = Value(kEmissiveness);
    out.m_density = Value(kDensity);
    out.m_glowAmount = Value(kGlowAmount);
    out.m_alphaSortBias = Value(kAlphaSortBias);
    out.m_normalMapStrength = Value(kNormalMapStrength);
    out.m_displacement = Value(kDisplacement);
    out.m_displacementOffset = Value(kDisplacementOffset);
    out.m_normalSmoothness = Value(kNormalSmoothness);
    out.m_bakedDiffuseIntensity = Value(kBakedDiffuseIntensity);
    out.m_rimFalloff = Value(kRimLightingFalloff);
    out.m_rimIntensity = Value(kRimLightingIntensity);
    out.m_smoothingAngle = Value(kSmoothingAngle);
    out.m_fresnelDiffuseAmount = Value(kFresnelDiffuseAmount);
    out.m_parallaxAmount = Value(kParallaxAmount);
    out.m_uvScale[0] = Value(kUVScaleX);
    out.m_uvScale[1] = Value(kUVScaleY);
    out.m_uvOffset[0] = Value(kUVOffsetX);
    out.m_uvOffset[1] = Value(kUVOffsetY);
    out.m_diffuseUvScale[0] = Value(kDiffuseUVScaleX);
    out.m_diffuseUvScale[1] = Value(kDiffuseUVScaleY);
    out.m_diffuseUvOffset[0] = Value(kDiffuseUVOffsetX);
    out.m_diffuseUvOffset[1] = Value(kDiffuseUVOffsetY);
    out.m_textureMipBias = Value(kTextureMipBias);

    out.m_alphaMode = m_alphaMode;
    out.m_blendMode = m_blendMode;
    out.m_lit = m_lit;
    out.m_castsShadows = m_castsShadows;

    // Record slot of each of the group's textures.
    static constexpr MaterialDescription::TextureSlot kRecordSlot[kTextureCount] = {
        MaterialDescription::kColourTexture,   MaterialDescription::kNormalMap,
        MaterialDescription::kDiffuseMap,      MaterialDescription::kSpecularMap,
        MaterialDescription::kDisplacementMap, MaterialDescription::kRoughnessMap,
        MaterialDescription::kMetallicnessMap, MaterialDescription::kAlphaMap,
        MaterialDescription::kEmissivenessMap, MaterialDescription::kAmbientOcclusionMap,
    };
    for (uint32_t i = 0; i < kTextureCount; ++i)
        if (allSlots || m_textures[i])
            out.m_textures[kRecordSlot[i]] = {m_textures[i], nullptr};
    out.m_textures[MaterialDescription::kUVRemapTexture] = {};
}

void ObjectMaterialProperties::FromMaterialSettings(const MaterialSettings& settings)
{
    const auto setColour = [](ColourGroup& group, const float* rgba) {
        for (int i = 0; i < 4; ++i)
            group.m_channels[i].SetDefaultValue(rgba[i]);
    };
    setColour(m_diffuseColour, settings.m_colour);
    setColour(m_diffuseCoat, settings.m_colour);
    setColour(m_specularColour, settings.m_specularColour);
    setColour(m_absorptionColour, settings.m_absorptionColour);
    setColour(m_rimColour, settings.m_rimColour);

    const auto set = [this](Scalar scalar, float value) { m_scalars[scalar].SetDefaultValue(value); };
    set(kBrightness, 1.0f);
    set(kSpecularIntensity, 1.0f);
    set(kAlpha, 1.0f);
    set(kMetallicness, settings.m_metallicness);
    set(kRoughness, settings.m_roughness);
    set(kSpecularity, settings.m_specularity);
    set(kSpecularAnisotropy, settings.m_specularAnisotropy);
    set(kEmissiveness, settings.m_emissiveness);
    set(kDensity, settings.m_density);
    set(kGlowAmount, settings.m_glowAmount);
    set(kAlphaSortBias, settings.m_alphaSortBias);
    set(kNormalMapStrength, settings.m_normalMapStrength);
    set(kDisplacement, settings.m_displacement);
    set(kDisplacementOffset, settings.m_displacementOffset);
    set(kNormalSmoothness, settings.m_normalSmoothness);
    set(kBakedDiffuseIntensity, settings.m_bakedDiffuseIntensity);
    set(kRimLightingIntensity, settings.m_rimIntensity);
    set(kRimLightingFalloff, settings.m_rimFalloff);
    set(kSmoothingAngle, settings.m_smoothingAngle);
    set(kParallaxAmount, settings.m_parallaxAmount);
    set(kFresnelDiffuseAmount, settings.m_fresnelDiffuseAmount);
    set(kUVScaleX, settings.m_uvScale[0]);
    set(kUVScaleY, settings.m_uvScale[1]);
    set(kUVOffsetX, settings.m_uvOffset[0]);
    set(kUVOffsetY, settings.m_uvOffset[1]);
    set(kDiffuseUVScaleX, settings.m_diffuseUvScale[0]);
    set(kDiffuseUVScaleY, settings.m_diffuseUvScale[1]);
    set(kDiffuseUVOffsetX, settings.m_diffuseUvOffset[0]);
    set(kDiffuseUVOffsetY, settings.m_diffuseUvOffset[1]);
    set(kTextureMipBias, settings.m_textureMipBias);

    m_alphaMode = settings.m_alphaMode;
    m_blendMode = settings.m_blendMode;
    m_lit = settings.m_lit;
    m_castsShadows = settings.m_castsShadows;

    static constexpr MaterialDescription::TextureSlot kRecordSlot[kTextureCount] = {
        MaterialDescription::kColourTexture,   MaterialDescription::kNormalMap,
        MaterialDescription::kDiffuseMap,      MaterialDescription::kSpecularMap,
        MaterialDescription::kDisplacementMap, MaterialDescription::kRoughnessMap,
        MaterialDescription::kMetallicnessMap, MaterialDescription::kAlphaMap,
        MaterialDescription::kEmissivenessMap, MaterialDescription::kAmbientOcclusionMap,
    };
    for (uint32_t i = 0; i < kTextureCount; ++i)
        m_textures[i] = settings.m_textures[kRecordSlot[i]].m_texture;
}

void ObjectMaterialProperties::CopyValuesFrom(ObjectMaterialProperties& other)
{
    Scenegraph::Envelope* mine[kEnvelopeCount];
    Scenegraph::Envelope* theirs[kEnvelopeCount];
    Scenegraph::EnvelopeList mineList(mine, kEnvelopeCount);
    Scenegraph::EnvelopeList theirList(theirs, kEnvelopeCount);
    GetEnvelopes(mineList);
    other.GetEnvelopes(theirList);
    const uint32_t count = std::min(mineList.GetStoredCount(), theirList.GetStoredCount());
    for (uint32_t i = 0; i < count; ++i)
        mine[i]->SetDefaultValue(theirs[i]->GetDefaultValue());
    m_alphaMode = other.m_alphaMode;
    m_blendMode = other.m_blendMode;
    m_lit = other.m_lit;
    m_castsShadows = other.m_castsShadows;
    std::copy(other.m_textures, other.m_textures + kTextureCount, m_textures);
}

} // namespace Orvane::OrvaneResource
