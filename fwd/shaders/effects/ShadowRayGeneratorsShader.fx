// Shadow and sky rays for the scene's ray tracer. The sky generators start one ray per lit
// pixel (or per ray-hit sample in the "CSBuffers" variants) and pass: ambient-occlusion
// rays and environment rays over the cosine-weighted hemisphere of the normal, specular
// rays along the mirror direction. A ray carries the light it brings when nothing blocks
// it; the lighting effect adds it after tracing.
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
#include "RayHitLightingFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

DeferredLight DeferredLightBatch[DEFERRED_LIGHT_BATCH_SIZE] : DEFERREDLIGHTBATCH;
uint NumLightsInBatch : NUMLIGHTSINBATCH;

RWStructuredBuffer<ShadowRay> RWRayBuffer : RWRAYBUFFER;
ByteAddressBuffer TileCountRaw : TILECOUNTRAWBUFFER;

uint SampleCount : SAMPLECOUNT = 1;
bool ApplyMaterial : APPLYMATERIAL = false;
float4x4 SkyToWorld : SKYTOWORLD;
float4x4 WorldToSky : WORLDTOSKY;
Texture2D<float4> BlueNoiseTexture : BLUENOISETEXTURE;
uint NumShadowMaps : NUMSHADOWMAPS = 0;
uint NumCubeEnvMapCDFLevels : NUMCUBEENVMAPCDFLEVELS = 0;
Texture2D<float> CubeEnvMapCDF : CUBEENVMAPCDF;
TextureCube<float4> CubeEnvMap : CUBEENVMAP;
uint CubeMapSize : CUBEMAPSIZE = 0;
bool Omnidirectional : OMNIDIRECTIONAL = false;
uint4 AffectingObjectMask : AFFECTINGOBJECTMASK = uint4(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
float Brightness : BRIGHTNESS = 1.0;
float SpecularBrightness : SPECULARBRIGHTNESS = 1.0;
float ShadowNormalBias : SHADOWNORMALBIAS = 0.001;
uint GlossyAOVOffset : GLOSSYAOVOFFSET = 0;
bool KillCaustics : KILLCAUSTICS = false;
float AORadius : AORADIUS = 0.0;
float AOBlendAmount : AOBLENDAMOUNT = 0.0;
bool SkyLightIsAmbientOcclusion : SKYLIGHTISAMBIENTOCCLUSION = false;
uint SkyLightAOBlendMode : SKYLIGHTAOBLENDMODE = 0;
uint NumPixelsPerRay : NUMPIXELSPERRAY = 1;
uint MaxRaysPerTile : MAXRAYSPERTILE = 64;
uint NumMSAASamples : NUMMSAASAMPLES = 1;
uint FrameIndex : FRAMEINDEX = 0;
float2 FrameSequenceSample : FRAMESEQUENCESAMPLE = float2(0.5, 0.5);
uint TileOffset : TILEOFFSET = 0;
uint RayPassIndex : RAYPASSINDEX = 0;

SamplerState RayLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

uint RayHash(uint x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// A point of the unit square for a pixel or sample: the frame's sequence point shifted by
// a per-element offset (Cranley-Patterson rotation), so passes cover the square evenly.
float2 RaySquareSample(uint element)
{
    uint h = RayHash(element * 9781u + 1u);
    float2 offset = float2(h & 0xFFFFu, h >> 16) / 65536.0;
    return frac(FrameSequenceSample + offset);
}

float3 CosineHemisphere(float3 n, float2 u)
{
    float r = sqrt(u.x);
    float phi = 2.0 * DEFERRED_PI * u.y;
    float3 t = abs(n.z) < 0.999 ? normalize(cross(float3(0.0, 0.0, 1.0), n)) : float3(1.0, 0.0, 0.0);
    float3 b = cross(n, t);
    return normalize(t * (r * cos(phi)) + b * (r * sin(phi)) + n * sqrt(max(1.0 - u.x, 0.0)));
}

bool RayObjectAffected(uint objectId)
{
    return objectId >= 128 || LightAffectsObject(AffectingObjectMask, objectId);
}

// The environment's light from a world direction (the sky's own space through WORLDTOSKY).
float3 EnvironmentLight(float3 direction)
{
    float3 d = mul(float4(direction, 0.0), WorldToSky).xyz;
    return CubeEnvMap.SampleLevel(RayLinearClamp, d, 0).rgb;
}

// Appends the ray of one surface; `kind` 0 ambient occlusion, 1 environment, 2 specular.
void EmitSkyRay(DeferredShadingInput s, float3 position, float3 faceNormal, uint element, uint kind, float weight)
{
    ShadowRay ray = (ShadowRay)0;
    float3 albedo = ApplyMaterial ? s.m_albedo * (1.0 - s.m_metallicness) : float3(1.0, 1.0, 1.0);
    float2 u = RaySquareSample(element);
    if (kind == 2) {
        ray.m_direction = reflect(-s.m_view, s.m_normal);
        float3 f = DeferredFresnelSchlick(DeferredSpecularF0(s.m_albedo, s.m_metallicness, s.m_specularity),
                                          saturate(dot(s.m_normal, s.m_view)));
        ray.m_colour.rgb = EnvironmentLight(ray.m_direction) * (ApplyMaterial ? f : float3(1.0, 1.0, 1.0)) * SpecularBrightness;
        ray.m_flags = SHADOWRAY_FLAG_SPECULAR;
        ray.m_maxDistance = 1e30;
        element += GlossyAOVOffset;
    } else {
        ray.m_direction = CosineHemisphere(s.m_normal, u);
        float3 sky = kind == 0 ? float3(1.0, 1.0, 1.0) : EnvironmentLight(ray.m_direction);
        ray.m_colour.rgb = sky * albedo * Brightness;
        ray.m_flags = kind == 0 ? SHADOWRAY_FLAG_AO : 0u;
        ray.m_maxDistance = kind == 0 && AORadius > 0.0 ? AORadius : 1e30;
    }
    ray.m_colour *= weight;
    ray.m_colour.a = weight;
    ray.m_origin = position + faceNormal * ShadowNormalBias;
    ray.m_minDistance = 0.0;
    ray.m_element = element;
    ray.m_sampleIndex = element;
    uint slot = RWRayBuffer.IncrementCounter();
    uint capacity, stride;
    RWRayBuffer.GetDimensions(capacity, stride);
    if (slot < capacity)
        RWRayBuffer[slot] = ray;
}

// ---- Screen tiles: one 8 x 8 group per tile from TILEOFFSET on; with P pixels per ray one
// pixel of each group of P traces per pass.
void GenerateTileRays(uint3 group, uint2 thread, uint kind)
{
    uint tileIndex = FoldedGroupIndex(group, DispatchFoldWidth) + TileOffset;
    if (tileIndex >= TileCountRaw.Load(0))
        return;
    DeferredTileInfo tile = DeferredTileInfoBuffer[tileIndex];
    uint position = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(position, thread, pixel, pixelIndex))
        return;
    uint p = max(NumPixelsPerRay, 1u);
    if (((thread.y * TILE_SIZE + thread.x) % p) != (FrameIndex % p))
        return;
    LightingSample s = LoadLightingSample(pixel, 0);
    if (!s.m_lit)
        return;
    EmitSkyRay(s.m_input, s.m_position, s.m_input.m_normal, pixelIndex, kind, 1.0 / max(SampleCount, 1u));
}

[numthreads(8, 8, 1)] void GenerateAORaysCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { GenerateTileRays(g, t.xy, 0); }
[numthreads(8, 8, 1)] void GenerateEnvRaysCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { GenerateTileRays(g, t.xy, 1); }
[numthreads(8, 8, 1)] void GenerateSpecularRaysCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { GenerateTileRays(g, t.xy, 2); }

// ---- Ray-hit samples: one ray per sample and pass.
void GenerateSampleRays(uint3 group, uint thread, uint kind)
{
    uint index;
    if (!GetRayHitSampleIndex(group, thread, index))
        return;
    RayHitSample s = LoadRayHitSample(index);
    if (!RayObjectAffected(s.m_objectId))
        return;
    // The brightness is already divided by the pass count.
    EmitSkyRay(s.m_input, s.m_position, s.m_faceNormal, index, kind, 1.0);
}

[numthreads(RAYHIT_SAMPLES_PER_GROUP, 1, 1)] void GenerateAORaysCSBuffersCS(uint3 g : SV_GroupID, uint t : SV_GroupIndex) { GenerateSampleRays(g, t, 0); }
[numthreads(RAYHIT_SAMPLES_PER_GROUP, 1, 1)] void GenerateEnvRaysCSBuffersCS(uint3 g : SV_GroupID, uint t : SV_GroupIndex) { GenerateSampleRays(g, t, 1); }
[numthreads(RAYHIT_SAMPLES_PER_GROUP, 1, 1)] void GenerateSpecularRaysCSBuffersCS(uint3 g : SV_GroupID, uint t : SV_GroupIndex) { GenerateSampleRays(g, t, 2); }

#define RAY_TECHNIQUE(Name, Entry) technique11 Name { pass P0 { SetComputeShader(CompileShader(cs_5_0, Entry())); } }
RAY_TECHNIQUE(GenerateAORays, GenerateAORaysCS)
RAY_TECHNIQUE(GenerateImportanceSampledEnvRays, GenerateEnvRaysCS)
RAY_TECHNIQUE(GenerateSpecularEnvRays, GenerateSpecularRaysCS)
RAY_TECHNIQUE(GenerateAORaysCSBuffers, GenerateAORaysCSBuffersCS)
RAY_TECHNIQUE(GenerateImportanceSampledEnvRaysCSBuffers, GenerateEnvRaysCSBuffersCS)
RAY_TECHNIQUE(GenerateSpecularEnvRaysCSBuffers, GenerateSpecularRaysCSBuffersCS)
#undef RAY_TECHNIQUE
