// The material property group: its envelope table, evaluation into a settings record
// (scalars, options, texture slots, the mapping input), and taking values from a record
// or another group.

#include "Core/Math/Matrix.h"
#include "Core/Renderer/BaseTexture.h"
#include "resource/Material.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/MappingNode.h"
#include "scenegraph/SelectInputNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ObjectMaterialPropertiesTests {

using namespace Orvane;
namespace Res = OrvaneResource;
using Group = Res::ObjectMaterialProperties;
using Res::MaterialSettings;

Core::BaseTexture* Marker(int i)
{
    static int markers[16];
    return reinterpret_cast<Core::BaseTexture*>(&markers[i]);
}

// The framework group finds the envelopes by position: the whole table, in order.
TEST(ObjectMaterialPropertiesTable, SixtyOneEnvelopesInTheirFixedOrder)
{
    std::vector<std::string> expected;
    for (const char* colour : {"Colour", "Specular Colour", "Rim Lighting Colour", "Absorption Colour",
                               "Shadow Catcher Colour", "Diffuse Coat"}) {
        for (const char* channel : {" R", " G", " B", " A"})
            expected.push_back(std::string(colour) + channel);
        expected.push_back(colour);
    }
    for (const char* name :
         {"Brightness", "Specular Intensity", "Alpha", "Metallicness", "Roughness", "Specularity",
          "Specular Anisotropy", "Fresnel Diffuse Amount", "Emissiveness", "Density", "Glow Amount", "Baked Diffuse Intensity",
          "Alpha Sort Bias", "Normal Map Strength", "Normal Smoothness", "Smoothing Angle",
          "Motion Blur Velocity Scale", "Displacement", "Displacement Offset", "Rim Lighting Intensity",
          "Rim Lighting Falloff", "Parallax Amount", "UV Scale X", "UV Scale Y", "UV Offset X", "UV Offset Y",
          "Diffuse UV Scale X", "Diffuse UV Scale Y", "Diffuse UV Offset X", "Diffuse UV Offset Y",
          "Texture Mip Bias"})
        expected.push_back(name);
    ASSERT_EQ(expected.size(), 61u);

    Group group;
    Scenegraph::Envelope* table[64] = {};
    ASSERT_EQ(group.GetEnvelopes(table, 64), 61u);
    for (uint32_t i = 0; i < 61; ++i)
        EXPECT_EQ(std::string(table[i]->m_name), expected[i]) << i;
    EXPECT_EQ(table[61], nullptr);
    const std::pair<uint32_t, float> defaults[] = {{0, 1.0f},  {33, 0.0f}, {34, 0.5f}, {35, 1.0f},
                                                   {40, 1.0f}, {45, 89.0f}, {50, 5.0f}, {52, 1.0f}};
    for (const auto& [index, value] : defaults)
        EXPECT_EQ(table[index]->GetDefaultValue(), value) << index;
}

// A table shorter than the list is never written past; the full count still comes back.
TEST(ObjectMaterialPropertiesTable, ShortTableIsNotOverrun)
{
    Group group;
    Scenegraph::Envelope* table[12] = {};
    auto* sentinel = reinterpret_cast<Scenegraph::Envelope*>(&group);
    table[10] = table[11] = sentinel;
    EXPECT_EQ(group.GetEnvelopes(table, 10), 61u);
    EXPECT_EQ(std::string(table[9]->m_name), "Specular Colour");
    EXPECT_EQ(table[10], sentinel);
    EXPECT_EQ(table[11], sentinel);
    EXPECT_EQ(group.GetEnvelopes(nullptr, 0), 61u);
}

