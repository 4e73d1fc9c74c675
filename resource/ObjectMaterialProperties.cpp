#include "resource/ObjectMaterialProperties.h"

#include "Core/Renderer/BaseTexture.h"
#include "resource/Material.h"
#include "scenegraph/MappingNode.h"
#include "scenegraph/SelectInputNode.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace Orvane::OrvaneResource {

namespace {

// Settings record byte of each option word (words 1-44); 0 for words 31 and 32, which
// share the bit set at byte 308.
constexpr uint16_t kOptionRecordOffsets[ObjectMaterialProperties::kOptionWordCount] = {
    188, 184, 192, 196, 200, 204, 212, 216, 220, // 1-9
    368, 372, 376, 380,                          // 10-13
    224, 228, 232, 236,                          // 14-17
    240,                                         // 18
    272, 276,                                    // 19, 20
    280, 284, 288, 292, 296, 300,                // 21-26
    244, 248, 252, 304,                          // 27-30
    0,   0,                                      // 31, 32
    316, 320, 328, 324,                          // 33-36
    348, 352, 356, 360,                          // 37-40
    364, 384, 388, 392,                          // 41-44
};
constexpr uint16_t kFurtherRecordOffsets[ObjectMaterialProperties::kFurtherOptionCount] = {396, 420, 416, 424, 428};

constexpr int32_t kOptionDefaults[ObjectMaterialProperties::kOptionWordCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0,                                        // 1-9
    1, 1, 1, 1,                                                       // 10-13
    0, std::bit_cast<int32_t>(1.5f), 0, std::bit_cast<int32_t>(0.9f), // 14-17
    0,                                                                // 18
    0, 0,                                                             // 19, 20
    2, 0, 0, 2, 1, 1,                                                 // 21-26
    2, 0, 0, 0,                                                       // 27-30
};

static_assert(offsetof(MaterialSettings, m_uvScale) == 136 && offsetof(MaterialSettings, m_diffuseUvOffset) == 160);

void WriteWord(MaterialSettings& out, uint32_t offset, int32_t value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&out) + offset, &value, sizeof value);
}

int32_t ReadWord(const MaterialSettings& in, uint32_t offset)
{
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&in) + offset, sizeof value);
    return value;
}

// Names of the texture inputs, in input order.
constexpr const char* kTextureInputNames[ObjectMaterialProperties::kTextureInputCount] = {
    "Colour Texture", "Diffuse Texture", "Normal Map",       "Specular Map",     "Displacement Map",
    "Roughness Map",  "Alpha Map",       "Metallicness Map", "Emissiveness Map", "Ambient Occlusion Map",
};

using Group = ObjectMaterialProperties;

// The group's texture behind each input.
constexpr Group::TextureSlot kInputTexture[Group::kTextureInputCount] = {
    Group::kColourTexture,   Group::kDiffuseTexture, Group::kNormalMap,       Group::kSpecularMap,
    Group::kDisplacementMap, Group::kRoughnessMap,   Group::kAlphaMap,        Group::kMetallicnessMap,
    Group::kEmissivenessMap, Group::kAmbientOcclusionMap,
};

// What fills each record slot (the UV-remap slot has none): the group's texture and input.
struct SlotSource {
    MaterialSettings::TextureSlot m_slot;
    Group::TextureSlot m_texture;
    Group::TextureInput m_input;
};
constexpr SlotSource kSlotSources[] = {
    {MaterialSettings::kColourTexture, Group::kColourTexture, Group::kColourTextureInput},
    {MaterialSettings::kNormalMap, Group::kNormalMap, Group::kNormalMapInput},
    {MaterialSettings::kDiffuseMap, Group::kDiffuseTexture, Group::kDiffuseTextureInput},
    {MaterialSettings::kSpecularMap, Group::kSpecularMap, Group::kSpecularMapInput},
    {MaterialSettings::kAlphaMap, Group::kAlphaMap, Group::kAlphaMapInput},
    {MaterialSettings::kDisplacementMap, Group::kDisplacementMap, Group::kDisplacementMapInput},
    {MaterialSettings::kRoughnessMap, Group::kRoughnessMap, Group::kRoughnessMapInput},
    {MaterialSettings::kMetallicnessMap, Group::kMetallicnessMap, Group::kMetallicnessMapInput},
    {MaterialSettings::kEmissivenessMap, Group::kEmissivenessMap, Group::kEmissivenessMapInput},
    {MaterialSettings::kAmbientOcclusionMap, Group::kAmbientOcclusionMap, Group::kAmbientOcclusionMapInput},
};

