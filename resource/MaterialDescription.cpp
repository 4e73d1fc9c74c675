#include "resource/MaterialDescription.h"

#include <cstddef>

namespace Orvane::OrvaneResource {

// The plain part is stored verbatim in object cache files: its offsets must not move.
static_assert(offsetof(MaterialDescription, m_roughness) == 64);
static_assert(offsetof(MaterialDescription, m_uvScale) == 136);
static_assert(offsetof(MaterialDescription, m_uvCrop) == 168);
static_assert(offsetof(MaterialDescription, m_lit) == 184);
static_assert(offsetof(MaterialDescription, m_refractionIor) == 228);
static_assert(offsetof(MaterialDescription, m_textureMipBias) == 312);
static_assert(offsetof(MaterialDescription, m_shadowCatcherColour) == 332);
static_assert(offsetof(MaterialDescription, m_maxDiffuseDepth) == 348);
static_assert(offsetof(MaterialDescription, m_reflectRaytraced) == 368);
static_assert(offsetof(MaterialDescription, m_reserved4) == 400);
static_assert(offsetof(MaterialDescription, m_vertexColourToEmissiveness) == 428);
static_assert(offsetof(MaterialDescription, m_colourCorrection) == 432);
static_assert(offsetof(MaterialDescription, m_mappingMatrix) == 496);
static_assert(offsetof(MaterialDescription, m_textures) == 560);

namespace {

void Set4(float* out, float a, float b, float c, float d)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

} // namespace

MaterialDescription::MaterialDescription() { Reset(); }

void MaterialDescription::ApplyDefaultSettings()
{
    Set4(m_colour, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(m_absorptionColour, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(m_specularColour, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(m_rimColour, 1.0f, 1.0f, 1.0f, 1.0f);
    m_roughness = 0.5f;
    m_metallicness = 0.0f;
    m_specularAnisotropy = 0.0f;
    m_specularity = 1.0f;
    m_displacement = 0.5f;
    m_displacementOffset = 0.0f;
    m_displacementCentred = 1;
    m_emissiveness = 1.0f;
    m_density = 1.0f;
    m_glowAmount = 0.0f;
    m_bakedDiffuseIntensity = 1.0f;
    m_normalSmoothness = 1.0f;
    m_smoothingAngle = 89.0f;
    m_normalMapStrength = 1.0f;
    m_alphaSortBias = 0.0f;
    m_rimFalloff = 4.0f;
    m_rimIntensity = 0.0f;
    m_fresnelDiffuseAmount = 1.0f;
    m_uvScale[0] = m_uvScale[1] = 1.0f;
    m_uvOffset[0] = m_uvOffset[1] = 0.0f;
    m_diffuseUvScale[0] = m_diffuseUvScale[1] = 1.0f;
    m_diffuseUvOffset[0] = m_diffuseUvOffset[1] = 0.0f;
    Set4(m_uvCrop, -1000000.0f, 1000000.0f, -1000000.0f, 1000000.0f);
    m_lit = 1;
    m_castsShadows = 1;
    m_reserved0 = 0;
    m_environmentMapping = 0;
    m_normalMapMode = 0;
    m_parallaxEnabled = 0;
    m_parallaxAmount = 0.0f;
    m_alphaMode = 0;
    m_blendMode = 1;
    m_reflections = 0;
    m_refractions = 0;
    m_refractionIor = 1.5f;
    m_reserved1 = 0.0f;
    m_absorption = 0.9f;
    m_invertNormalMask = 0;
    m_backfaceCullMode = 0;
    m_flipPolygons = 0;
    m_wireframe = 0;
    m_mappingType = 0;
    m_mappingSourceChannel = 2;
    m_mappingPerPixel = 0;
    m_uvCropEnabled = 0;
    m_rimLightingEnabled = 0;
    m_rimUseMaterialColour = 0;
    m_textureFilterMode = 2;
    m_textureWrapModeU = 0;
    m_textureWrapModeV = 0;
    m_diffuseTextureFilterMode = 2;
    m_diffuseTextureWrapModeU = 1;
    m_diffuseTextureWrapModeV = 1;
    m_uvRemapFiltering = 0;
    m_displacementFlags = 0;
    m_textureMipBias = 0.0f;
    m_diffuseMapAsAmbientOcclusion = 0;
    m_flatShadeColours = 0;
    m_colourMapAsSpecular = 0;
    m_shadowCatcher = 0;
    Set4(m_shadowCatcherColour, 0.0f, 0.0f, 0.0f, 1.0f);
    m_maxDiffuseDepth = 1;
    m_maxGlossyDepth = 5;
    m_maxRefractionDepth = 5;
    m_useGlobalRayDepth = 1;
    m_reserved2 = 0;
    m_reflectRaytraced = 1;
    m_reflectVoxelCone = 1;
    m_reflectScreenSpace = 1;
    m_reflectProbes = 1;
    m_unseenByCamera = 0;
    m_reserved3 = 0;
    m_outputAlphaInGBufferComposite = 0;
    m_vertexColourToColour = 1;
    for (int32_t& word : m_reserved4)
        word = 0;
    m_vertexColourToRoughness = 0;
    m_vertexColourToAlpha = 5;
    m_vertexColourToMetallicness = 0;
    m_vertexColourToEmissiveness = 0;
    m_colourCorrection = Core::Matrix4();
    m_mappingMatrix = Core::Matrix4();
}

void MaterialDescription::Reset()
{
    ApplyDefaultSettings();
    m_shadingNodeDefines = nullptr;
    m_shadingNode = nullptr;
    for (TextureInput& slot : m_textures)
        slot = TextureInput();
}

} // namespace Orvane::OrvaneResource