TEST(ObjectMaterialPropertiesEvaluation, ScalarsAreClampedAsTheRendererExpects)
{
    struct Case {
        Group::Scalar scalar;
        float value;
        float MaterialSettings::*field;
        float expected;
    };
    const Case cases[] = {
        {Group::kRoughness, 0.0f, &MaterialSettings::m_roughness, 0.0002f},
        {Group::kRoughness, 0.3f, &MaterialSettings::m_roughness, 0.3f},
        {Group::kMetallicness, 1.5f, &MaterialSettings::m_metallicness, 1.0f},
        {Group::kMetallicness, -0.5f, &MaterialSettings::m_metallicness, 0.0f},
        {Group::kSpecularity, 1.0f, &MaterialSettings::m_specularity, 0.1f},
        {Group::kSpecularity, -2.0f, &MaterialSettings::m_specularity, 0.0f},
        {Group::kSpecularAnisotropy, -1.0f, &MaterialSettings::m_specularAnisotropy, 0.0f},
        {Group::kSmoothingAngle, 30.0f, &MaterialSettings::m_smoothingAngle, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scalar);
        Group group;
        group.m_scalars[c.scalar].m_value = c.value;
        MaterialSettings settings;
        group.ToMaterialSettings(settings, nullptr, false);
        EXPECT_FLOAT_EQ(settings.*c.field, c.expected);
    }
    Group group;
    group.m_scalars[Group::kDiffuseUVOffsetY].m_value = 0.75f;
    MaterialSettings settings;
    group.ToMaterialSettings(settings, nullptr, false);
    EXPECT_EQ(settings.m_diffuseUvOffset[1], 0.75f);
}

TEST(ObjectMaterialPropertiesEvaluation, OptionWordsLandOnTheirRecordBytes)
{
    Group group;
    for (uint32_t word = 1; word <= Group::kOptionWordCount; ++word)
        group.Option(word) = static_cast<int32_t>(100 + word);
    group.Option(31) = 5; // either non-zero: its bit
    group.Option(32) = 0;
    group.m_furtherOptions[4] = 77;
    const char* defines = "A";
    group.m_shadingNodeDefines = defines;
    MaterialSettings settings;
    settings.m_uvCropEnabled = 1;
    EXPECT_EQ(group.ToMaterialSettings(settings, nullptr, false), 77);

    EXPECT_EQ(settings.m_castsShadows, 101);
    EXPECT_EQ(settings.m_lit, 102);
    EXPECT_EQ(settings.m_alphaMode, 107);
    EXPECT_EQ(settings.m_reflectRaytraced, 110);
    EXPECT_EQ(settings.m_refractions, 114);
    EXPECT_EQ(settings.m_invertNormalMask, 118);
    EXPECT_EQ(settings.m_backfaceCullMode, 127);
    EXPECT_EQ(settings.m_uvRemapFiltering, 130);
    EXPECT_EQ(settings.m_displacementFlags, 1);
    EXPECT_EQ(settings.m_colourMapAsSpecular, 136);
    EXPECT_EQ(settings.m_shadowCatcher, 135);
    EXPECT_EQ(settings.m_outputAlphaInGBufferComposite, 144);
    EXPECT_EQ(settings.m_uvCropEnabled, 0);
    EXPECT_EQ(settings.m_shadingNodeDefines, defines);
    EXPECT_EQ(settings.m_vertexColourToColour, 1);
    EXPECT_EQ(settings.m_vertexColourToAlpha, 5);
    EXPECT_EQ(settings.m_vertexColourToEmissiveness, 77);

    // The defaults of the float words.
    Group fresh;
    fresh.ToMaterialSettings(settings, nullptr, false);
    EXPECT_EQ(settings.m_refractionIor, 1.5f);
    EXPECT_EQ(settings.m_absorption, 0.9f);
    EXPECT_EQ(settings.m_textureFilterMode, 2);
}

TEST(ObjectMaterialPropertiesEvaluation, DiffuseCoatReplacesColourUnderBrightness)
{
    Group group;
    group.m_scalars[Group::kBrightness].m_value = 0.5f;
    group.m_scalars[Group::kAlpha].m_value = 0.5f;
    for (int i = 0; i < 4; ++i) {
        group.m_diffuseColour.m_channels[i].m_value = 0.8f;
        group.m_diffuseCoat.m_channels[i].m_value = 0.25f;
    }
    MaterialSettings settings;
    group.ToMaterialSettings(settings, nullptr, false);
    EXPECT_FLOAT_EQ(settings.m_colour[0], 0.4f);
    EXPECT_FLOAT_EQ(settings.m_colour[3], 0.4f);
    group.Option(Group::kDiffuseSourceWord) = 3;
    group.ToMaterialSettings(settings, nullptr, false);
    EXPECT_FLOAT_EQ(settings.m_colour[0], 0.125f);
    EXPECT_FLOAT_EQ(settings.m_colour[3], 0.125f);
}

