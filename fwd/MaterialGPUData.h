#pragma once
// The GPU form of a material's parameters: one element of the material-parameters buffer
// and the standard semantics "CURRENTMATERIALPARAMETERS" and "CURRENTMATERIALPARAMETERS2".
// Its layout is shared with the effects' "MaterialProperties" structure.

#include <cstdint>

namespace Orvane::Fwd {

struct MaterialParameters;

struct MaterialProperties {
    float m_colour[4];
    float m_specularColour[4];
    float m_rimColour[4];
    float m_absorptionColour[4];
    float m_metallicness;
    float m_roughness;
    float m_specularity;
    float m_specularAnisotropy;
    float m_luminosity;
    float m_glowiness;
    float m_density;
    float m_rimLightingIntensity;
    float m_rimLightingFalloff;
    uint32_t m_textureIndex;
    uint32_t m_flag;
    float m_bakedDiffuseIntensity;
    float m_refractionIOR;
    float m_refractionAmount;
    uint32_t m_cullMode;
    float m_transparentDiffuse;
    float m_fresnelDiffuseAmount;
};
static_assert(sizeof(MaterialProperties) == 132, "the effects' MaterialProperties is 132 bytes");

// Flag bits of MaterialProperties::m_flag.
enum MaterialFlag : uint32_t {
    kMaterialLit = 0x1,
    kMaterialSubsurfaceScattering = 0x2,
    kMaterialReflections = 0x4,
    kMaterialRefractions = 0x8,
    kMaterialEnvironmentMaps = 0x10,
    kMaterialRimLighting = 0x20,
    kMaterialDiffuseMapAsAmbientOcclusion = 0x40,
    kMaterialRimUsesMaterialColour = 0x80,
    kMaterialShadowCatcher = 0x100,
    kMaterialAlphaToCoverage = 0x200,
    kMaterialUseGlobalRayDepths = 0x400,
    kMaterialRaytracedReflections = 0x800,
    kMaterialVoxelConeReflections = 0x1000,
    kMaterialScreenSpaceReflections = 0x2000,
    kMaterialProbeReflections = 0x4000,
    kMaterialTransparent = 0x8000,
    kMaterialAlbedoAsSpecularColour = 0x10000,
    kMaterialSingleSidedEmissive = 0x20000,
};
// Added to the cull mode when the record's last switch is set.
constexpr uint32_t kMaterialCullModeLastSwitch = 0x40000;

// Packs the record: the shadow-catcher colour replaces the colour when the shadow catcher
// is on; absorption as saturate(1 - rgb) and alpha; specularity squared; density not below
// 0; transparent diffuse clamped to 0..1; cull modes 1 and 2 exchanged under flip-culling;
// the switches as flags and the three ray-depth limits (at most 15, 31, 31) in the top bits.
void PackMaterialGPUData(MaterialProperties& destination, const MaterialParameters& parameters);

} // namespace Orvane::Fwd
