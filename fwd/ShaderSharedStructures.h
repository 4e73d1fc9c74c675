#pragma once
// C++ mirrors of the GPU records and constants that the effects take from the built-in header
// "ShaderSharedStructures.h" (and the stream identifiers of "ShaderStreams.h"). Field names,
// order and offsets are those of the HLSL; the assertions below pin them, and the effect
// tests compare them with the compiled effects' reflection.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Orvane::Fwd {

// ---- Materials ---------------------------------------------------------------------------

// One element of the material-parameters buffer.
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
static_assert(offsetof(MaterialProperties, m_metallicness) == 64);
static_assert(offsetof(MaterialProperties, m_textureIndex) == 100);
static_assert(offsetof(MaterialProperties, m_flag) == 104);
static_assert(offsetof(MaterialProperties, m_cullMode) == 120);
static_assert(offsetof(MaterialProperties, m_fresnelDiffuseAmount) == 128);

// Flag bits of MaterialProperties::m_flag (MATERIAL_FLAG_*).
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
// The three ray-depth limits in the top bits of m_flag (MATERIAL_RAYDEPTH*_SHIFT and _MASK).
constexpr uint32_t kMaterialRayDepthShift[3] = {28, 23, 18};
constexpr uint32_t kMaterialRayDepthMask[3] = {0xF, 0x1F, 0x1F};
// Added to the cull mode when the record's last switch is set.
constexpr uint32_t kMaterialCullModeLastSwitch = 0x40000;
// Elements of the material-parameters buffer.
constexpr uint32_t kMaxMaterialProperties = 128;

// ---- Forward lighting --------------------------------------------------------------------

enum LightFlags : uint32_t {
    kLightFlagApplyBakedShadows = 0x1,         // LIGHTFLAGS_APPLYBAKEDSHADOWS
    kLightFlagInverseSquareAttenuation = 0x2,  // LIGHTFLAGS_INVRSQRDATTENUATION
    kLightFlagPBL = 0x4,                       // LIGHTFLAGS_PBL
    kLightFlagVaryingPenumbra = 0x8,           // LIGHTFLAGS_VARYINGPENUMBRA
    kLightFlagAttenuationTurbulence = 0x10,    // LIGHTFLAGS_ATTENUATIONTURBULENCE
    kLightFlagIESProfile = 0x20,               // LIGHTFLAGS_IESPROFILE
    kLightFlagDisableConeAttenuation = 0x40,   // LIGHTFLAGS_DISABLE_CONE_ATTENUATION
    kLightFlagInvertShadows = 0x80,            // LIGHTFLAGS_INVERT_SHADOWS
    kLightFlagAreaLightSingleSided = 0x100,    // LIGHTFLAGS_AREALIGHT_SINGLESIDED
    kLightFlagShadowVolume = 0x200,            // LIGHTFLAGS_SHADOWVOLUME
    kLightFlagNoDiffuse = 0x400,               // LIGHTFLAGS_NODIFFUSE
    kLightFlagNoSpecular = 0x800,              // LIGHTFLAGS_NOSPECULAR
};
// Bits 16..31 of a deferred light's flags: the byte of the packed tile shadow buffer that
// holds its shadow (LIGHTFLAGS_SHADOWCHANNEL_SHIFT).
constexpr uint32_t kLightFlagShadowChannelShift = 16;

constexpr uint32_t kMaxForwardDirectionalLights = 4;
constexpr uint32_t kMaxForwardPointLights = 16;
constexpr uint32_t kMaxForwardSpotLights = 16;
constexpr uint32_t kMaxForwardAreaLights = 16;
constexpr uint32_t kMaxForwardAmbientLights = 8;
constexpr uint32_t kMaxForwardEnvmaps = 4;
// m_shadowMapIndex of a spot light without a shadow-map slice (FORWARD_NO_SHADOWMAP).
constexpr uint32_t kForwardNoShadowMap = 0xFFFFFFFFu;

struct ForwardDirectionalLight {
    float m_colour[4];
    float m_direction[3];
    float m_pad0;
    uint32_t m_affectedObjectsMask[4];
};
static_assert(sizeof(ForwardDirectionalLight) == 48);

struct ForwardPointLight {
    float m_colour[4];
    float m_position[3];
    float m_attenuationInner;
    float m_attenuationOuter;
    float m_falloffPower;
    uint32_t m_flags;
    float m_pad0;
    uint32_t m_affectedObjectsMask[4];
};
static_assert(sizeof(ForwardPointLight) == 64);
static_assert(offsetof(ForwardPointLight, m_flags) == 40);