TEST(ObjectMaterialPropertiesEvaluation, SlotsAreWrittenOnlyWhereTheGroupHasSomething)
{
    Group group;
    Scenegraph::Node driver;
    MaterialSettings settings;
    for (uint32_t slot = 0; slot < MaterialSettings::kTextureSlotCount; ++slot)
        settings.m_textures[slot].m_texture = Marker(slot);

    // Nothing of the group's own: every slot kept but the UV-remap slot.
    group.ToMaterialSettings(settings, nullptr, false);
    for (uint32_t slot = 0; slot < MaterialSettings::kTextureSlotCount; ++slot)
        EXPECT_EQ(settings.m_textures[slot].m_texture, slot == 5 ? nullptr : Marker(slot)) << slot;
    EXPECT_EQ(settings.m_textures[5].m_input, nullptr);

    // A texture of its own, or a connection on the slot's input.
    group.m_textures[Group::kAlphaMap] = Marker(12);
    group.GetTextureInput(Group::kNormalMapInput).Connect(&driver);
    group.ToMaterialSettings(settings, nullptr, false);
    EXPECT_EQ(settings.m_textures[MaterialSettings::kAlphaMap].m_texture, Marker(12));
    EXPECT_EQ(settings.m_textures[MaterialSettings::kAlphaMap].m_input, &group.GetTextureInput(Group::kAlphaMapInput));
    EXPECT_EQ(settings.m_textures[MaterialSettings::kNormalMap].m_texture, nullptr);
    EXPECT_EQ(settings.m_textures[MaterialSettings::kNormalMap].m_input,
              &group.GetTextureInput(Group::kNormalMapInput));
    EXPECT_EQ(settings.m_textures[MaterialSettings::kSpecularMap].m_texture, Marker(3));

    // All slots: every one written from the group.
    group.ToMaterialSettings(settings, nullptr, true);
    EXPECT_EQ(settings.m_textures[MaterialSettings::kSpecularMap].m_texture, nullptr);
    EXPECT_EQ(settings.m_textures[MaterialSettings::kAmbientOcclusionMap].m_input,
              &group.GetTextureInput(Group::kAmbientOcclusionMapInput));
}

class MappingFixture : public ::testing::Test {
protected:
    // An enabled mapping node with the given type, UV scale X and blend value, placed at x.
    Scenegraph::MappingNode& Mapping(int32_t type, float scaleX, float active, float x)
    {
        auto& node = m_nodes.emplace_back(std::make_unique<Scenegraph::MappingNode>());
        node->m_mappingType = type;
        node->m_sourceChannel = 1;
        node->m_generatePerPixel = 1;
        node->GetUVScaleXEnvelope().m_value = scaleX;
        node->GetActiveEnvelope().m_value = active;
        node->m_world.m[3][0] = x;
        return *node;
    }
    MaterialSettings Evaluate()
    {
        MaterialSettings settings;
        m_group.ToMaterialSettings(settings, nullptr, false);
        return settings;
    }
    static Core::Matrix4 Translation(float x)
    {
        Core::Matrix4 m;
        m.m[3][0] = x;
        return m;
    }

    Group m_group;
    std::vector<std::unique_ptr<Scenegraph::MappingNode>> m_nodes;
};

TEST_F(MappingFixture, WithoutMappingTheRecordGetsItsDefaults)
{
    MaterialSettings settings;
    settings.m_mappingType = 4;
    settings.m_mappingMatrix = Translation(3.0f);
    m_group.ToMaterialSettings(settings, nullptr, false);
    EXPECT_EQ(settings.m_mappingType, 0);
    EXPECT_EQ(settings.m_mappingSourceChannel, 2);
    EXPECT_EQ(settings.m_mappingPerPixel, 0);
    EXPECT_EQ(settings.m_mappingMatrix, Core::Matrix4());
}

