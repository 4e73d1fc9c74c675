#include "fwd/MaterialParameters.h"

#include "Core/Renderer/NodeInput.h"
#include "fwd/NodeInput.h"
#include "resource/MaterialDescription.h"

#include <cfloat>
#include <cmath>
#include <iterator>

namespace Orvane::Fwd {

namespace {

void Set4(float* out, float a, float b, float c, float d)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

void Copy4(float* out, const float* in)
{
    for (int i = 0; i < 4; ++i)
        out[i] = in[i];
}

// The tolerance is a float, so that values a float step apart from 1e-4 decide alike
// on every platform.
bool Near(float a, float b)
{
    return std::fabs(a - b) < 1e-4f;
}

bool Near(const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (!Near(a[i], b[i]))
            return false;
    return true;
}

} // namespace

void MaterialParameters::Init()
{
    for (int i = 0; i < 3; ++i) {
        m_boundsMin[i] = FLT_MAX;
        m_boundsMax[i] = -FLT_MAX;
    }
    Set4(m_colour, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(m_specularColour, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(m_rimColour, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(m_absorptionColour, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(m_shadowCatcherColour, 0.0f, 0.0f, 0.0f, 1.0f);

    m_metallicness = 0.0f;
    m_specularity = 0.0f;
    m_roughness = 0.0f;
    m_anisotropy = 0.0f;
    m_luminosity = 0.0f;
    m_glowiness = 0.0f;
    m_density = 1.0f;
    m_rimFalloff = 5.0f;
    m_rimIntensity = 0.0f;
    m_bakedDiffuseIntensity = 1.0f;
    m_parallaxAmount = 0.0f;
    m_fresnelDiffuseAmount = 1.0f;

    m_environmentMaps = 0;
    m_subsurfaceScattering = 0;
    m_initSwitch = 1;
    m_raytracedReflections = 1;
    m_voxelConeReflections = 1;
    m_screenSpaceReflections = 1;
    m_probeReflections = 1;
    m_refractions = 0;
    m_indexOfRefraction = 1.5f;
    m_transparentDiffuse = 0.0f;
    m_refractionAmount = 0.9f;
    m_lit = 0;
    m_rimLighting = 0;
    m_rimUsesMaterialColour = 0;
    m_diffuseMapAsAmbientOcclusion = 0;
    m_shadowCatcher = 0;
    m_cullMode = 0;
    m_blendMode = 0;
    m_rayDepths[0] = 1;
    m_rayDepths[1] = 5;
    m_rayDepths[2] = 5;
    m_useGlobalRayDepths = 1;
    m_flipCulling = 0;
    m_singleSidedEmissive = 0;

    m_colourTexture = nullptr;
    m_textureIndex = -1;
}

void MaterialParameters::SetFromMaterial(const OrvaneResource::MaterialDescription& material)
{
    Copy4(m_colour, material.m_colour);
    Copy4(m_specularColour, material.m_specularColour);
    Copy4(m_rimColour, material.m_rimColour);
    Copy4(m_absorptionColour, material.m_absorptionColour);
    Copy4(m_shadowCatcherColour, material.m_shadowCatcherColour);

    m_metallicness = material.m_metallicness;
    m_specularity = material.m_specularity;
    m_roughness = material.m_roughness;
    m_anisotropy = material.m_specularAnisotropy;
    m_luminosity = material.m_emissiveness;
    m_glowiness = material.m_glowAmount;
    m_density = material.m_density;
    m_rimFalloff = material.m_rimFalloff;
    m_rimIntensity = material.m_rimIntensity;
    m_bakedDiffuseIntensity = material.m_bakedDiffuseIntensity;
    m_parallaxAmount = material.m_parallaxAmount;
    m_fresnelDiffuseAmount = material.m_fresnelDiffuseAmount;

    m_environmentMaps = material.m_environmentMapping;
    m_subsurfaceScattering = material.m_reserved0;
    m_reflections = material.m_reflections;
    m_raytracedReflections = material.m_reflectRaytraced;
    m_voxelConeReflections = material.m_reflectVoxelCone;
    m_screenSpaceReflections = material.m_reflectScreenSpace;
    m_probeReflections = material.m_reflectProbes;
    m_refractions = material.m_refractions;
    m_indexOfRefraction = material.m_refractionIor;
    m_transparentDiffuse = material.m_reserved1;
    m_refractionAmount = material.m_absorption;
    m_lit = material.m_lit;
    m_rimLighting = material.m_rimLightingEnabled;
    m_rimUsesMaterialColour = material.m_rimUseMaterialColour;
    m_diffuseMapAsAmbientOcclusion = material.m_diffuseMapAsAmbientOcclusion;
    m_shadowCatcher = material.m_shadowCatcher;
    m_cullMode = material.m_backfaceCullMode;
    m_blendMode = material.m_alphaMode;
    m_rayDepths[0] = material.m_maxDiffuseDepth;
    m_rayDepths[1] = material.m_maxGlossyDepth;
    m_rayDepths[2] = material.m_maxRefractionDepth;
    m_useGlobalRayDepths = material.m_useGlobalRayDepth;
    m_reservedWord = material.m_reserved2;
    m_flipCulling = material.m_flipPolygons;
    m_albedoAsSpecularColour = material.m_colourMapAsSpecular;
    m_singleSidedEmissive = material.m_reserved3;
    m_lastSwitch = material.m_unseenByCamera;

    m_colourTexture = material.m_textures[OrvaneResource::MaterialDescription::kColourTexture].m_texture;
    m_textureIndex = -1;
}

bool MaterialParameters::Equals(const MaterialParameters& other) const
{
    if (!Near(m_colour, other.m_colour, 4) || !Near(m_specularColour, other.m_specularColour, 3) ||
        !Near(m_rimColour, other.m_rimColour, 4) || !Near(m_absorptionColour, other.m_absorptionColour, 4) ||
        !Near(m_shadowCatcherColour, other.m_shadowCatcherColour, 4))
        return false;

    const float floats[] = {m_metallicness, m_specularity, m_roughness, m_anisotropy, m_luminosity,
                            m_glowiness, m_density, m_rimFalloff, m_rimIntensity, m_bakedDiffuseIntensity,
                            m_parallaxAmount, m_fresnelDiffuseAmount, m_indexOfRefraction,
                            m_transparentDiffuse, m_refractionAmount};
    const float otherFloats[] = {other.m_metallicness, other.m_specularity, other.m_roughness, other.m_anisotropy,
                                 other.m_luminosity, other.m_glowiness, other.m_density, other.m_rimFalloff,
                                 other.m_rimIntensity, other.m_bakedDiffuseIntensity, other.m_parallaxAmount,
                                 other.m_fresnelDiffuseAmount, other.m_indexOfRefraction,
                                 other.m_transparentDiffuse, other.m_refractionAmount};
    if (!Near(floats, otherFloats, static_cast<int>(std::size(floats))))
        return false;

    const int32_t ints[] = {m_environmentMaps, m_subsurfaceScattering, m_initSwitch, m_reflections,
                            m_raytracedReflections, m_voxelConeReflections, m_screenSpaceReflections,
                            m_probeReflections, m_refractions, m_lit, m_rimLighting, m_rimUsesMaterialColour,
                            m_diffuseMapAsAmbientOcclusion, m_shadowCatcher, m_cullMode, m_blendMode,
                            m_rayDepths[0], m_rayDepths[1], m_rayDepths[2], m_useGlobalRayDepths, m_reservedWord,
                            m_flipCulling, m_albedoAsSpecularColour, m_singleSidedEmissive, m_lastSwitch};
    const int32_t otherInts[] = {other.m_environmentMaps, other.m_subsurfaceScattering, other.m_initSwitch,
                                 other.m_reflections, other.m_raytracedReflections, other.m_voxelConeReflections,
                                 other.m_screenSpaceReflections, other.m_probeReflections, other.m_refractions,
                                 other.m_lit, other.m_rimLighting, other.m_rimUsesMaterialColour,
                                 other.m_diffuseMapAsAmbientOcclusion, other.m_shadowCatcher, other.m_cullMode,
                                 other.m_blendMode, other.m_rayDepths[0], other.m_rayDepths[1],
                                 other.m_rayDepths[2], other.m_useGlobalRayDepths, other.m_reservedWord,
                                 other.m_flipCulling, other.m_albedoAsSpecularColour, other.m_singleSidedEmissive,
                                 other.m_lastSwitch};
    for (size_t i = 0; i < std::size(ints); ++i)
        if (ints[i] != otherInts[i])
            return false;
    return true;
}

void RefreshMaterialTextures(OrvaneResource::MaterialDescription& material, bool update, RenderContext& context)
{
    using Material = OrvaneResource::MaterialDescription;
    for (uint32_t slot = 0; slot < Material::kTextureSlotCount; ++slot) {
        Material::TextureInput& entry = material.m_textures[slot];
        if (!entry.m_input)
            continue;
        if (update && slot != Material::kUVRemapTexture)
            NodeInput::RefreshConnectedImageOutputs(*entry.m_input);
        Core::BaseTexture* found = nullptr;
        for (uint32_t i = 0; i < entry.m_input->GetConnectionCount(); ++i)
            if (Core::BaseTexture* texture = NodeInput::EvaluateTexture(*entry.m_input, i, context))
                found = texture;
        if (found)
            entry.m_texture = found;
    }
}

} // namespace Orvane::Fwd
