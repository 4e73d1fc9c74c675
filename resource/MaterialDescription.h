#pragma once
// The one plain record that carries every setting of a material from where it is decided
// (material property sets, model-file surfaces, renderer nodes drawing their own geometry)
// to where it is drawn (uber-shader variant selection, the standard semantics, the packed
// GPU material parameters).
//
// Layout: a plain part of 560 bytes (colours, factors, modes, flags and two matrices; the
// object cache stores it byte for byte, so its offsets are a file format), then eleven
// texture slots, then the two pointers of procedural shading.
//
// The record never takes or drops texture references by itself: a holder that keeps
// textures alive adds and releases its references around the record; the render context
// and temporary copies only borrow. Whole-record copies are plain assignments.

#include "Core/Math/Matrix.h"

#include <cstddef>
#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
class NodeInput;
} // namespace Orvane::Core

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
class ShadingNode;
struct LwoFile;
struct LwoSurface;

class MaterialDescription {
public:
    // The eleven texture slots, in record order.
    enum TextureSlot : uint32_t {
        kColourTexture,
        kNormalMap,
        kDiffuseMap,
        kSpecularMap,
        kAlphaMap,
        kUVRemapTexture,
        kDisplacementMap,
        kRoughnessMap,
        kMetallicnessMap,
        kEmissivenessMap,
        kAmbientOcclusionMap,
        kTextureSlotCount
    };

    // A texture and the image input through which a node connected to the material's
    // source can supply it at draw time (neither owned; null when none).
    struct TextureInput {
        Core::BaseTexture* m_texture = nullptr;
        Core::NodeInput* m_input = nullptr;
    };

    // Every default of the plain part; all slots and both shading pointers null.
    MaterialDescription();

    // Writes every default of the plain part; slots and shading pointers are left alone.
    void ApplyDefaultSettings();
    // The defaults, then both shading pointers and all eleven slots cleared. Nothing is
    // released: a holder of references gives them back before.
    void Reset();
    // Copies every field of the source record, texture slots and shading pointers included
    // (no references change hands, as with any copy of the record).
    void CopyFrom(const MaterialDescription& source) { *this = source; }
    // Copies the plain part only; slots and shading pointers stay.
    void CopyValues(const MaterialDescription& source);

    // One reference more on every texture held in a slot, in slot order.
    void AddRefTextures();
    // One reference less on every texture held in a slot; each released slot's texture
    // becomes null (its input stays).
    void ReleaseTextures();

    // The record of the built-in default material: slot 0 the handler's default texture,
    // slot 1 its default normal map (both without input), slots 2, 3 and 6 to 10 cleared,
    // no emissiveness. Slots 4 and 5 are left alone. The textures come with the handler's
    // reference, which the record's holder keeps.
    void InitDefaultMaterialTextures(BaseObjectLoaderHandler* handler);
    // Fills the record from one surface of a parsed LightWave object: colour and colour
    // texture, diffuse and specular maps, the normal map (or bump map), alpha and alpha
    // mode from the transparency, luminosity, specularity and glossiness, the normal
    // smoothing of an unsmoothed surface and the culling of one-sided surfaces. Texture
    // files come from the file's image clips and load through the handler against the
    // file's own path (each texture with a reference the holder keeps); other fields keep
    // their values.
    void FromModelSurface(const LwoSurface* surface, const LwoFile* file, BaseObjectLoaderHandler* handler);

    // Bytes of the plain part, which the object cache stores as they are.
    static constexpr size_t kPlainSize = 560;