TEST_F(MappingFixture, LaterOfTwoEnabledMappingNodesWins)
{
    m_group.GetMappingInput().Connect(&Mapping(1, 2.0f, 1.0f, 4.0f));
    m_group.GetMappingInput().Connect(&Mapping(3, 5.0f, 0.5f, 8.0f));
    const MaterialSettings settings = Evaluate();
    EXPECT_EQ(settings.m_mappingType, 3);
    EXPECT_EQ(settings.m_mappingSourceChannel, 1);
    EXPECT_EQ(settings.m_mappingPerPixel, 1);
    EXPECT_EQ(settings.m_uvScale[0], 5.0f);
    EXPECT_EQ(settings.m_mappingMatrix, Translation(-8.0f)); // world into the node's space
}

TEST_F(MappingFixture, DisabledOrFaintMappingNodesAreSkipped)
{
    m_group.GetMappingInput().Connect(&Mapping(1, 2.0f, 1.0f, 4.0f));
    m_group.GetMappingInput().Connect(&Mapping(2, 3.0f, 0.0001f, 0.0f));
    Scenegraph::MappingNode& disabled = Mapping(3, 4.0f, 1.0f, 0.0f);
    disabled.m_flags &= ~Core::BaseNode::kFlagActive;
    m_group.GetMappingInput().Connect(&disabled);
    const MaterialSettings settings = Evaluate();
    EXPECT_EQ(settings.m_mappingType, 1);
    EXPECT_EQ(settings.m_uvScale[0], 2.0f);
}

TEST_F(MappingFixture, InputSelectorStandsForTheNodeItSelects)
{
    Scenegraph::SelectInputNode selector;
    selector.GetInputsInput().Connect(&Mapping(1, 2.0f, 1.0f, 0.0f));
    selector.GetInputsInput().Connect(&Mapping(5, 3.0f, 1.0f, 6.0f));
    m_group.GetMappingInput().Connect(&selector);
    selector.GetIndexEnvelope().m_value = 0.9995f; // 0.001 added before truncation
    MaterialSettings settings = Evaluate();
    EXPECT_EQ(settings.m_mappingType, 5);
    EXPECT_EQ(settings.m_mappingMatrix, Translation(6.0f)); // perspective without camera: the world matrix
    for (const float outside : {2.0f, -1.5f}) {
        selector.GetIndexEnvelope().m_value = outside;
        EXPECT_EQ(Evaluate().m_mappingType, 0) << outside;
    }
}

TEST(ObjectMaterialPropertiesSetup, InputsAndOwnedMaterial)
{
    for (const bool connectable : {true, false}) {
        Group group(connectable);
        EXPECT_STREQ(group.GetTextureInput(Group::kColourTextureInput).GetName(), "Colour Texture");
        EXPECT_STREQ(group.GetTextureInput(Group::kDiffuseTextureInput).GetName(), "Diffuse Texture");
        EXPECT_STREQ(group.GetTextureInput(Group::kAmbientOcclusionMapInput).GetName(), "Ambient Occlusion Map");
        for (uint32_t i = 0; i < Group::kTextureInputCount; ++i) {
            EXPECT_EQ(group.GetTextureInput(static_cast<Group::TextureInput>(i)).GetFlags(), connectable ? 1u : 0u);
            EXPECT_EQ(group.GetTextureInput(static_cast<Group::TextureInput>(i)).GetValue(), 1000);
        }
        Scenegraph::NodeInput& mapping = group.GetMappingInput();
        EXPECT_STREQ(mapping.GetName(), "Mapping");
        EXPECT_TRUE(mapping.AcceptsType(Scenegraph::MappingNode::kTypeId));
        EXPECT_TRUE(mapping.AcceptsType(Scenegraph::SelectInputNode::kTypeId));
        EXPECT_FALSE(mapping.AcceptsType(Scenegraph::Node::kTypeId));
        ASSERT_NE(group.GetMaterial(), nullptr);
        EXPECT_EQ(group.GetMaterial()->GetRefCount(), 1u);
    }
}