struct ForwardSpotLight {
    float m_shadowMapTransform[16];
    float m_colour[4];
    float m_position[3];
    float m_attenuationInner;
    float m_direction[3];
    float m_attenuationOuter;
    float m_spotAngleInner;
    float m_spotAngleOuter;
    uint32_t m_shadowMapIndex;
    float m_shadowMapFarPlane;
    float m_falloffPower;
    float m_penumbraPower;
    uint32_t m_flags;
    float m_pad0;
    uint32_t m_affectedObjectsMask[4];
};
static_assert(sizeof(ForwardSpotLight) == 160);
static_assert(offsetof(ForwardSpotLight, m_direction) == 96);
static_assert(offsetof(ForwardSpotLight, m_shadowMapIndex) == 120);
static_assert(offsetof(ForwardSpotLight, m_flags) == 136);

struct ForwardAreaLight {
    float m_worldToLocal[16];
    float m_colour[4];
    float m_areaLightScale[2];
    float m_attenuationInner;
    float m_attenuationOuter;
    float m_falloffPower;
    uint32_t m_flags;
    float m_pad0;
    float m_pad1;
    uint32_t m_affectedObjectsMask[4];
};
static_assert(sizeof(ForwardAreaLight) == 128);
static_assert(offsetof(ForwardAreaLight, m_flags) == 100);

struct ForwardAmbientLight {
    float m_colour[4];
    uint32_t m_affectedObjectsMask[4];
};
static_assert(sizeof(ForwardAmbientLight) == 32);

struct ForwardEnvmap {
    float m_world[16];
    float m_brightness;
    uint32_t m_cubemapIndex;
    uint32_t m_mode;
    float m_pad0;
};
static_assert(sizeof(ForwardEnvmap) == 80);

// The forward-lighting constant buffer ("ForwardRenderLightBuffer").
struct ForwardLightingConstantBufferStruct {
    ForwardDirectionalLight m_directionalLights[kMaxForwardDirectionalLights];
    ForwardPointLight m_pointLights[kMaxForwardPointLights];
    ForwardSpotLight m_spotLights[kMaxForwardSpotLights];
    ForwardAreaLight m_areaLights[kMaxForwardAreaLights];
    ForwardAmbientLight m_ambientLights[kMaxForwardAmbientLights];
    ForwardEnvmap m_envmaps[kMaxForwardEnvmaps];
    float m_ambientColour[4];
    uint32_t m_numDirectionalLights;
    uint32_t m_numPointLights;
    uint32_t m_numSpotLights;
    uint32_t m_numAreaLights;
    uint32_t m_numAmbientLights;
    uint32_t m_numEnvmaps;
    uint32_t m_pad0;
    uint32_t m_pad1;
};
static_assert(sizeof(ForwardLightingConstantBufferStruct) == 6448);
static_assert(offsetof(ForwardLightingConstantBufferStruct, m_pointLights) == 192);
static_assert(offsetof(ForwardLightingConstantBufferStruct, m_spotLights) == 1216);
static_assert(offsetof(ForwardLightingConstantBufferStruct, m_areaLights) == 3776);
static_assert(offsetof(ForwardLightingConstantBufferStruct, m_ambientLights) == 5824);
static_assert(offsetof(ForwardLightingConstantBufferStruct, m_envmaps) == 6080);
static_assert(offsetof(ForwardLightingConstantBufferStruct, m_ambientColour) == 6400);
static_assert(offsetof(ForwardLightingConstantBufferStruct, m_numDirectionalLights) == 6416);
static_assert(offsetof(ForwardLightingConstantBufferStruct, m_pad0) == 6440);

// ---- Deferred lighting -------------------------------------------------------------------