// The record fields that scalar envelopes are evaluated into as they are.
struct ScalarField {
    Group::Scalar m_scalar;
    float MaterialSettings::*m_field;
};
constexpr ScalarField kPlainScalars[] = {
    {Group::kEmissiveness, &MaterialSettings::m_emissiveness},
    {Group::kDensity, &MaterialSettings::m_density},
    {Group::kGlowAmount, &MaterialSettings::m_glowAmount},
    {Group::kAlphaSortBias, &MaterialSettings::m_alphaSortBias},
    {Group::kNormalMapStrength, &MaterialSettings::m_normalMapStrength},
    {Group::kDisplacement, &MaterialSettings::m_displacement},
    {Group::kDisplacementOffset, &MaterialSettings::m_displacementOffset},
    {Group::kNormalSmoothness, &MaterialSettings::m_normalSmoothness},
    {Group::kBakedDiffuseIntensity, &MaterialSettings::m_bakedDiffuseIntensity},
    {Group::kRimLightingFalloff, &MaterialSettings::m_rimFalloff},
    {Group::kRimLightingIntensity, &MaterialSettings::m_rimIntensity},
    {Group::kSmoothingAngle, &MaterialSettings::m_smoothingAngle},
    {Group::kFresnelDiffuseAmount, &MaterialSettings::m_fresnelDiffuseAmount},
    {Group::kParallaxAmount, &MaterialSettings::m_parallaxAmount},
    {Group::kTextureMipBias, &MaterialSettings::m_textureMipBias},
};
// The eight UV values, in record order from byte 136.
constexpr Group::Scalar kUVScalars[8] = {
    Group::kUVScaleX,        Group::kUVScaleY,        Group::kUVOffsetX,        Group::kUVOffsetY,
    Group::kDiffuseUVScaleX, Group::kDiffuseUVScaleY, Group::kDiffuseUVOffsetX, Group::kDiffuseUVOffsetY,
};

// The eight UV values lie side by side from this byte.
constexpr uint32_t kUVRecordOffset = 136;

void WriteFloat(MaterialSettings& out, uint32_t offset, float value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&out) + offset, &value, sizeof value);
}

float ReadFloat(const MaterialSettings& in, uint32_t offset)
{
    float value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&in) + offset, sizeof value);
    return value;
}

bool IsEnabled(const Core::BaseNode* node) { return node && (node->m_flags & Core::BaseNode::kFlagActive) != 0; }

} // namespace

ObjectMaterialProperties::ColourGroup::ColourGroup(const char* colour, const char* r, const char* g, const char* b,
                                                   const char* a)
    : m_channels{{r, 1.0f}, {g, 1.0f}, {b, 1.0f}, {a, 1.0f}}
{
    m_colour.m_name = colour;
    m_colour.SetChannelEnvelopes(&m_channels[0], &m_channels[1], &m_channels[2], &m_channels[3]);
}

ObjectMaterialProperties::ObjectMaterialProperties(bool connectableTextures)
    : m_material(new Material())
{
    std::copy(std::begin(kOptionDefaults), std::end(kOptionDefaults), m_options);
    for (uint32_t i = 0; i < kTextureInputCount; ++i) {
        Scenegraph::NodeInput& input = m_textureInputs[i];
        input.SetName(kTextureInputNames[i]);
        if (!connectableTextures)
            input.SetFlags(0);
    }
    m_mapping.AddAcceptedType(Scenegraph::MappingNode::kTypeId);
    m_mapping.AddAcceptedType(Scenegraph::SelectInputNode::kTypeId);
}

