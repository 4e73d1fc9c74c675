#include "Core/Renderer/BaseTexture.h"
#include "resource/MaterialDescription.h"
#include "resource/ShadingNode.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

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

// Every field of the stored part at its place, contiguous and covering all 560 bytes. A
// golden image (each 32-bit word a distinct value, written byte by byte little-endian)
// read into a record gives the field values expected of those offsets, and the record's
// stored part written out again is the same image.
TEST(MaterialDescriptionTest, GoldenPlainPartRoundTripsAtTheFileOffsets)
{
    struct Row {
        const char* name;
        size_t offset;   // as stored in object caches
        size_t actual;   // in this build
        size_t words;
        bool isFloat;
    };
#define ROW(field, offset, words, isFloat) {#field, offset, offsetof(MaterialDescription, field), words, isFloat}
    const Row rows[] = {
        ROW(m_colour, 0, 4, true),
        ROW(m_absorptionColour, 16, 4, true),
        ROW(m_specularColour, 32, 4, true),
        ROW(m_rimColour, 48, 4, true),
        ROW(m_roughness, 64, 1, true),
        ROW(m_metallicness, 68, 1, true),
        ROW(m_specularAnisotropy, 72, 1, true),
        ROW(m_specularity, 76, 1, true),
        ROW(m_displacement, 80, 1, true),
        ROW(m_displacementOffset, 84, 1, true),
        ROW(m_displacementCentred, 88, 1, false),
        ROW(m_emissiveness, 92, 1, true),
        ROW(m_density, 96, 1, true),
        ROW(m_glowAmount, 100, 1, true),
        ROW(m_bakedDiffuseIntensity, 104, 1, true),
        ROW(m_normalSmoothness, 108, 1, true),
        ROW(m_smoothingAngle, 112, 1, true),
        ROW(m_normalMapStrength, 116, 1, true),
        ROW(m_alphaSortBias, 120, 1, true),
        ROW(m_rimFalloff, 124, 1, true),
        ROW(m_rimIntensity, 128, 1, true),
        ROW(m_fresnelDiffuseAmount, 132, 1, true),
        ROW(m_uvScale, 136, 2, true),
        ROW(m_uvOffset, 144, 2, true),
        ROW(m_diffuseUvScale, 152, 2, true),
        ROW(m_diffuseUvOffset, 160, 2, true),
        ROW(m_uvCrop, 168, 4, true),
        ROW(m_lit, 184, 1, false),
        ROW(m_castsShadows, 188, 1, false),
        ROW(m_reserved0, 192, 1, false),
        ROW(m_environmentMapping, 196, 1, false),
        ROW(m_normalMapMode, 200, 1, false),
        ROW(m_parallaxEnabled, 204, 1, false),
        ROW(m_parallaxAmount, 208, 1, true),
        ROW(m_alphaMode, 212, 1, false),
        ROW(m_blendMode, 216, 1, false),
        ROW(m_reflections, 220, 1, false),
        ROW(m_refractions, 224, 1, false),
        ROW(m_refractionIor, 228, 1, true),
        ROW(m_reserved1, 232, 1, true),
        ROW(m_absorption, 236, 1, true),
        ROW(m_invertNormalMask, 240, 1, false),
        ROW(m_backfaceCullMode, 244, 1, false),
        ROW(m_flipPolygons, 248, 1, false),
        ROW(m_wireframe, 252, 1, false),
        ROW(m_mappingType, 256, 1, false),
        ROW(m_mappingSourceChannel, 260, 1, false),
        ROW(m_mappingPerPixel, 264, 1, false),
        ROW(m_uvCropEnabled, 268, 1, false),
        ROW(m_rimLightingEnabled, 272, 1, false),
        ROW(m_rimUseMaterialColour, 276, 1, false),
        ROW(m_textureFilterMode, 280, 1, false),
        ROW(m_textureWrapModeU, 284, 1, false),
        ROW(m_textureWrapModeV, 288, 1, false),
        ROW(m_diffuseTextureFilterMode, 292, 1, false),
        ROW(m_diffuseTextureWrapModeU, 296, 1, false),
        ROW(m_diffuseTextureWrapModeV, 300, 1, false),
        ROW(m_uvRemapFiltering, 304, 1, false),
        ROW(m_displacementFlags, 308, 1, false),
        ROW(m_textureMipBias, 312, 1, true),
        ROW(m_diffuseMapAsAmbientOcclusion, 316, 1, false),
        ROW(m_flatShadeColours, 320, 1, false),
        ROW(m_colourMapAsSpecular, 324, 1, false),
        ROW(m_shadowCatcher, 328, 1, false),
        ROW(m_shadowCatcherColour, 332, 4, true),
        ROW(m_maxDiffuseDepth, 348, 1, false),
        ROW(m_maxGlossyDepth, 352, 1, false),
        ROW(m_maxRefractionDepth, 356, 1, false),
        ROW(m_useGlobalRayDepth, 360, 1, false),
        ROW(m_reserved2, 364, 1, false),
        ROW(m_reflectRaytraced, 368, 1, false),
        ROW(m_reflectVoxelCone, 372, 1, false),
        ROW(m_reflectScreenSpace, 376, 1, false),
        ROW(m_reflectProbes, 380, 1, false),
        ROW(m_unseenByCamera, 384, 1, false),
        ROW(m_reserved3, 388, 1, false),
        ROW(m_outputAlphaInGBufferComposite, 392, 1, false),
        ROW(m_vertexColourToColour, 396, 1, false),
        ROW(m_reserved4, 400, 4, false),
        ROW(m_vertexColourToRoughness, 416, 1, false),
        ROW(m_vertexColourToAlpha, 420, 1, false),
        ROW(m_vertexColourToMetallicness, 424, 1, false),
        ROW(m_vertexColourToEmissiveness, 428, 1, false),
        ROW(m_colourCorrection, 432, 16, true),
        ROW(m_mappingMatrix, 496, 16, true),
        // Not stored: eleven slots of two pointers, then the two shading pointers.
        ROW(m_textures, 560, 44, false),
        ROW(m_shadingNodeDefines, 736, 2, false),
        ROW(m_shadingNode, 744, 2, false),
    };
#undef ROW
    EXPECT_EQ(sizeof(MaterialDescription), 752u);

    // The golden image: word k holds k + 0.25 for a float field, 1000 + k for an int one.
    std::vector<uint8_t> golden(MaterialDescription::kPlainSize);
    std::vector<bool> isFloat(MaterialDescription::kPlainSize / 4);
    size_t next = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.offset);
        EXPECT_EQ(row.offset, next); // no gap, no overlap
        next = row.offset + row.words * 4;
        for (size_t w = 0; w < row.words && row.offset < MaterialDescription::kPlainSize; ++w)
            isFloat[row.offset / 4 + w] = row.isFloat;
    }
    EXPECT_EQ(next, sizeof(MaterialDescription));
    for (size_t k = 0; k < isFloat.size(); ++k) {
        uint32_t bits = static_cast<uint32_t>(1000 + k);
        if (isFloat[k]) {
            const float value = static_cast<float>(k) + 0.25f;
            std::memcpy(&bits, &value, 4);
        }
        for (int b = 0; b < 4; ++b)
            golden[k * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
    }

    MaterialDescription record;
    std::memcpy(static_cast<void*>(&record), golden.data(), golden.size());
    EXPECT_EQ(record.m_colour[0], 0.25f);
    EXPECT_EQ(record.m_roughness, 16.25f);
    EXPECT_EQ(record.m_displacementCentred, 1022);
    EXPECT_EQ(record.m_uvCrop[3], 45.25f);
    EXPECT_EQ(record.m_lit, 1046);
    EXPECT_EQ(record.m_refractionIor, 57.25f);
    EXPECT_EQ(record.m_reflectRaytraced, 1092);
    EXPECT_EQ(record.m_reserved4[3], 1103);
    EXPECT_EQ(record.m_vertexColourToEmissiveness, 1107);
    EXPECT_EQ(record.m_colourCorrection.m[0][0], 108.25f);
    EXPECT_EQ(record.m_colourCorrection.m[3][2], 122.25f);
    EXPECT_EQ(record.m_mappingMatrix.m[3][3], 139.25f);
    ExpectEmptySlots(record);

    MaterialDescription copy;
    copy.CopyValues(record);
    std::vector<uint8_t> written(MaterialDescription::kPlainSize);
    std::memcpy(written.data(), &copy, written.size());
    EXPECT_EQ(written, golden);
}

