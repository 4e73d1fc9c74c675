#include "Core/Renderer/BaseTexture.h"
#include "resource/MaterialDescription.h"
#include "resource/ShadingNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

using namespace Orvane;
using OrvaneResource::MaterialDescription;

namespace {

class FakeTexture : public Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

class FakeShadingNode : public OrvaneResource::ShadingNode {
public:
    void BindParameters(Scenegraph::RenderContext&, D3D11::Shader&) override {}
};

void ExpectEmptySlots(const MaterialDescription& material)
{
    for (uint32_t i = 0; i < MaterialDescription::kTextureSlotCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(material.m_textures[i].m_texture, nullptr);
        EXPECT_EQ(material.m_textures[i].m_input, nullptr);
    }
    EXPECT_EQ(material.m_shadingNodeDefines, nullptr);
    EXPECT_EQ(material.m_shadingNode, nullptr);
}

} // namespace

TEST(MaterialDescriptionTest, ConstructionGivesTheDefaults)
{
    MaterialDescription material;
    ExpectEmptySlots(material);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(std::memcmp(material.m_colour, white, sizeof white), 0);
    EXPECT_EQ(std::memcmp(material.m_specularColour, white, sizeof white), 0);
    EXPECT_FLOAT_EQ(material.m_roughness, 0.5f);
    EXPECT_FLOAT_EQ(material.m_specularity, 1.0f);
    EXPECT_FLOAT_EQ(material.m_displacement, 0.5f);
    EXPECT_EQ(material.m_displacementCentred, 1);
    EXPECT_FLOAT_EQ(material.m_emissiveness, 1.0f);
    EXPECT_FLOAT_EQ(material.m_smoothingAngle, 89.0f);
    EXPECT_FLOAT_EQ(material.m_rimFalloff, 4.0f);
    EXPECT_FLOAT_EQ(material.m_uvCrop[0], -1000000.0f);
    EXPECT_FLOAT_EQ(material.m_uvCrop[3], 1000000.0f);
    EXPECT_EQ(material.m_lit, 1);
    EXPECT_EQ(material.m_castsShadows, 1);
    EXPECT_EQ(material.m_blendMode, 1);
    EXPECT_FLOAT_EQ(material.m_refractionIor, 1.5f);
    EXPECT_FLOAT_EQ(material.m_absorption, 0.9f);
    EXPECT_EQ(material.m_mappingSourceChannel, 2);
    EXPECT_EQ(material.m_textureFilterMode, 2);
    EXPECT_EQ(material.m_diffuseTextureWrapModeU, 1);
    EXPECT_FLOAT_EQ(material.m_shadowCatcherColour[3], 1.0f);
    EXPECT_EQ(material.m_maxDiffuseDepth, 1);
    EXPECT_EQ(material.m_maxGlossyDepth, 5);
    EXPECT_EQ(material.m_maxRefractionDepth, 5);
    EXPECT_EQ(material.m_reflectProbes, 1);
    EXPECT_EQ(material.m_vertexColourToColour, 1);
    EXPECT_EQ(material.m_vertexColourToAlpha, 5);
    EXPECT_EQ(material.m_colourCorrection, Core::Matrix4());
    EXPECT_EQ(material.m_mappingMatrix, Core::Matrix4());
}

// Reset brings back every default of the plain part and empties every slot without
// touching a texture's reference count; a constructed and a reset record are alike byte
// for byte in their stored part.
TEST(MaterialDescriptionTest, ResetRestoresDefaultsAndClearsSlotsWithoutReleasing)
{
    auto* texture = new FakeTexture();
    FakeShadingNode shading;
    MaterialDescription material;
    material.m_colour[0] = 0.25f;
    material.m_roughness = 0.9f;
    material.m_alphaMode = 3;
    material.m_reserved4[2] = 7;
    material.m_mappingMatrix.m[3][0] = 5.0f;
    for (auto& slot : material.m_textures)
        slot.m_texture = texture;
    material.m_shadingNodeDefines = "#define USE_SHADING_NODES 1\n";
    material.m_shadingNode = &shading;
    texture->AddRef();

    material.Reset();

    ExpectEmptySlots(material);
    EXPECT_EQ(texture->GetRefCount(), 2u);
    const MaterialDescription fresh;
    EXPECT_EQ(std::memcmp(&material, &fresh, 560), 0);
    texture->Release();
    texture->Release();
}

TEST(MaterialDescriptionTest, ApplyDefaultSettingsLeavesSlotsAlone)
{
    auto* texture = new FakeTexture();
    MaterialDescription material;
    material.m_textures[MaterialDescription::kNormalMap].m_texture = texture;
    material.m_metallicness = 1.0f;
    material.ApplyDefaultSettings();
    EXPECT_EQ(material.m_textures[MaterialDescription::kNormalMap].m_texture, texture);
    EXPECT_FLOAT_EQ(material.m_metallicness, 0.0f);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    texture->Release();
}

TEST(MaterialDescriptionTest, MaterialSettingsIsTheSameRecord)
{
    static_assert(std::is_same_v<OrvaneResource::MaterialSettings, MaterialDescription>);
    OrvaneResource::MaterialSettings settings;
    settings.m_density = 3.0f;
    MaterialDescription copy = settings;
    EXPECT_FLOAT_EQ(copy.m_density, 3.0f);
}