    // --- plain part (560 bytes) ------------------------------------------------------
    float m_colour[4];                  // base colour and alpha
    float m_absorptionColour[4];
    float m_specularColour[4];
    float m_rimColour[4];
    float m_roughness;
    float m_metallicness;
    float m_specularAnisotropy;
    float m_specularity;
    float m_displacement;               // displacement amount
    float m_displacementOffset;         // displacement bias
    int32_t m_displacementCentred;      // shaders get the offset minus 0.5 when set
    float m_emissiveness;               // luminosity
    float m_density;
    float m_glowAmount;
    float m_bakedDiffuseIntensity;
    float m_normalSmoothness;
    float m_smoothingAngle;             // degrees
    float m_normalMapStrength;
    float m_alphaSortBias;
    float m_rimFalloff;
    float m_rimIntensity;
    float m_fresnelDiffuseAmount;
    float m_uvScale[2];
    float m_uvOffset[2];
    float m_diffuseUvScale[2];
    float m_diffuseUvOffset[2];
    float m_uvCrop[4];                  // "UVCROP"
    int32_t m_lit;
    int32_t m_castsShadows;
    int32_t m_reserved0;                // passed on to the GPU material flags
    int32_t m_environmentMapping;
    int32_t m_normalMapMode;            // 0 off, 1 tangent space, 2 object space
    int32_t m_parallaxEnabled;
    float m_parallaxAmount;
    int32_t m_alphaMode;                // 0 opaque, 1 alpha to coverage, 2 blended, 3 transparent
    int32_t m_blendMode;
    int32_t m_reflections;
    int32_t m_refractions;
    float m_refractionIor;
    float m_reserved1;                  // passed on, clamped to 0..1, to the GPU record
    float m_absorption;
    int32_t m_invertNormalMask;         // bits 0-2: invert normal x, y, z
    int32_t m_backfaceCullMode;         // 0 double sided, 1 back faces, 2 front faces
    int32_t m_flipPolygons;
    int32_t m_wireframe;
    int32_t m_mappingType;              // "MAPPINGTYPE"; 0 keeps the mesh UVs
    int32_t m_mappingSourceChannel;     // "MAPPINGSOURCECHANNEL"
    int32_t m_mappingPerPixel;
    int32_t m_uvCropEnabled;
    int32_t m_rimLightingEnabled;
    int32_t m_rimUseMaterialColour;
    int32_t m_textureFilterMode;        // 0 point, 1 bilinear, 2 anisotropic
    int32_t m_textureWrapModeU;         // 0 repeat, 1 clamp, 2 black border, 3 mirror
    int32_t m_textureWrapModeV;
    int32_t m_diffuseTextureFilterMode;
    int32_t m_diffuseTextureWrapModeU;
    int32_t m_diffuseTextureWrapModeV;
    int32_t m_uvRemapFiltering;
    int32_t m_displacementFlags;        // bit 0 polygon UVs, bit 1 fix tessellation seams
    float m_textureMipBias;             // colour-texture mip bias
    int32_t m_diffuseMapAsAmbientOcclusion;
    int32_t m_flatShadeColours;
    int32_t m_colourMapAsSpecular;
    int32_t m_shadowCatcher;
    float m_shadowCatcherColour[4];
    int32_t m_maxDiffuseDepth;
    int32_t m_maxGlossyDepth;
    int32_t m_maxRefractionDepth;
    int32_t m_useGlobalRayDepth;
    int32_t m_reserved2;                // carried along
    int32_t m_reflectRaytraced;
    int32_t m_reflectVoxelCone;
    int32_t m_reflectScreenSpace;
    int32_t m_reflectProbes;
    int32_t m_unseenByCamera;
    int32_t m_reserved3;                // passed on to the GPU material flags
    int32_t m_outputAlphaInGBufferComposite;
    int32_t m_vertexColourToColour;     // vertex-colour modes 0-9
    int32_t m_reserved4[4];
    int32_t m_vertexColourToRoughness;
    int32_t m_vertexColourToAlpha;
    int32_t m_vertexColourToMetallicness;
    int32_t m_vertexColourToEmissiveness;
    Core::Matrix4 m_colourCorrection;   // "COLOURCORRECTIONTRANSFORM"
    Core::Matrix4 m_mappingMatrix;      // projection of a connected mapping node

    // --- texture slots ---------------------------------------------------------------
    TextureInput m_textures[kTextureSlotCount];

    // --- procedural shading (never owned) ----------------------------------------------
    // Extra defines of a connected shading-node graph; null for none.
    const char* m_shadingNodeDefines;
    ShadingNode* m_shadingNode;
};

// The name the mesh-object code gives the record; the same type.
using MaterialSettings = MaterialDescription;

} // namespace Orvane::OrvaneResource