// Whole-record copies and resets move pointers only; a released record holds nothing, so
// adding references afterwards changes no count.
TEST(MaterialDescriptionTest, CopiesResetsAndReleasesKeepReferenceCountsBalanced)
{
    auto* first = new FakeTexture();
    auto* second = new FakeTexture();
    FakeShadingNode shading;
    Core::NodeInput* input = reinterpret_cast<Core::NodeInput*>(&shading);
    MaterialDescription source;
    source.m_roughness = 0.125f;
    source.m_textures[MaterialDescription::kColourTexture] = {first, input};
    source.m_textures[MaterialDescription::kAmbientOcclusionMap] = {second, nullptr};
    source.m_shadingNodeDefines = "X";
    source.m_shadingNode = &shading;

    MaterialDescription copy;
    copy.CopyFrom(source);
    EXPECT_EQ(std::memcmp(&copy, &source, sizeof copy), 0);
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(second->GetRefCount(), 1u);

    copy.AddRefTextures();
    EXPECT_EQ(first->GetRefCount(), 2u);
    EXPECT_EQ(second->GetRefCount(), 2u);
    copy.ReleaseTextures();
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(second->GetRefCount(), 1u);
    for (const auto& slot : copy.m_textures)
        EXPECT_EQ(slot.m_texture, nullptr);
    EXPECT_EQ(copy.m_textures[MaterialDescription::kColourTexture].m_input, input); // inputs stay
    EXPECT_EQ(copy.m_shadingNode, &shading);
    copy.AddRefTextures();
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(second->GetRefCount(), 1u);

    source.Reset();
    EXPECT_EQ(first->GetRefCount(), 1u);
    first->Release();
    second->Release();
}

