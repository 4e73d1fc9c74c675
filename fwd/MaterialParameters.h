#pragma once
// The per-draw material record that the render manager de-duplicates (Equals) and packs
// into the material-parameters buffer: the colours, factors, switches and ray depths of a
// material description, its colour texture, and the bounds of everything drawn with it.

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::OrvaneResource {
class MaterialDescription;
}

namespace Orvane::Fwd {

class RenderContext;

struct MaterialParameters {
    // Every field except `m_reflections`, `m_reservedWord`, `m_albedoAsSpecularColour` and
    // `m_lastSwitch`, which keep what they hold.
    void Init();
    // Every field of the colours to the colour texture from the description; the texture
    // index becomes -1. The bounds and the init-only switch are left as they are.
    void SetFromMaterial(const OrvaneResource::MaterialDescription& material);
    // Whether every field from the colours to the last switch matches, floats within an
    // absolute difference below 1e-4, integers exactly. The bounds, the specular colour's
    // fourth value, the texture and the texture index are not compared.
    bool Equals(const MaterialParameters& other) const;

    float m_boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};

    float m_colour[4] = {};
    float m_specularColour[4] = {};
    float m_rimColour[4] = {};
    float m_absorptionColour[4] = {};
    float m_shadowCatcherColour[4] = {};

    float m_metallicness = 0.0f;
    float m_specularity = 0.0f;
    float m_roughness = 0.0f;
    float m_anisotropy = 0.0f;
    float m_luminosity = 0.0f;
    float m_glowiness = 0.0f;
    float m_density = 0.0f;
    float m_rimFalloff = 0.0f;
    float m_rimIntensity = 0.0f;
    float m_bakedDiffuseIntensity = 0.0f;
    float m_parallaxAmount = 0.0f;
    float m_fresnelDiffuseAmount = 0.0f;

    int32_t m_environmentMaps = 0;
    int32_t m_subsurfaceScattering = 0;
    int32_t m_initSwitch = 0;         // set by Init only
    int32_t m_reflections = 0;
    int32_t m_raytracedReflections = 0;
    int32_t m_voxelConeReflections = 0;
    int32_t m_screenSpaceReflections = 0;
    int32_t m_probeReflections = 0;
    int32_t m_refractions = 0;
    float m_indexOfRefraction = 0.0f;
    float m_transparentDiffuse = 0.0f;
    float m_refractionAmount = 0.0f;
    int32_t m_lit = 0;
    int32_t m_rimLighting = 0;
    int32_t m_rimUsesMaterialColour = 0;
    int32_t m_diffuseMapAsAmbientOcclusion = 0;
    int32_t m_shadowCatcher = 0;
    int32_t m_cullMode = 0;
    int32_t m_blendMode = 0;          // 1 alpha to coverage, 3 transparent
    int32_t m_rayDepths[3] = {0, 0, 0}; // diffuse, glossy, refraction
    int32_t m_useGlobalRayDepths = 0;
    int32_t m_reservedWord = 0;
    int32_t m_flipCulling = 0;        // cull modes 1 and 2 exchanged when packed
    int32_t m_albedoAsSpecularColour = 0;
    int32_t m_singleSidedEmissive = 0;
    int32_t m_lastSwitch = 0;

    Core::BaseTexture* m_colourTexture = nullptr;
    int32_t m_textureIndex = -1;      // the frame's texture slot, assigned by the render manager
};

// Refreshes the eleven texture slots of a material from the nodes connected to their
// inputs: each slot takes the texture of the last active connected node that has one at the
// context's time, and keeps what it had when none has. With `update` the connected image
// nodes first make their outputs ready (all slots but the UV-remap texture).
void RefreshMaterialTextures(OrvaneResource::MaterialDescription& material, bool update, RenderContext& context);

} // namespace Orvane::Fwd