// Light types (LIGHT_TYPE_*), the value of a light record's type and of DeferredLight::m_lightType.
enum LightType : uint32_t {
    kLightTypeDirectional = 0,    // LIGHT_TYPE_DIRECTIONAL
    kLightTypePoint = 1,          // LIGHT_TYPE_POINT
    kLightTypeSpot = 2,           // LIGHT_TYPE_SPOT
    kLightTypeArea = 3,           // LIGHT_TYPE_AREA
    kLightTypeOmniAmbient = 4,    // LIGHT_TYPE_OMNIAMBIENT
    kLightTypeEnvmapLight = 5,    // LIGHT_TYPE_ENVMAPLIGHT
    kLightTypeHemisphereLight = 6, // LIGHT_TYPE_HEMISPHERELIGHT
    kLightTypeMultiPoint = 7,     // LIGHT_TYPE_MULTIPOINT
    kLightTypeMeshArea = 8,       // LIGHT_TYPE_MESHAREA
    kLightTypeSky = 9,            // LIGHT_TYPE_SKY
    kLightTypeShadowVolume = 10,  // LIGHT_TYPE_SHADOWVOLUME
};

constexpr uint32_t kTileSize = 8;                    // TILE_SIZE: pixels per tile side
constexpr float kInitialTileZMax = 10000.0f;         // INITIAL_TILE_ZMAX
constexpr uint32_t kDeferredCSWavefrontSize = 256;   // DEFERRED_CS_WAVEFRONT_SIZE
constexpr uint32_t kTileFlagsHasMSAA = 0x100;        // TILE_FLAGS_HASMSAA
constexpr uint32_t kNumDiscSamples = 256;            // NUM_DISC_SAMPLES: float4 entries of "PoissonSamplesBuffer"
constexpr uint32_t kMaxDeferredLights = 128;         // MAX_DEFERRED_LIGHTS: records per light buffer
constexpr uint32_t kDeferredLightBatchSize = 4;      // DEFERRED_LIGHT_BATCH_SIZE: records of "DEFERREDLIGHTBATCH"

// One light as the deferred passes read it (stride 512). Every matrix holds the engine's
// row-vector matrix transposed, which an HLSL float4x4 (column-major by default) reads back
// as the engine matrix, so shaders use mul(v, M) unchanged.
struct DeferredLight {
    float m_worldTransform[16];
    float m_shadowTransform[16];
    float m_viewToLocalTransform[16];
    float m_viewTransform[16];
    float m_viewProjectionTransform[16];
    float m_colour[4];
    float m_shadowColour[4];
    float m_ambientColour[4];
    float m_position[3];
    float m_attenuationInner;
    float m_direction[3];
    float m_attenuationOuter;
    float m_coneAngleCosInner;
    float m_coneAngleCosOuter;
    float m_shadowAmount;
    float m_shadowBluriness;
    uint32_t m_lightType;
    float m_tanConeAngle;
    float m_scatterAmount;
    uint32_t m_flags;
    float m_areaLightScale[3];
    float m_falloffPower;
    float m_penumbraFalloffPower;
    float m_invProjXY;
    float m_pad0;
    float m_pad1;
    uint32_t m_affectedObjectsMask[4];
    uint32_t m_bakedObjectIdsMask[4];
    float m_backProjectProperties[4];
};
static_assert(sizeof(DeferredLight) == 512, "the effects' DeferredLight is 512 bytes");
static_assert(offsetof(DeferredLight, m_shadowTransform) == 64);
static_assert(offsetof(DeferredLight, m_viewToLocalTransform) == 128);
static_assert(offsetof(DeferredLight, m_viewTransform) == 192);
static_assert(offsetof(DeferredLight, m_viewProjectionTransform) == 256);
static_assert(offsetof(DeferredLight, m_colour) == 320);
static_assert(offsetof(DeferredLight, m_shadowColour) == 336);
static_assert(offsetof(DeferredLight, m_ambientColour) == 352);
static_assert(offsetof(DeferredLight, m_position) == 368);
static_assert(offsetof(DeferredLight, m_attenuationInner) == 380);
static_assert(offsetof(DeferredLight, m_direction) == 384);
static_assert(offsetof(DeferredLight, m_attenuationOuter) == 396);
static_assert(offsetof(DeferredLight, m_coneAngleCosInner) == 400);
static_assert(offsetof(DeferredLight, m_coneAngleCosOuter) == 404);
static_assert(offsetof(DeferredLight, m_shadowAmount) == 408);
static_assert(offsetof(DeferredLight, m_shadowBluriness) == 412);
static_assert(offsetof(DeferredLight, m_lightType) == 416);
static_assert(offsetof(DeferredLight, m_tanConeAngle) == 420);
static_assert(offsetof(DeferredLight, m_scatterAmount) == 424);
static_assert(offsetof(DeferredLight, m_flags) == 428);
static_assert(offsetof(DeferredLight, m_areaLightScale) == 432);
static_assert(offsetof(DeferredLight, m_falloffPower) == 444);
static_assert(offsetof(DeferredLight, m_penumbraFalloffPower) == 448);
static_assert(offsetof(DeferredLight, m_invProjXY) == 452);
static_assert(offsetof(DeferredLight, m_pad0) == 456);
static_assert(offsetof(DeferredLight, m_affectedObjectsMask) == 464);
static_assert(offsetof(DeferredLight, m_bakedObjectIdsMask) == 480);
static_assert(offsetof(DeferredLight, m_backProjectProperties) == 496);