// Every default of the stored part, by file offset: the non-zero ones listed, every other
// word zero.
TEST(MaterialDescriptionTest, EveryStoredDefaultByOffset)
{
    std::vector<uint8_t> expected(MaterialDescription::kPlainSize, 0);
    const auto putFloat = [&](size_t offset, float value) { std::memcpy(&expected[offset], &value, 4); };
    const auto putInt = [&](size_t offset, int32_t value) { std::memcpy(&expected[offset], &value, 4); };
    for (size_t offset = 0; offset < 64; offset += 4)
        putFloat(offset, 1.0f); // the four colours
    const std::pair<size_t, float> floats[] = {
        {64, 0.5f},  {76, 1.0f},  {80, 0.5f},   {92, 1.0f},        {96, 1.0f},       {104, 1.0f},
        {108, 1.0f}, {112, 89.0f}, {116, 1.0f}, {124, 4.0f},       {132, 1.0f},      {136, 1.0f},
        {140, 1.0f}, {152, 1.0f}, {156, 1.0f},  {168, -1000000.0f}, {172, 1000000.0f}, {176, -1000000.0f},
        {180, 1000000.0f}, {228, 1.5f}, {236, 0.9f}, {344, 1.0f},
    };
    for (const auto& [offset, value] : floats)
        putFloat(offset, value);
    const std::pair<size_t, int32_t> ints[] = {
        {88, 1},  {184, 1}, {188, 1}, {216, 1}, {260, 2}, {280, 2}, {292, 2}, {296, 1}, {300, 1}, {348, 1},
        {352, 5}, {356, 5}, {360, 1}, {368, 1}, {372, 1}, {376, 1}, {380, 1}, {396, 1}, {420, 5},
    };
    for (const auto& [offset, value] : ints)
        putInt(offset, value);
    for (size_t matrix : {size_t(432), size_t(496)})
        for (size_t i = 0; i < 4; ++i)
            putFloat(matrix + i * 20, 1.0f); // identity diagonal

    const MaterialDescription record;
    std::vector<uint8_t> actual(MaterialDescription::kPlainSize);
    std::memcpy(actual.data(), &record, actual.size());
    for (size_t offset = 0; offset < actual.size(); offset += 4)
        EXPECT_EQ(std::memcmp(&actual[offset], &expected[offset], 4), 0) << "offset " << offset;
}