TEST(ObjectMaterialPropertiesValues, SetTextureFollowsTheInputOrderAndFallsBack)
{
    Group group;
    group.m_defaultTextures[Group::kNormalMap] = Marker(1);
    group.SetTexture(2, Marker(2)); // the third input is the normal map
    EXPECT_EQ(group.m_textures[Group::kNormalMap], Marker(2));
    group.SetTexture(2, nullptr);
    EXPECT_EQ(group.m_textures[Group::kNormalMap], Marker(1));
    group.SetTexture(6, Marker(3));
    EXPECT_EQ(group.m_textures[Group::kAlphaMap], Marker(3));
    Core::BaseTexture* before[Group::kTextureCount];
    std::memcpy(before, group.m_textures, sizeof before);
    group.SetTexture(10, Marker(4));
    EXPECT_EQ(std::memcmp(before, group.m_textures, sizeof before), 0);
}

TEST(ObjectMaterialPropertiesValues, FromSettingsTakesDefaultsAndKeepsSomeWords)
{
    MaterialSettings settings;
    settings.m_colour[1] = 0.3f;
    settings.m_specularity = 0.7f;
    settings.m_roughness = 0.2f;
    settings.m_uvOffset[1] = 0.4f;
    settings.m_alphaMode = 2;
    settings.m_displacementFlags = 3;
    settings.m_colourMapAsSpecular = 1; // word 36: not taken
    settings.m_vertexColourToRoughness = 9;
    settings.m_textures[MaterialSettings::kDiffuseMap].m_texture = Marker(5);

    Group group;
    group.m_scalars[Group::kRoughness].m_value = 0.9f;
    group.FromMaterialSettings(settings);
    EXPECT_EQ(group.m_diffuseColour.m_channels[1].GetDefaultValue(), 0.3f);
    EXPECT_EQ(group.m_diffuseCoat.m_channels[1].GetDefaultValue(), 0.3f);
    EXPECT_EQ(group.m_scalars[Group::kSpecularity].GetDefaultValue(), 0.7f);
    EXPECT_EQ(group.m_scalars[Group::kRoughness].GetDefaultValue(), 0.2f);
    EXPECT_EQ(group.m_scalars[Group::kRoughness].m_value, 0.9f); // not evaluated
    EXPECT_EQ(group.m_scalars[Group::kUVOffsetY].GetDefaultValue(), 0.4f);
    EXPECT_EQ(group.Option(7), 2);
    EXPECT_EQ(group.Option(2), 1); // "Lit" from the record
    EXPECT_EQ(group.Option(31), 0);
    EXPECT_EQ(group.Option(36), 0);
    EXPECT_EQ(group.m_furtherOptions[1], 5);
    EXPECT_EQ(group.m_textures[Group::kDiffuseTexture], Marker(5));
    EXPECT_EQ(group.m_defaultTextures[Group::kDiffuseTexture], Marker(5));
}

TEST(ObjectMaterialPropertiesValues, CopyValuesFromTakesDefaultsWordsAndTextures)
{
    Group source;
    source.m_scalars[Group::kGlowAmount].SetDefaultValue(0.25f);
    source.m_diffuseCoat.m_channels[2].SetDefaultValue(0.5f);
    for (uint32_t word = 1; word <= Group::kOptionWordCount; ++word)
        source.Option(word) = 50;
    source.m_furtherOptions[0] = 9;
    source.m_textures[Group::kEmissivenessMap] = Marker(6);
    int framework = 0;
    source.m_framework = &framework;

    Group group;
    group.CopyValuesFrom(source);
    EXPECT_EQ(group.m_scalars[Group::kGlowAmount].GetDefaultValue(), 0.25f);
    EXPECT_EQ(group.m_diffuseCoat.m_channels[2].GetDefaultValue(), 0.5f);
    for (uint32_t word = 1; word <= Group::kOptionWordCount; ++word) {
        const bool copied = word <= 18 || (word >= 27 && word <= 42);
        EXPECT_EQ(group.Option(word) == 50, copied) << word;
    }
    EXPECT_EQ(group.m_furtherOptions[0], 1);
    EXPECT_EQ(group.m_framework, &framework);
    EXPECT_EQ(group.m_textures[Group::kEmissivenessMap], Marker(6));
    EXPECT_EQ(group.m_defaultTextures[Group::kEmissivenessMap], Marker(6));
}

} // namespace ObjectMaterialPropertiesTests
