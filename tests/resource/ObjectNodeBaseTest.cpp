// The resource-side object node and its material property group: the layer drawn, the
// material overlays, and how the group's envelopes become a material's settings.

#include "LwoTestSupport.h"

#include "resource/Object.h"
#include "resource/ObjectMaterialProperties.h"
#include "resource/ObjectNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ObjectNodeBaseTests {

namespace Res = Orvane::OrvaneResource;
namespace Scenegraph = Orvane::Scenegraph;

TEST(ObjectNodeBase, CurrentLayerAndOverlaysFollowTheObject)
{
    Orvane::Test::LwoBuilder builder;
    builder.Tags({"Paint", "Bare"});
    builder.Layer(4, "a").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    builder.Faces({{0, 1, 2}});
    builder.Layer(9, "b").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    builder.Faces({{0, 1, 2}});
    builder.Begin("SURF").S0("Paint").S0("");
    builder.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    builder.End();
    const std::vector<uint8_t> bytes = builder.Bytes();
    auto* object = new Res::Object();
    ASSERT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), nullptr));
    object->GetLayers()[0]->m_materials = {&object->GetSurfaces()[0]};

    Res::ObjectNode node;
    EXPECT_EQ(node.GetCurrentLayer(), nullptr);
    node.SetObject(object);
    node.SetLayerIndex(5); // the layer numbered 4
    ASSERT_EQ(node.GetMaterialOverlayCount(), 1u);
    EXPECT_FLOAT_EQ(node.GetMaterialOverlay(0)->m_settings.m_colour[0], 0.8f);
    EXPECT_EQ(node.GetMaterialOverlay(node.GetMaterialOverlayCount()), nullptr);
    EXPECT_EQ(node.GetCurrentLayer(), object->GetLayers()[0]);
    node.SetLayerIndex(10);
    EXPECT_EQ(node.GetCurrentLayer(), object->GetLayers()[1]);
    for (const int32_t outside : {0, 1, 2, -1}) {
        node.SetLayerIndex(outside);
        EXPECT_EQ(node.GetCurrentLayer(), nullptr) << outside;
    }
    node.SetLayerIndex(5);
    node.GetMaterialOverlay(0)->m_overrideValues[2] = 5.0f;
    node.ResetMaterialOverlays();
    EXPECT_EQ(node.GetMaterialOverlay(0)->m_overrideValues[2], 0.0f);
    object->Release(); // the node keeps its own reference
    EXPECT_EQ(node.GetObject()->GetLayers().size(), 2u);
    node.SetObject(nullptr);
    EXPECT_EQ(node.GetMaterialOverlayCount(), 0u);
}

TEST(ObjectMaterialPropertiesTest, EnvelopesInTheirFixedOrder)
{
    Res::ObjectMaterialProperties group;
    Scenegraph::Envelope* buffer[80];
    Scenegraph::EnvelopeList list(buffer, 80);
    ASSERT_EQ(group.GetEnvelopes(list), Res::ObjectMaterialProperties::kEnvelopeCount);
    const std::pair<uint32_t, const char*> expected[] = {
        {0, "Colour R"},           {4, "Colour"},          {9, "Specular Colour"}, {14, "Rim Lighting Colour"},
        {19, "Absorption Colour"}, {24, "Shadow Catcher Colour"}, {29, "Diffuse Coat"}, {30, "Brightness"},
        {34, "Roughness"},         {45, "Smoothing Angle"}, {60, "Texture Mip Bias"},
    };
    for (const auto& [index, name] : expected)
        EXPECT_EQ(std::string(buffer[index]->m_name), name) << index;
    EXPECT_EQ(buffer[45]->GetDefaultValue(), 89.0f);
}

TEST(ObjectMaterialPropertiesTest, EvaluatesIntoTheSettingsRecord)
{
    Res::ObjectMaterialProperties group;
    using G = Res::ObjectMaterialProperties;
    group.m_scalars[G::kRoughness].m_value = 0.0f;
    group.m_scalars[G::kMetallicness].m_value = 1.5f;
    group.m_scalars[G::kSpecularity].m_value = 1.0f;
    group.m_scalars[G::kSpecularAnisotropy].m_value = -1.0f;
    group.m_scalars[G::kBrightness].m_value = 0.5f;
    group.m_scalars[G::kSmoothingAngle].m_value = 30.0f;
    group.m_scalars[G::kAlpha].m_value = 1.0f;
    for (Scenegraph::Envelope& channel : group.m_diffuseCoat.m_channels)
        channel.m_value = 0.25f;
    group.Option(G::kDiffuseSourceWord) = 3;
    group.Option(8) = 2;

    Res::MaterialSettings settings;
    auto* marker = reinterpret_cast<Orvane::Core::BaseTexture*>(&settings);
    settings.m_textures[Res::MaterialDescription::kNormalMap].m_texture = marker;
    settings.m_textures[Res::MaterialDescription::kUVRemapTexture].m_texture = marker;
    group.ToMaterialSettings(settings, nullptr, false);
    EXPECT_FLOAT_EQ(settings.m_roughness, 0.0002f);
    EXPECT_FLOAT_EQ(settings.m_metallicness, 1.0f);
    EXPECT_FLOAT_EQ(settings.m_specularity, 0.1f);
    EXPECT_FLOAT_EQ(settings.m_specularAnisotropy, 0.0f);
    EXPECT_FLOAT_EQ(settings.m_smoothingAngle, 30.0f);
    // Alpha mode 3 takes the diffuse colour from the coat, still scaled by the brightness.
    EXPECT_FLOAT_EQ(settings.m_colour[0], 0.125f);
    EXPECT_FLOAT_EQ(settings.m_colour[3], 0.25f);
    EXPECT_EQ(settings.m_alphaMode, 3);
    EXPECT_EQ(settings.m_blendMode, 2);
    // Without a texture of its own a slot keeps its contents; the remap slot is cleared.
    EXPECT_EQ(settings.m_textures[Res::MaterialDescription::kNormalMap].m_texture, marker);
    EXPECT_EQ(settings.m_textures[Res::MaterialDescription::kUVRemapTexture].m_texture, nullptr);
    group.ToMaterialSettings(settings, nullptr, true);
    EXPECT_EQ(settings.m_textures[Res::MaterialDescription::kNormalMap].m_texture, nullptr);
}

} // namespace ObjectNodeBaseTests