// One light tile job (LightTileJob), 16 bytes: the tile's index in the layer's tile list,
// the mask of the batch's lights that reach it (1 for single lights), its first pixel as
// x | y << 16, and 0.
struct LightTileJob {
    uint32_t m_tileIndex;
    uint32_t m_lightMask;
    uint32_t m_pixelPosition;
    uint32_t m_pad;
};
static_assert(sizeof(LightTileJob) == 16, "the effects' LightTileJob is 16 bytes");

// Indirect dispatches above this many groups are folded (DISPATCH_FOLD_LIMIT).
constexpr uint32_t kDispatchFoldLimit = 65535;

// One unshadowed directional light of "DirectionalLightBuffer".
struct DirectionalLight {
    float m_colour[4];
    float m_shadowColour[4];
    float m_direction[3];
    float m_shadowFadeAmount;
    uint32_t m_flags;
    uint32_t m_pad0;
    uint32_t m_pad1;
    uint32_t m_pad2;
    uint32_t m_affectedObjectsMask[4];
    uint32_t m_bakedObjectIdsMask[4];
};
static_assert(sizeof(DirectionalLight) == 96, "the effects' DirectionalLight is 96 bytes");
static_assert(offsetof(DirectionalLight, m_shadowColour) == 16);
static_assert(offsetof(DirectionalLight, m_direction) == 32);
static_assert(offsetof(DirectionalLight, m_shadowFadeAmount) == 44);
static_assert(offsetof(DirectionalLight, m_flags) == 48);
static_assert(offsetof(DirectionalLight, m_pad0) == 52);
static_assert(offsetof(DirectionalLight, m_affectedObjectsMask) == 64);
static_assert(offsetof(DirectionalLight, m_bakedObjectIdsMask) == 80);

// The constant buffer "DirectionalLightBuffer".
struct DirectionalLightBufferStruct {
    DirectionalLight m_directionalLights[kMaxDeferredLights];
    uint32_t m_numDirectionalLights;
    uint32_t m_pad0;
    uint32_t m_pad1;
    uint32_t m_pad2;
};
static_assert(sizeof(DirectionalLightBufferStruct) == 12304, "DirectionalLightBuffer is 12,304 bytes");
static_assert(offsetof(DirectionalLightBufferStruct, m_numDirectionalLights) == 12288);

// One 8 x 8-pixel tile of a deferred layer's tile list (stride 56). Positions are arrays
// of scalars: a float3 at offset 12 has no std430 equivalent.
struct DeferredTileInfo {
    float m_worldMinPos[3];
    float m_worldMaxPos[3];
    float m_minDepth;
    float m_maxDepth;
    uint32_t m_tilePixelPosition[2];
    uint32_t m_samplesOffset;
    uint32_t m_samplesCount;
    uint32_t m_materialFlags; // kTileFlagsHasMSAA marks a tile with multisampled (edge) pixels
    uint32_t m_pad;
};
static_assert(sizeof(DeferredTileInfo) == 56, "the effects' DeferredTileInfo is 56 bytes");
static_assert(offsetof(DeferredTileInfo, m_worldMaxPos) == 12);
static_assert(offsetof(DeferredTileInfo, m_minDepth) == 24);
static_assert(offsetof(DeferredTileInfo, m_maxDepth) == 28);
static_assert(offsetof(DeferredTileInfo, m_tilePixelPosition) == 32);
static_assert(offsetof(DeferredTileInfo, m_samplesOffset) == 40);
static_assert(offsetof(DeferredTileInfo, m_samplesCount) == 44);
static_assert(offsetof(DeferredTileInfo, m_materialFlags) == 48);
static_assert(offsetof(DeferredTileInfo, m_pad) == 52);

