#include "fwd/MaterialGPUData.h"
#include "fwd/MaterialParameters.h"
#include "resource/MaterialDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Orvane;
using Fwd::MaterialParameters;
using Fwd::MaterialProperties;

namespace {

MaterialParameters Defaults()
{
    MaterialParameters parameters;
    parameters.Init();
    parameters.SetFromMaterial(OrvaneResource::MaterialDescription());
    return parameters;
}

MaterialProperties Pack(const MaterialParameters& parameters)
{
    MaterialProperties packed{};
    Fwd::PackMaterialGPUData(packed, parameters);
    return packed;
}

constexpr uint32_t kDepthBits = 0xFFFC0000u; // the three ray-depth limits

} // namespace

TEST(MaterialGPUDataTest, PackingCases)
{
    struct Case {
        std::string name;
        std::function<void(MaterialParameters&)> change;
        std::function<void(const MaterialProperties&)> check;
    };
    const std::vector<Case> cases = {
        {"ray depths are clamped into their bits",
         [](MaterialParameters& p) {
             p.m_rayDepths[0] = 20;
             p.m_rayDepths[1] = 40;
             p.m_rayDepths[2] = 40;
         },
         [](const MaterialProperties& g) { EXPECT_EQ(g.m_flag & kDepthBits, 15u << 28 | 31u << 23 | 31u << 18); }},
        {"absorption is one minus, saturated",
         [](MaterialParameters& p) {
             const float absorption[4] = {0.2f, 1.5f, -0.5f, 0.7f};
             std::copy(absorption, absorption + 4, p.m_absorptionColour);
         },
         [](const MaterialProperties& g) {
             EXPECT_FLOAT_EQ(g.m_absorptionColour[0], 0.8f);
             EXPECT_EQ(g.m_absorptionColour[1], 0.0f);
             EXPECT_EQ(g.m_absorptionColour[2], 1.0f);
             EXPECT_FLOAT_EQ(g.m_absorptionColour[3], 0.7f);
         }},
        {"transparent without reflections drops the reflection kinds",
         [](MaterialParameters& p) {
             p.m_blendMode = 3;
             p.m_reflections = 0;
             p.m_raytracedReflections = 1;
         },
         [](const MaterialProperties& g) {
             EXPECT_TRUE(g.m_flag & Fwd::kMaterialTransparent);
             EXPECT_FALSE(g.m_flag & Fwd::kMaterialRaytracedReflections);
             EXPECT_FALSE(g.m_flag & Fwd::kMaterialReflections);
             EXPECT_TRUE(g.m_flag & Fwd::kMaterialLit);
         }},
        {"reflections carry their kinds",
         [](MaterialParameters& p) {
             p.m_reflections = 1;
             p.m_voxelConeReflections = 0;
         },
         [](const MaterialProperties& g) {
             EXPECT_EQ(g.m_flag & 0x7804u, 0x4u | 0x800u | 0x2000u | 0x4000u);
         }},
        {"cull mode 1 becomes 2 under flip-culling",
         [](MaterialParameters& p) {
             p.m_cullMode = 1;
             p.m_flipCulling = 1;
         },
         [](const MaterialProperties& g) { EXPECT_EQ(g.m_cullMode, 2u); }},
        {"cull mode 2 becomes 1 under flip-culling, and the last switch adds its bit",
         [](MaterialParameters& p) {
             p.m_cullMode = 2;
             p.m_flipCulling = 1;
             p.m_lastSwitch = 1;
         },
         [](const MaterialProperties& g) { EXPECT_EQ(g.m_cullMode, 1u + 0x40000u); }},
        {"cull mode 0 stays under flip-culling",
         [](MaterialParameters& p) { p.m_flipCulling = 1; },
         [](const MaterialProperties& g) { EXPECT_EQ(g.m_cullMode, 0u); }},
        {"specularity is squared",
         [](MaterialParameters& p) { p.m_specularity = 0.5f; },
         [](const MaterialProperties& g) { EXPECT_FLOAT_EQ(g.m_specularity, 0.25f); }},
        {"density below 0 packs as 0",
         [](MaterialParameters& p) { p.m_density = -2.0f; },
         [](const MaterialProperties& g) { EXPECT_EQ(g.m_density, 0.0f); }},
        {"the shadow catcher takes its colour",
         [](MaterialParameters& p) {
             p.m_shadowCatcher = 1;
             p.m_shadowCatcherColour[0] = 0.25f;
         },
         [](const MaterialProperties& g) {
             EXPECT_EQ(g.m_colour[0], 0.25f);
             EXPECT_EQ(g.m_colour[3], 1.0f);
             EXPECT_TRUE(g.m_flag & Fwd::kMaterialShadowCatcher);
         }},
        {"alpha to coverage and the other switches",
         [](MaterialParameters& p) {
             p.m_blendMode = 1;
             p.m_subsurfaceScattering = 1;
             p.m_albedoAsSpecularColour = 1;
             p.m_singleSidedEmissive = 1;
             p.m_transparentDiffuse = 3.0f;
             p.m_textureIndex = 7;
         },
         [](const MaterialProperties& g) {
             EXPECT_TRUE(g.m_flag & Fwd::kMaterialAlphaToCoverage);
             EXPECT_TRUE(g.m_flag & Fwd::kMaterialSubsurfaceScattering);
             EXPECT_TRUE(g.m_flag & Fwd::kMaterialAlbedoAsSpecularColour);
             EXPECT_TRUE(g.m_flag & Fwd::kMaterialSingleSidedEmissive);
             EXPECT_EQ(g.m_transparentDiffuse, 1.0f);
             EXPECT_EQ(g.m_textureIndex, 7u);
         }},
        {"negative ray depths pack as 0",
         [](MaterialParameters& p) { p.m_rayDepths[0] = -1; },
         [](const MaterialProperties& g) { EXPECT_EQ(g.m_flag >> 28, 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialParameters parameters = Defaults();
        c.change(parameters);
        c.check(Pack(parameters));
    }
}

TEST(MaterialGPUDataTest, DefaultMaterialPacksItsDefaults)
{
    const MaterialProperties g = Pack(Defaults());
    EXPECT_EQ(g.m_colour[0], 1.0f);
    EXPECT_FLOAT_EQ(g.m_roughness, 0.5f);
    EXPECT_EQ(g.m_specularity, 1.0f);
    EXPECT_FLOAT_EQ(g.m_refractionIOR, 1.5f);
    EXPECT_FLOAT_EQ(g.m_refractionAmount, 0.9f);
    EXPECT_EQ(g.m_textureIndex, 0xFFFFFFFFu);
    // Lit, global ray depths and the depths 1, 5, 5.
    EXPECT_EQ(g.m_flag, 0x1u | 0x400u | 1u << 28 | 5u << 23 | 5u << 18);
}
