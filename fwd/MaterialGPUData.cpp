#include "fwd/MaterialGPUData.h"

#include "fwd/MaterialParameters.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace {

float Saturate(float value) { return std::clamp(value, 0.0f, 1.0f); }

uint32_t RayDepth(int32_t value, int32_t limit)
{
    // Negative limits pack as 0 rather than spilling into the neighbouring bits.
    return static_cast<uint32_t>(std::clamp(value, 0, limit));
}

} // namespace

void PackMaterialGPUData(MaterialProperties& destination, const MaterialParameters& p)
{
    const float* colour = p.m_shadowCatcher ? p.m_shadowCatcherColour : p.m_colour;
    std::copy(colour, colour + 4, destination.m_colour);
    std::copy(p.m_specularColour, p.m_specularColour + 4, destination.m_specularColour);
    std::copy(p.m_rimColour, p.m_rimColour + 4, destination.m_rimColour);
    destination.m_absorptionColour[0] = Saturate(1.0f - p.m_absorptionColour[0]);
    destination.m_absorptionColour[1] = Saturate(1.0f - p.m_absorptionColour[1]);
    destination.m_absorptionColour[2] = Saturate(1.0f - p.m_absorptionColour[2]);
    destination.m_absorptionColour[3] = p.m_absorptionColour[3];

    destination.m_metallicness = p.m_metallicness;
    destination.m_roughness = p.m_roughness;
    destination.m_specularity = p.m_specularity * p.m_specularity;
    destination.m_specularAnisotropy = p.m_anisotropy;
    destination.m_luminosity = p.m_luminosity;
    destination.m_glowiness = p.m_glowiness;
    destination.m_density = std::max(p.m_density, 0.0f);
    destination.m_rimLightingIntensity = p.m_rimIntensity;
    destination.m_rimLightingFalloff = p.m_rimFalloff;
    destination.m_textureIndex = static_cast<uint32_t>(p.m_textureIndex);
    destination.m_bakedDiffuseIntensity = p.m_bakedDiffuseIntensity;
    destination.m_refractionIOR = p.m_indexOfRefraction;
    destination.m_refractionAmount = p.m_refractionAmount;
    destination.m_fresnelDiffuseAmount = p.m_fresnelDiffuseAmount;
    destination.m_transparentDiffuse = Saturate(p.m_transparentDiffuse);

    uint32_t cullMode = static_cast<uint32_t>(p.m_cullMode);
    if (p.m_flipCulling) {
        if (cullMode == 1)
            cullMode = 2;
        else if (cullMode == 2)
            cullMode = 1;
    }
    if (p.m_lastSwitch)
        cullMode += kMaterialCullModeLastSwitch;
    destination.m_cullMode = cullMode;

    uint32_t flag = 0;
    if (p.m_lit)
        flag |= kMaterialLit;
    if (p.m_subsurfaceScattering)
        flag |= kMaterialSubsurfaceScattering;
    if (p.m_reflections) {
        flag |= kMaterialReflections;
        if (p.m_raytracedReflections)
            flag |= kMaterialRaytracedReflections;
        if (p.m_voxelConeReflections)
            flag |= kMaterialVoxelConeReflections;
        if (p.m_screenSpaceReflections)
            flag |= kMaterialScreenSpaceReflections;
        if (p.m_probeReflections)
            flag |= kMaterialProbeReflections;
    }
    if (p.m_refractions)
        flag |= kMaterialRefractions;
    if (p.m_environmentMaps)
        flag |= kMaterialEnvironmentMaps;
    if (p.m_rimLighting)
        flag |= kMaterialRimLighting;
    if (p.m_rimUsesMaterialColour)
        flag |= kMaterialRimUsesMaterialColour;
    if (p.m_diffuseMapAsAmbientOcclusion)
        flag |= kMaterialDiffuseMapAsAmbientOcclusion;
    if (p.m_shadowCatcher)
        flag |= kMaterialShadowCatcher;
    if (p.m_blendMode == 1)
        flag |= kMaterialAlphaToCoverage;
    if (p.m_useGlobalRayDepths)
        flag |= kMaterialUseGlobalRayDepths;
    if (p.m_blendMode == 3)
        flag |= kMaterialTransparent;
    if (p.m_albedoAsSpecularColour)
        flag |= kMaterialAlbedoAsSpecularColour;
    if (p.m_singleSidedEmissive)
        flag |= kMaterialSingleSidedEmissive;
    flag |= RayDepth(p.m_rayDepths[0], 15) << 28;
    flag |= RayDepth(p.m_rayDepths[1], 31) << 23;
    flag |= RayDepth(p.m_rayDepths[2], 31) << 18;
    destination.m_flag = flag;
}

} // namespace Orvane::Fwd