// The result of one traced ray (stride 16).
struct RayResult {
    uint32_t m_instanceIndex;
    uint32_t m_triangleIndex;
    uint32_t m_barycentrics; // two 16-bit unorm barycentrics (u low, v high)
    float m_hitDistance;
};
static_assert(sizeof(RayResult) == 16, "the effects' RayResult is 16 bytes");
static_assert(offsetof(RayResult, m_triangleIndex) == 4);
static_assert(offsetof(RayResult, m_barycentrics) == 8);
static_assert(offsetof(RayResult, m_hitDistance) == 12);

// One traced ray (ShadowRay, stride 80).
struct ShadowRay {
    float m_origin[3];
    float m_minDistance;
    float m_direction[3];
    float m_maxDistance;
    float m_colour[4];
    uint32_t m_element;
    uint32_t m_sampleIndex;
    uint32_t m_flags;
    uint32_t m_pad0;
    float m_pad1[4];
};
static_assert(sizeof(ShadowRay) == 80, "the effects' ShadowRay is 80 bytes");
static_assert(offsetof(ShadowRay, m_colour) == 32);
static_assert(offsetof(ShadowRay, m_element) == 48);
constexpr uint32_t kShadowRayFlagSpecular = 1;
constexpr uint32_t kShadowRayFlagAO = 2;
// The instance index of a ray result that hit nothing.
constexpr uint32_t kRayResultMiss = 0xFFFFFFFFu;

// A surface sample of ray-hit lighting (kind 0), 96 bytes; see the effect header for the
// packing of the colours and the face normal.
struct DeferredGBufferSample {
    float m_worldPosition[3];
    uint32_t m_materialIndex;
    float m_worldNormal[3];
    uint32_t m_objectId;
    uint32_t m_diffuseColour[2];  // RGBA16
    uint32_t m_specularColour[2]; // RGBA16, a: specularity
    float m_roughness;
    float m_metallicness;
    float m_emissiveness;
    uint32_t m_pad0;
    float m_viewDirection[3];
    uint32_t m_faceNormal;        // 10:10:10 of n x 0.5 + 0.5
    uint32_t m_bakedLightingColour[2]; // RGBA16
    uint32_t m_originalIndex;
    uint32_t m_pad1;
};
static_assert(sizeof(DeferredGBufferSample) == 96, "the effects' DeferredGBufferSample is 96 bytes");
static_assert(offsetof(DeferredGBufferSample, m_worldNormal) == 16);
static_assert(offsetof(DeferredGBufferSample, m_objectId) == 28);
static_assert(offsetof(DeferredGBufferSample, m_diffuseColour) == 32);
static_assert(offsetof(DeferredGBufferSample, m_specularColour) == 40);
static_assert(offsetof(DeferredGBufferSample, m_roughness) == 48);
static_assert(offsetof(DeferredGBufferSample, m_emissiveness) == 56);
static_assert(offsetof(DeferredGBufferSample, m_viewDirection) == 64);
static_assert(offsetof(DeferredGBufferSample, m_faceNormal) == 76);
static_assert(offsetof(DeferredGBufferSample, m_bakedLightingColour) == 80);
static_assert(offsetof(DeferredGBufferSample, m_originalIndex) == 88);

// Three channels saturated, times 1023, truncated: bits 0-9, 10-19, 20-29.
inline uint32_t Pack10BitUnorm3(float x, float y, float z)
{
    auto q = [](float v) { return static_cast<uint32_t>((v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) * 1023.0f); };
    return q(x) | q(y) << 10 | q(z) << 20;
}

// A grid-space coordinate (-1..1) as 16-bit fixed point.
inline uint32_t PackPBGICoordinate(float p)
{
    const float u = p * 0.5f + 0.5f;
    return static_cast<uint32_t>((u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u) * 65535.0f);
}

// ---- Shadow maps ---------------------------------------------------------------------------

// The exponents of the exponential variance shadow maps ("EVSMEXPONENTS").
constexpr float kEvsmPositiveExponent = 10.0f;
constexpr float kEvsmNegativeExponent = 4.0f;

// The four moments a variance map texel holds for a depth in 0..1 (see the effect header).
inline void EncodeEVSMMoments(float depth, float exponentPositive, float exponentNegative, double moments[4])
{
    const double x = 2.0 * depth - 1.0;
    const double p = std::exp(exponentPositive * x);
    const double n = -std::exp(-exponentNegative * x);
    moments[0] = p;
    moments[1] = p * p;
    moments[2] = n;
    moments[3] = n * n;
}

