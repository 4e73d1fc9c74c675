#pragma once
// The material property group a mesh node keeps per material ("Material"): the animatable
// material parameters as envelopes, the plain options, the current textures and the exposed
// shader (drawn with in place of the node's uber-shader when set). Each frame the group is
// evaluated into a material's settings record (ToMaterialSettings). The framework material
// group finds the envelopes through GetEnvelopes, so their order is fixed.

#include "resource/MaterialDescription.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class BaseTexture;
class BaseUberShader;
} // namespace Orvane::Core

namespace Orvane::Scenegraph {
class RenderContext;
}

namespace Orvane::OrvaneResource {

class ObjectMaterialProperties {
public:
    // The envelopes GetEnvelopes lists: six colour groups of five and 31 scalars.
    static constexpr uint32_t kEnvelopeCount = 61;

    // The scalar envelopes, in list order.
    enum Scalar : uint32_t {
        kBrightness,
        kSpecularIntensity,
        kAlpha,
        kMetallicness,
        kRoughness,
        kSpecularity,
        kSpecularAnisotropy,
        kFresnelDiffuseAmount,
        kEmissiveness,
        kDensity,
        kGlowAmount,
        kBakedDiffuseIntensity,
        kAlphaSortBias,
        kNormalMapStrength,
        kNormalSmoothness,
        kSmoothingAngle,
        kMotionBlurVelocityScale,
        kDisplacement,
        kDisplacementOffset,
        kRimLightingIntensity,
        kRimLightingFalloff,
        kParallaxAmount,
        kUVScaleX,
        kUVScaleY,
        kUVOffsetX,
        kUVOffsetY,
        kDiffuseUVScaleX,
        kDiffuseUVScaleY,
        kDiffuseUVOffsetX,
        kDiffuseUVOffsetY,
        kTextureMipBias,
        kScalarCount
    };

    // Four channel envelopes and the colour envelope over them.
    struct ColourGroup {
        ColourGroup(const char* colour, const char* r, const char* g, const char* b, const char* a);
        ColourGroup(const ColourGroup&) = delete;
        ColourGroup& operator=(const ColourGroup&) = delete;
        Scenegraph::Envelope m_channels[4];
        Scenegraph::ColourEnvelope m_colour;
    };

    // The current textures, in this order.
    enum TextureSlot : uint32_t {
        kColourTexture,
        kNormalMap,
        kDiffuseTexture,
        kSpecularMap,
        kDisplacementMap,
        kRoughnessMap,
        kMetallicnessMap,
        kAlphaMap,
        kEmissivenessMap,
        kAmbientOcclusionMap,
        kTextureCount
    };

    ObjectMaterialProperties();
    ObjectMaterialProperties(const ObjectMaterialProperties&) = delete;
    ObjectMaterialProperties& operator=(const ObjectMaterialProperties&) = delete;

    // Appends the 61 envelopes; answers the list's count.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out);

    // Evaluates the group (the envelopes' last values) into the settings record. A texture
    // slot is written when allSlots is set or the group has a texture for it; otherwise it
    // keeps its contents, except the UV-remap slot, which is always cleared.
    void ToMaterialSettings(MaterialSettings& out, Scenegraph::RenderContext* context, bool allSlots) const;

    // Makes the record's values the group's defaults (nothing is evaluated): the colours
    // ("Diffuse Coat" takes the diffuse colour too), the scalars as stored (the specularity
    // without its evaluation factor), the options and the textures. "Brightness",
    // "Specular Intensity" and "Alpha" become 1; the shadow catcher colour and the motion
    // blur velocity scale keep theirs.
    void FromMaterialSettings(const MaterialSettings& settings);
    // Takes the other group's envelope defaults (entry by entry, as many as both list),
    // options and textures.
    void CopyValuesFrom(ObjectMaterialProperties& other);

    float Value(Scalar scalar) const { return m_scalars[scalar].m_value; }

    std::string m_name;
    // Drawn with in place of the node's uber-shader when set (not owned).
    Core::BaseUberShader* m_exposedShader = nullptr;

    ColourGroup m_diffuseColour{"Colour", "Colour R", "Colour G", "Colour B", "Colour A"};
    ColourGroup m_specularColour{"Specular Colour", "Specular Colour R", "Specular Colour G", "Specular Colour B",
                                 "Specular Colour A"};
    ColourGroup m_rimColour{"Rim Lighting Colour", "Rim Lighting Colour R", "Rim Lighting Colour G",
                            "Rim Lighting Colour B", "Rim Lighting Colour A"};
    ColourGroup m_shadowCatcherColour{"Shadow Catcher Colour", "Shadow Catcher Colour R", "Shadow Catcher Colour G",
                                      "Shadow Catcher Colour B", "Shadow Catcher Colour A"};
    ColourGroup m_absorptionColour{"Absorption Colour", "Absorption Colour R", "Absorption Colour G",
                                   "Absorption Colour B", "Absorption Colour A"};
    ColourGroup m_diffuseCoat{"Diffuse Coat", "Diffuse Coat R", "Diffuse Coat G", "Diffuse Coat B", "Diffuse Coat A"};
    Scenegraph::Envelope m_scalars[kScalarCount] = {
        {"Brightness", 1.0f},
        {"Specular Intensity", 1.0f},
        {"Alpha", 1.0f},
        {"Metallicness", 0.0f},
        {"Roughness", 0.5f},
        {"Specularity", 1.0f},
        {"Specular Anisotropy", 0.0f},
        {"Fresnel Diffuse Amount", 1.0f},
        {"Emissiveness", 0.0f},
        {"Density", 0.0f},
        {"Glow Amount", 1.0f},
        {"Baked Diffuse Intensity", 1.0f},
        {"Alpha Sort Bias", 0.0f},
        {"Normal Map Strength", 1.0f},
        {"Normal Smoothness", 0.0f},
        {"Smoothing Angle", 89.0f},
        {"Motion Blur Velocity Scale", 0.0f},
        {"Displacement", 0.0f},
        {"Displacement Offset", 0.0f},
        {"Rim Lighting Intensity", 0.0f},
        {"Rim Lighting Falloff", 5.0f},
        {"Parallax Amount", 0.0f},
        {"UV Scale X", 1.0f},
        {"UV Scale Y", 1.0f},
        {"UV Offset X", 0.0f},
        {"UV Offset Y", 0.0f},
        {"Diffuse UV Scale X", 1.0f},
        {"Diffuse UV Scale Y", 1.0f},
        {"Diffuse UV Offset X", 0.0f},
        {"Diffuse UV Offset Y", 0.0f},
        {"Texture Mip Bias", 0.0f},
    };

    // Plain options.
    int32_t m_alphaMode = 0; // "Alpha Mode"; 3 takes the diffuse colour from "Diffuse Coat"
    int32_t m_blendMode = 0; // "Blend Mode"
    int32_t m_lit = 1;       // "Lit"
    int32_t m_castsShadows = 1; // "Casts Shadows"

    // Not owned; null for none.
    Core::BaseTexture* m_textures[kTextureCount] = {};
};

} // namespace Orvane::OrvaneResource