ObjectMaterialProperties::~ObjectMaterialProperties() { m_material->Release(); }

uint32_t ObjectMaterialProperties::GetEnvelopes(Scenegraph::Envelope** table, uint32_t capacity)
{
    Scenegraph::EnvelopeList list(table, capacity);
    return GetEnvelopes(list);
}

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

void ObjectMaterialProperties::SetTexture(uint32_t slot, Core::BaseTexture* texture)
{
    if (slot >= kTextureInputCount)
        return;
    const TextureSlot target = kInputTexture[slot];
    m_textures[target] = texture ? texture : m_defaultTextures[target];
}

int32_t ObjectMaterialProperties::ToMaterialSettings(MaterialSettings& out, Scenegraph::RenderContext* context,
                                                     bool allSlots)
{
    const auto channel = [](const ColourGroup& group, int i) { return group.m_channels[i].m_value; };

    // Diffuse colour, from the coat when the diffuse source word asks for it.
    const float brightness = Value(kBrightness);
    const ColourGroup& diffuse = Option(kDiffuseSourceWord) == 3 ? m_diffuseCoat : m_diffuseColour;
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
    for (const ScalarField& field : kPlainScalars)
        out.*field.m_field = Value(field.m_scalar);
    for (uint32_t i = 0; i < 8; ++i)
        WriteFloat(out, kUVRecordOffset + 4 * i, Value(kUVScalars[i]));

    // Option words to their record bytes.
    for (uint32_t i = 0; i < kOptionWordCount; ++i)
        if (kOptionRecordOffsets[i] != 0)
            WriteWord(out, kOptionRecordOffsets[i], m_options[i]);
    out.m_displacementFlags = (Option(31) != 0 ? 1 : 0) | (Option(32) != 0 ? 2 : 0);
    out.m_uvCropEnabled = 0;
    out.m_shadingNodeDefines = m_shadingNodeDefines;
    out.m_shadingNode = m_shadingNode;
    for (uint32_t i = 0; i < kFurtherOptionCount; ++i)
        WriteWord(out, kFurtherRecordOffsets[i], m_furtherOptions[i]);

    // Texture slots: written where the group has something to say, else left as they are.
    for (const SlotSource& source : kSlotSources) {
        Core::BaseTexture* texture = m_textures[source.m_texture];
        Scenegraph::NodeInput& input = m_textureInputs[source.m_input];
        if (allSlots || texture || input.GetConnectionCount() != 0)
            out.m_textures[source.m_slot] = {texture, &input};
    }
    out.m_textures[MaterialSettings::kUVRemapTexture] = {};

    ApplyMapping(out, context);
    return m_furtherOptions[kFurtherOptionCount - 1];
}

void ObjectMaterialProperties::ApplyMapping(MaterialSettings& out, Scenegraph::RenderContext* context)
{
    out.m_mappingType = 0;
    out.m_mappingSourceChannel = 2;
    out.m_mappingPerPixel = 0;
    out.m_mappingMatrix = Core::Matrix4();

    // A later connection overrides an earlier one.
    for (uint32_t c = 0; c < m_mapping.GetConnectionCount(); ++c) {
        Core::BaseNode* node = m_mapping.GetNode(c);
        if (!IsEnabled(node))
            continue;
        if (node->IsKindOf(Scenegraph::SelectInputNode::kTypeId)) {
            auto* selector = static_cast<Scenegraph::SelectInputNode*>(node);
            const Scenegraph::NodeInput& inputs = selector->GetInputsInput();
            const int32_t index = static_cast<int32_t>(selector->GetIndexEnvelope().GetValue() + 0.001f);
            if (index < 0 || static_cast<uint32_t>(index) >= inputs.GetConnectionCount())
                continue;
            node = inputs.GetNode(static_cast<uint32_t>(index));
        }
        if (!IsEnabled(node) || !node->IsKindOf(Scenegraph::MappingNode::kTypeId))
            continue;
        auto* mapping = static_cast<Scenegraph::MappingNode*>(node);
        if (!(mapping->GetActiveEnvelope().GetValue() > 0.0001f))
            continue;
        out.m_mappingType = mapping->m_mappingType;
        out.m_mappingSourceChannel = mapping->m_sourceChannel;
        out.m_mappingMatrix = mapping->GetMappingMatrix(context);
        out.m_uvScale[0] = mapping->GetUVScaleXEnvelope().GetValue();
        out.m_uvScale[1] = mapping->GetUVScaleYEnvelope().GetValue();
        out.m_uvOffset[0] = mapping->GetUVOffsetXEnvelope().GetValue();
        out.m_uvOffset[1] = mapping->GetUVOffsetYEnvelope().GetValue();
        out.m_mappingPerPixel = mapping->m_generatePerPixel;
    }
}