// One triangle entry of a sharp-shadow capture buffer (stride 28); texel words are 1 + the
// index of the last entry over the texel, entries link through m_next, 0 ends a list.
struct SharpShadowTriangle {
    float m_position0X;
    float m_position0Y;
    float m_position0Z;
    uint32_t m_edge1XY;
    uint32_t m_edge1ZEdge2X;
    uint32_t m_edge2YZ;
    uint32_t m_next;
};
static_assert(sizeof(SharpShadowTriangle) == 28, "the effects' SharpShadowTriangle is 28 bytes");
static_assert(offsetof(SharpShadowTriangle, m_edge1XY) == 12);
static_assert(offsetof(SharpShadowTriangle, m_next) == 24);

// ---- Imperfect shadow maps ---------------------------------------------------------------

// The atlas of a multi-point light's imperfect shadow maps: one R32 slice per generated
// light (the first kImperfectShadowMapCount lights), each an octahedral map of the sphere
// around the light. A texel holds the bits of the nearest point's distance over the light's
// attenuation distance (0..1), taken by atomic minimum; the clear value 1.0 means nothing
// in range (IMPERFECT_SHADOW_MAP_SIZE, IMPERFECT_SHADOW_MAP_COUNT, IMPERFECT_SHADOW_MAP_CLEAR).
constexpr uint32_t kImperfectShadowMapSize = 512;
constexpr uint32_t kImperfectShadowMapCount = 256;
constexpr uint32_t kImperfectShadowMapClear = 0x3F800000u;

// One surface point of a point cache (stride 16). Position words: x in bits 0-15 and y in
// bits 16-31 of word 0, z in bits 0-15 of word 1 (material and object index above), each a
// 16-bit fraction of the grid cube -1..1; colour and normal three 10-bit channels.
struct PBGIPoint {
    uint32_t m_position[2];
    uint32_t m_colour;
    uint32_t m_normal;
};
static_assert(sizeof(PBGIPoint) == 16, "the effects' PBGIPoint is 16 bytes");
static_assert(offsetof(PBGIPoint, m_colour) == 8);

// The light a point receives (stride 8): four half floats as the deferred renderer's
// lighting elements hold them (red | blue << 16, green | alpha << 16).
struct PBGILightResult {
    uint32_t m_colour[2];
};
static_assert(sizeof(PBGILightResult) == 8, "the effects' PBGILightResult is 8 bytes");

// A hierarchy cell of a point cache: the mean light colour, each channel min(c, 4) / 4 x
// 1023 truncated in bits 0-9, 10-19, 20-29, with bit 30 set; 0 for an empty cell
// (PackPointCacheCell, POINTCACHE_CELL_RANGE, POINTCACHE_CELL_OCCUPIED). A cell range of
// the cell grids is (start, count).
constexpr float kPointCacheCellRange = 4.0f;
constexpr uint32_t kPointCacheCellOccupied = 0x40000000u;

inline uint32_t PackPointCacheCell(float r, float g, float b)
{
    auto q = [](float v) {
        const float u = v / kPointCacheCellRange;
        return static_cast<uint32_t>((u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u) * 1023.0f);
    };
    return q(r) | q(g) << 10 | q(b) << 20 | kPointCacheCellOccupied;
}

inline void UnpackPointCacheCell(uint32_t v, float out[3])
{
    for (uint32_t i = 0; i < 3; ++i)
        out[i] = static_cast<float>((v >> (10 * i)) & 0x3FFu) * (kPointCacheCellRange / 1023.0f);
}

// ---- Voxels ------------------------------------------------------------------------------

// A voxel of the voxel generator (stride 8): its grid cell, x in bits 0-9, y in bits 10-19,
// z in bits 20-29 (PackVoxelPosition), and the rasterised surface's offset from the slice
// centre along the depth axis in slices, as float bits.
struct VoxelGeneratorVoxel {
    uint32_t m_position;
    uint32_t m_value;
};
static_assert(sizeof(VoxelGeneratorVoxel) == 8, "the effects' VoxelGeneratorVoxel is 8 bytes");

// A quadtree cell of a voxel slice (stride 16): the addresses of its four children, child
// (x, y) of the 2 x 2 block below at index x + 2 y, or kVoxelNoAddress for an empty child.
// Cells of the first compaction level address voxels of the joined voxel buffer; higher
// cells address cells of the joined cell-address buffer, whose first `depth` entries are
// the slice headers: the root cell of each slice (all kVoxelNoAddress for an empty slice).
struct VoxelCell {
    uint32_t m_children[4];
};
static_assert(sizeof(VoxelCell) == 16, "the effects' VoxelCell is 16 bytes");
constexpr uint32_t kVoxelNoAddress = 0xFFFFFFFFu;
constexpr uint32_t kVoxelPositionBits = 10;

