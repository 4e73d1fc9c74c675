#include "resource/MaterialDescription.h"

#include "d3d11/Texture.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/lightwave/LwoFile.h"

#include <cstddef>
#include <cstring>
#include <string>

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
static_assert(offsetof(MaterialDescription, m_textures) == MaterialDescription::kPlainSize);
static_assert(offsetof(MaterialDescription, m_shadingNodeDefines) == 736);
static_assert(offsetof(MaterialDescription, m_shadingNode) == 744);
static_assert(sizeof(MaterialDescription) == 752);

namespace {

void Set4(float* out, float a, float b, float c, float d)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// The name the handler gives its generated default normal map.
constexpr const char* kGeneratedNormalMapName = "_generated_default_normalmap_";

// The file of a parameter's texture chain: that of the first image map whose clip the
// file lists; empty when there is none.
std::string ChainTextureFile(const LwoTexture* chain, const LwoFile* file)
{
    if (!file)
        return {};
    for (const LwoTexture* texture = chain; texture; texture = texture->m_next) {
        if (texture->m_type != LwoId("IMAP"))
            continue;
        for (const LwoClip* clip = file->m_clips; clip; clip = clip->m_next)
            if (clip->m_index == texture->m_imageMap.m_clip)
                return clip->m_fileName ? clip->m_fileName : "";
    }
    return {};
}

// Loads a parameter's texture file through the handler, with the normal-map flag and the
// object's path (relative texture paths resolve against it); null when there is no file
// or it does not load.
Core::BaseTexture* LoadChainTexture(const LwoTexture* chain, const LwoFile* file, BaseObjectLoaderHandler* handler,
                                    bool normalMap)
{
    const std::string path = ChainTextureFile(chain, file);
    if (path.empty() || !handler)
        return nullptr;
    const std::string objectPath = file->m_fileName ? file->m_fileName : "";
    return handler->LoadTexture(path, normalMap ? 1 : 0, objectPath);
}

} // namespace

MaterialDescription::MaterialDescription() { Reset(); }

void MaterialDescription::CopyValues(const MaterialDescription& source)
{
    if (&source != this)
        std::memcpy(static_cast<void*>(this), &source, kPlainSize);
}

void MaterialDescription::AddRefTextures()
{
    for (TextureInput& slot : m_textures)
        if (slot.m_texture)
            slot.m_texture->AddRef();
}

void MaterialDescription::ReleaseTextures()
{
    for (TextureInput& slot : m_textures) {
        if (slot.m_texture) {
            slot.m_texture->Release();
            slot.m_texture = nullptr;
        }
    }
}

void MaterialDescription::InitDefaultMaterialTextures(BaseObjectLoaderHandler* handler)
{
    m_textures[kColourTexture] = {handler ? handler->GetDefaultTexture() : nullptr, nullptr};
    m_textures[kNormalMap] = {handler ? handler->GetDefaultNormalMap() : nullptr, nullptr};
    for (const TextureSlot slot : {kDiffuseMap, kSpecularMap, kDisplacementMap, kRoughnessMap, kMetallicnessMap,
                                   kEmissivenessMap, kAmbientOcclusionMap})
        m_textures[slot] = TextureInput();
    m_emissiveness = 0.0f;
}

void MaterialDescription::FromModelSurface(const LwoSurface* surface, const LwoFile* file,
                                           BaseObjectLoaderHandler* handler)
{
    if (!surface)
        return;

    // Colour, or white under a colour texture that loads (else the handler's default).
    for (int i = 0; i < 3; ++i)
        m_colour[i] = surface->m_colour.m_value[i];
    Core::BaseTexture* colour = LoadChainTexture(surface->m_colour.m_textures, file, handler, false);
    if (colour)
        Set4(m_colour, 1.0f, 1.0f, 1.0f, 1.0f);
    else if (handler)
        colour = handler->GetDefaultTexture();
    m_textures[kColourTexture] = {colour, nullptr};

    // Diffuse and specular maps, loaded as colour textures; empty when there is none.
    m_textures[kDiffuseMap] = {LoadChainTexture(surface->m_diffuse.m_textures, file, handler, false), nullptr};
    m_textures[kSpecularMap] = {LoadChainTexture(surface->m_specularity.m_textures, file, handler, false), nullptr};

    // The normal-map chain when it has one, else the bump chain; the default normal map
    // when neither loads.
    const LwoTexture* normalChain = surface->m_normalMaps ? surface->m_normalMaps : surface->m_bump.m_textures;
    Core::BaseTexture* normal = LoadChainTexture(normalChain, file, handler, true);
    if (!normal && handler)
        normal = handler->GetDefaultNormalMap();
    m_textures[kNormalMap] = {normal, nullptr};

    // Alpha from the transparency: an image-mapped transparency asks for alpha to
    // coverage, a clearly transparent surface for blending.
    m_colour[3] = 1.0f - surface->m_transparency.m_value[0];
    const LwoTexture* transparency = surface->m_transparency.m_textures;
    m_alphaMode = transparency && transparency->m_type == LwoId("IMAP") ? 1 : 0;
    if (m_colour[3] < 0.99f)
        m_alphaMode = 2;

    m_emissiveness = surface->m_luminosity.m_value[0];
    m_specularity = surface->m_specularity.m_value[0];
    m_metallicness = surface->m_glossiness.m_value[0];

    // Tangent-space normal mapping only for a normal map of the model's own.
    if (normal && normal->GetName() != kGeneratedNormalMapName)
        m_normalMapMode = 1;
    // An unsmoothed surface keeps its facets.
    if (surface->m_smoothingAngle < 0.001f)
        m_normalSmoothness = 0.0f;
    // Double sided when the surface shows both sides, else front faces only.
    m_backfaceCullMode = surface->m_sides == 3 ? 0 : 2;
}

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
