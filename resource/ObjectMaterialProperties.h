#pragma once
// The material property group a mesh node keeps per material ("Material"): the animatable
// material parameters as envelopes, the plain option words, the current and fallback
// textures, ten texture inputs, a "Mapping" input and an owned material. Each frame the
// group is evaluated into a material's settings record (ToMaterialSettings). The framework
// material group finds the envelopes through GetEnvelopes, so their order is fixed.

#include "resource/MaterialDescription.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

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

class Material;
class ShadingNode;

class ObjectMaterialProperties {
public:
    // The envelopes GetEnvelopes lists before the exposed shader's: six colour groups of
    // five and 31 scalars.
    static constexpr uint32_t kEnvelopeCount = 61;
    // Option words 1 to 44 (see kOptionRecordOffsets) and the five further words.
    static constexpr uint32_t kOptionWordCount = 44;
    static constexpr uint32_t kFurtherOptionCount = 5;
    // The option word whose value 3 takes the diffuse colour from "Diffuse Coat".
    static constexpr uint32_t kDiffuseSourceWord = 7;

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

    // The current and default textures, in this order.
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

    // The texture inputs, in this order (SetTexture numbers its slots the same way).
    enum TextureInput : uint32_t {
        kColourTextureInput,
        kDiffuseTextureInput,
        kNormalMapInput,
        kSpecularMapInput,
        kDisplacementMapInput,
        kRoughnessMapInput,
        kAlphaMapInput,
        kMetallicnessMapInput,
        kEmissivenessMapInput,
        kAmbientOcclusionMapInput,
        kTextureInputCount
    };

    // Without connectable textures the texture inputs are marked unlinkable (flag word 0).
    explicit ObjectMaterialProperties(bool connectableTextures = true);
    ~ObjectMaterialProperties();
    ObjectMaterialProperties(const ObjectMaterialProperties&) = delete;
    ObjectMaterialProperties& operator=(const ObjectMaterialProperties&) = delete;

    // Writes at most `capacity` envelopes into the table, in their fixed order, and answers
    // how many the group has: a count above the capacity tells the caller its table was too
    // small. The exposed shader's parameter envelopes belong after the 61 of the group.
    uint32_t GetEnvelopes(Scenegraph::Envelope** table, uint32_t capacity);
    // The same into a node's envelope list.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out);

    // Slot in input order (0-9): the texture, or the slot's default texture for null.
    // Other slot numbers change nothing.
    void SetTexture(uint32_t slot, Core::BaseTexture* texture);

    // Makes the record's values the group's defaults (envelope defaults, option words,
    // textures); nothing is evaluated.
    void FromMaterialSettings(const MaterialSettings& settings);
    // Evaluates the group (the envelopes' last values) into the settings record and answers
    // the last further option word. A texture slot is written when allSlots is set, the
    // group has a texture for it or its input has a connection; otherwise it keeps its
    // contents. The UV-remap slot is always cleared. The last enabled mapping node on
    // "Mapping" (directly or through an input selector) supplies the mapping.
    int32_t ToMaterialSettings(MaterialSettings& out, Scenegraph::RenderContext* context, bool allSlots);
    // Takes the other group's envelope defaults, most option words and its textures (which
    // also become this group's default textures).
    void CopyValuesFrom(ObjectMaterialProperties& other);


    float Value(Scalar scalar) const { return m_scalars[scalar].m_value; }
    // Option words numbered from 1.
    int32_t& Option(uint32_t word) { return m_options[word - 1]; }
    int32_t Option(uint32_t word) const { return m_options[word - 1]; }
    Material* GetMaterial() const { return m_material; }
    Scenegraph::NodeInput& GetTextureInput(TextureInput input) { return m_textureInputs[input]; }
    Scenegraph::NodeInput& GetMappingInput() { return m_mapping; }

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

    // Option words 1-44 (32-bit; words 15 and 17 hold f32 bits), written by the framework
    // group and copied to fixed bytes of the settings record.
    int32_t m_options[kOptionWordCount];
    // The procedural-shading pair of the settings record.
    const char* m_shadingNodeDefines = nullptr;
    ShadingNode* m_shadingNode = nullptr;
    // Set by the framework group (not owned).
    void* m_framework = nullptr;

    // Not owned; null for none.
    Core::BaseTexture* m_textures[kTextureCount] = {};
    // What a slot falls back to when its texture is cleared (not owned).
    Core::BaseTexture* m_defaultTextures[kTextureCount] = {};

    // Copied to record bytes 396, 420, 416, 424 and 428.
    int32_t m_furtherOptions[kFurtherOptionCount] = {1, 5, 0, 0, 0};

    Scenegraph::NodeInput m_textureInputs[kTextureInputCount];
    // Accepts mapping nodes and input selectors.
    Scenegraph::NodeInput m_mapping{"Mapping", 1};

private:
    void ApplyMapping(MaterialSettings& out, Scenegraph::RenderContext* context);

    Material* m_material; // owned (one reference)
};

} // namespace Orvane::OrvaneResource