inline uint32_t PackVoxelPosition(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & 0x3FFu) | (y & 0x3FFu) << 10 | (z & 0x3FFu) << 20;
}

inline void UnpackVoxelPosition(uint32_t p, uint32_t out[3])
{
    out[0] = p & 0x3FFu;
    out[1] = (p >> 10) & 0x3FFu;
    out[2] = (p >> 20) & 0x3FFu;
}

// The two R32_UINT volumes that the object pass "RenderVoxelConeGeometry" writes with image
// atomics. A cell of the voxel volume holds kRenderedVoxelOccupied | the faces seen (bit t
// for axis tree t: -X, +X, -Y, +Y, -Z, +Z, taken from the surface normal's signs), by
// atomic OR; a cell of the colour volume the brightest colour drawn there, R8G8B8 in bits
// 0-23 with alpha 255 in bits 24-31 (PackRenderedVoxelColour), by atomic maximum. 0 is
// empty in both.
constexpr uint32_t kRenderedVoxelOccupied = 0x80000000u;

inline uint32_t PackRenderedVoxelColour(float r, float g, float b)
{
    auto q = [](float v) { return static_cast<uint32_t>((v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) * 255.0f + 0.5f); };
    return q(r) | q(g) << 8 | q(b) << 16 | 0xFF000000u;
}

// Tree texels: an occlusion tree (R11G11B10_FLOAT) holds the fraction of its cell that is
// occupied in red; an axis tree (R16G16B16A16_FLOAT or R8G8B8A8_UNORM) the colour seen
// looking against its axis in rgb and the occupied fraction in alpha.

// ---- Clones ------------------------------------------------------------------------------

// m_index of a killed clone (CLONE_KILLED_INDEX).
constexpr uint32_t kCloneKilledIndex = 0xFFFFFFFFu;

struct CloneInstance {
    float m_parentTransform[16];
    float m_position[3];
    uint32_t m_index;
    float m_rotation[3]; // Euler angles
    float m_pad0;
    float m_scale[3];
    float m_pad1;
    float m_colour[4];
    float m_rotQuat[4];
    float m_origPosition[3];
    float m_pad2;
    float m_origRotation[3];
    float m_pad3;
    float m_origScale[3];
    float m_pad4;
};
static_assert(sizeof(CloneInstance) == 192);
static_assert(offsetof(CloneInstance, m_index) == 76);
static_assert(offsetof(CloneInstance, m_colour) == 112);
static_assert(offsetof(CloneInstance, m_origScale) == 176);

// ---- GPU sort ----------------------------------------------------------------------------

// Key of an element that takes no part (SORT_KEY_UNUSED).
constexpr uint32_t kSortKeyUnused = 0xFFFFFFFFu;

struct SortElement {
    uint32_t m_key;
    uint32_t m_value;
};
static_assert(sizeof(SortElement) == 8);

// ---- Vertex streams ("ShaderStreams.h") ---------------------------------------------------

enum ShaderStream : uint32_t {
    kStreamPosition = 0,
    kStreamNormal = 1,
    kStreamTexcoord0 = 2,
    kStreamTexcoord1 = 3,
    kStreamTexcoord2 = 4,
    kStreamTexcoord3 = 5,
    kStreamTangent = 6,
    kStreamColour = 7,
    kStreamBlendWeights = 8,
    kStreamBlendIndices = 9,
    kStreamInstanceData = 10,
    kStreamCount = 11,
};

// ---- G-buffer ----------------------------------------------------------------------------
// The layout the deferred G-buffer pass writes (see the effects' ShaderSharedStructures.h):
// colour (rgb albedo, a coverage), normal (xyz unit world normal, w material index + 1; 0
// no surface), specular (r metallicness, g roughness, b specularity, a lit), baked light
// (rgb, a 0), face normal (xyz * 0.5 + 0.5, w 1) and motion (current - previous in texture
// units, y down) or, for UV cameras, the world position (w 1).