void ObjectMaterialProperties::FromMaterialSettings(const MaterialSettings& settings)
{
    const auto setColour = [](ColourGroup& group, const float* values) {
        for (int i = 0; i < 4; ++i)
            group.m_channels[i].SetDefaultValue(values[i]);
    };
    setColour(m_diffuseColour, settings.m_colour);
    setColour(m_diffuseCoat, settings.m_colour);
    setColour(m_specularColour, settings.m_specularColour);
    setColour(m_absorptionColour, settings.m_absorptionColour);
    setColour(m_rimColour, settings.m_rimColour);
    m_scalars[kBrightness].SetDefaultValue(1.0f);
    m_scalars[kSpecularIntensity].SetDefaultValue(1.0f);
    m_scalars[kAlpha].SetDefaultValue(1.0f);

    m_scalars[kMetallicness].SetDefaultValue(settings.m_metallicness);
    m_scalars[kRoughness].SetDefaultValue(settings.m_roughness);
    m_scalars[kSpecularity].SetDefaultValue(settings.m_specularity);
    m_scalars[kSpecularAnisotropy].SetDefaultValue(settings.m_specularAnisotropy);
    for (const ScalarField& field : kPlainScalars)
        m_scalars[field.m_scalar].SetDefaultValue(settings.*field.m_field);
    for (uint32_t i = 0; i < 8; ++i)
        m_scalars[kUVScalars[i]].SetDefaultValue(ReadFloat(settings, kUVRecordOffset + 4 * i));

    // Option words, except the displacement bits (31, 32) and word 36.
    for (uint32_t i = 0; i < kOptionWordCount; ++i)
        if (kOptionRecordOffsets[i] != 0 && i + 1 != 36)
            m_options[i] = ReadWord(settings, kOptionRecordOffsets[i]);

    for (const SlotSource& source : kSlotSources) {
        m_textures[source.m_texture] = settings.m_textures[source.m_slot].m_texture;
        m_defaultTextures[source.m_texture] = settings.m_textures[source.m_slot].m_texture;
    }
}

void ObjectMaterialProperties::CopyValuesFrom(ObjectMaterialProperties& other)
{
    if (&other == this)
        return;
    // Tables sized to both groups' counts (the exposed shaders' parameters may make them
    // long); entries are paired by index as far as both go.
    std::vector<Scenegraph::Envelope*> mine(GetEnvelopes(nullptr, 0));
    std::vector<Scenegraph::Envelope*> theirs(other.GetEnvelopes(nullptr, 0));
    GetEnvelopes(mine.data(), static_cast<uint32_t>(mine.size()));
    other.GetEnvelopes(theirs.data(), static_cast<uint32_t>(theirs.size()));
    const size_t count = std::min(mine.size(), theirs.size());
    for (size_t i = 0; i < count; ++i)
        mine[i]->SetDefaultValue(theirs[i]->GetDefaultValue());

    for (uint32_t word = 1; word <= kOptionWordCount; ++word)
        if (word <= 18 || (word >= 27 && word <= 42))
            Option(word) = other.Option(word);
    m_framework = other.m_framework;
    for (uint32_t i = 0; i < kTextureCount; ++i) {
        m_textures[i] = other.m_textures[i];
        m_defaultTextures[i] = other.m_textures[i];
    }
}

} // namespace Orvane::OrvaneResource