enum GBufferTarget : uint32_t {
    kGBufferColour = 0,
    kGBufferNormal = 1,
    kGBufferSpecular = 2,
    kGBufferBakedLight = 3,
    kGBufferFaceNormal = 4,
    kGBufferMotion = 5,
    kGBufferTargetCount = 6,
};

// DXGI formats of the targets, in target order (colour without HDR; the motion slot's).
constexpr uint32_t kGBufferFormats[kGBufferTargetCount] = {28, 10, 28, 10, 28, 34};
constexpr uint32_t kGBufferColourFormatHDR = 10;
constexpr uint32_t kGBufferWorldPositionFormat = 2;
// The clear of the normal and face-normal targets: no surface.
constexpr float kGBufferNormalClear[4] = {0.0f, 0.0f, 1.0f, 0.0f};

// One texel of each target, decoded from floats read back.
struct GBufferSample {
    float m_albedo[3];
    float m_coverage;
    float m_normal[3];
    bool m_hasSurface;
    uint32_t m_materialIndex; // valid when m_hasSurface
    float m_metallicness;
    float m_roughness;
    float m_specularity;
    bool m_lit;
    float m_bakedLight[3];
    float m_faceNormal[3];
    bool m_faceNormalWritten;
    float m_motion[2];
};

inline bool GBufferHasSurface(const float normalTexel[4])
{
    return normalTexel[3] > 0.5f;
}
inline uint32_t DecodeGBufferMaterialIndex(const float normalTexel[4])
{
    return static_cast<uint32_t>(normalTexel[3] + 0.5f) - 1u;
}
inline bool DecodeGBufferLit(const float specularTexel[4])
{
    return specularTexel[3] > 0.5f;
}
inline void DecodeGBufferFaceNormal(const float faceNormalTexel[4], float normal[3])
{
    for (int i = 0; i < 3; ++i)
        normal[i] = faceNormalTexel[i] * 2.0f - 1.0f;
}

// Decodes one texel of every target; `motion` holds two floats.
inline GBufferSample DecodeGBuffer(const float colour[4], const float normal[4], const float specular[4],
                                   const float bakedLight[4], const float faceNormal[4], const float motion[2])
{
    GBufferSample s{};
    for (int i = 0; i < 3; ++i) {
        s.m_albedo[i] = colour[i];
        s.m_normal[i] = normal[i];
        s.m_bakedLight[i] = bakedLight[i];
    }
    s.m_coverage = colour[3];
    s.m_hasSurface = GBufferHasSurface(normal);
    s.m_materialIndex = s.m_hasSurface ? DecodeGBufferMaterialIndex(normal) : 0u;
    s.m_metallicness = specular[0];
    s.m_roughness = specular[1];
    s.m_specularity = specular[2];
    s.m_lit = DecodeGBufferLit(specular);
    DecodeGBufferFaceNormal(faceNormal, s.m_faceNormal);
    s.m_faceNormalWritten = faceNormal[3] > 0.5f;
    s.m_motion[0] = motion[0];
    s.m_motion[1] = motion[1];
    return s;
}

// One entry of the "GBufferTestWriter" test effect's GBUFFERTESTVALUES.
struct GBufferTestValue {
    float m_albedoCoverage[4]; // rgb albedo, a coverage
    float m_normal[4];         // xyz
    float m_specular[4];       // metallicness, roughness, specularity, lit (1 or 0)
    float m_bakedLight[4];     // rgb
    float m_faceNormal[4];     // xyz
    float m_motion[4];         // xy motion, or xyz world position
    uint32_t m_materialIndex;
    uint32_t m_worldPosition;  // 1: the sixth target holds the world position
    float m_depth;
    uint32_t m_reserved;
};
static_assert(sizeof(GBufferTestValue) == 112, "the test effect's GBufferTestValue is 112 bytes");

// The world position of a texel from its device depth: u, v texture coordinates (0, 0 at
// the top left), `inverseViewProjection` row-major in row-vector form.
inline void DecodeGBufferWorldPosition(float u, float v, float deviceDepth, const float inverseViewProjection[16],
                                       float position[3])
{
    const float ndc[4] = {u * 2.0f - 1.0f, 1.0f - v * 2.0f, deviceDepth, 1.0f};
    float world[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            world[c] += ndc[r] * inverseViewProjection[r * 4 + c];
    const float w = world[3] != 0.0f ? world[3] : 1.0f;
    for (int i = 0; i < 3; ++i)
        position[i] = world[i] / w;
}

} // namespace Orvane::Fwd
