// Shadow and sky rays for the scene's ray tracer. The sky generators start one ray per lit
// pixel (or per ray-hit sample in the "CSBuffers" variants) and pass: ambient-occlusion
// rays over the cosine-weighted hemisphere of the normal, environment rays drawn from the
// sky's CDF cube (the sky light's own importance sampling, SkyLightSampling.h), specular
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
Texture2DArray<float2> CubeEnvMapCDF : CUBEENVMAPCDF;
StructuredBuffer<float> RaySkyCDFTotal : SKYCDFTOTALBUFFER;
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

#define SKY_CDF_TEXTURE CubeEnvMapCDF
#include "SkyLightSampling.h"
#undef SKY_CDF_TEXTURE

SamplerState RayLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

SamplerState RayPointClamp
{
    Filter = MIN_MAG_MIP_POINT;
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
    } else if (kind == 1) {
        // One draw from the sky's distribution: the ray carries L N.L / (pi p), whose mean is
        // the sky's irradiance over pi; directions under the surface bring nothing. L is the
        // drawn texel's own colour, the one its weight was made from, so that a dim texel
        // beside a bright one never borrows the bright light at the density of the dim one.
        SkyCDFSample c = SkySampleCDF(SkyRaySampleIndex(element, FrameIndex), CubeMapSize, NumCubeEnvMapCDFLevels,
                                      RaySkyCDFTotal[0]);
        if (!(c.m_pdf > 0.0))
            return;
        ray.m_direction = normalize(mul(float4(c.m_direction, 0.0), SkyToWorld).xyz);
        float cosine = dot(s.m_normal, ray.m_direction);
        if (!(cosine > 0.0))
            return;
        float3 texelCentre = SkyCubeFaceDirection(c.m_face, (float2(c.m_texel) + 0.5) / float(max(CubeMapSize, 1u)));
        float3 sky = CubeEnvMap.SampleLevel(RayPointClamp, texelCentre, 0).rgb;
        ray.m_colour.rgb = sky * albedo * Brightness * (cosine / (DEFERRED_PI * c.m_pdf));
        ray.m_flags = 0u;
        ray.m_maxDistance = 1e30;
    } else {
        ray.m_direction = CosineHemisphere(s.m_normal, u);
        ray.m_colour.rgb = albedo * Brightness;
        ray.m_flags = SHADOWRAY_FLAG_AO;
        ray.m_maxDistance = AORadius > 0.0 ? AORadius : 1e30;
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

// ---- Light sources: one ray per lit pixel (or ray-hit sample) and pass towards the light,
// carrying what the light brings when nothing blocks it. Without APPLYMATERIAL the diffuse
// rays carry the light before the surface's diffuse colour, which the denoiser applies.
uint AOVSize : AOVSIZE = 0;
float ShadowSpread : SHADOWSPREAD = 0.0;
bool TranslucentShadows : TRANSLUCENTSHADOWS = false;
// Rays for the tile shadow buffer only: every lit pixel traces, whatever light it would get.
bool ShadowRaysOnly : SHADOWRAYSONLY = false;
ByteAddressBuffer LightTileCountRaw : TILECOUNTBUFFER;
Texture2D<float4> RayIESLookupTexture : IESLOOKUPTEXTURE;
Texture2D<float4> RayProjectLightTexture : PROJECTLIGHTTEXTURE;
bool RayProjectedTextureEnabled : PROJECTEDTEXTUREENABLED = false;
float4x4 RayTextureProjectionTransform : TEXTUREPROJECTIONTRANSFORM;
float RayTextureProjectionAmount : TEXTUREPROJECTIONAMOUNT = 1.0;

#define LIGHTRAY_SUN 0
#define LIGHTRAY_OMNI 1
#define LIGHTRAY_AREA 2

float3 RayProjectedLightColour(float3 position)
{
    if (!RayProjectedTextureEnabled)
        return float3(1.0, 1.0, 1.0);
    float4 p = mul(float4(position, 1.0), RayTextureProjectionTransform);
    if (p.w <= 0.0)
        return float3(0.0, 0.0, 0.0);
    float2 uv = float2(p.x / p.w * 0.5 + 0.5, 0.5 - p.y / p.w * 0.5);
    if (any(uv < 0.0) || any(uv > 1.0))
        return float3(0.0, 0.0, 0.0);
    float3 c = RayProjectLightTexture.SampleLevel(RayLinearClamp, uv, 0).rgb;
    return lerp(float3(1.0, 1.0, 1.0), c, saturate(RayTextureProjectionAmount));
}

// A unit vector from a point of the unit square (uniform over the sphere).
float3 UniformSphere(float2 u)
{
    float z = 1.0 - 2.0 * u.x;
    float r = sqrt(max(1.0 - z * z, 0.0));
    float phi = 2.0 * DEFERRED_PI * u.y;
    return float3(r * cos(phi), r * sin(phi), z);
}

// Appends the ray of one surface point towards the light. The light is evaluated at the
// light's own position (or, for area lights, at the sampled point of the rectangle as one
// term of the Monte Carlo estimate of its integral); the ray's end is spread over the
// light's softness so that partly blocked lights give penumbrae.
void EmitLightRay(DeferredShadingInput s, float3 position, float3 faceNormal, uint element, uint kind, bool specular,
                  float weight)
{
    DeferredLight light = CurrentDeferredLight;
    float2 u = RaySquareSample(element);
    DeferredShadingInput m = s;
    if (!specular && !ApplyMaterial) {
        m.m_albedo = float3(1.0, 1.0, 1.0);
        m.m_metallicness = 0.0;
    }
    uint flags = light.m_flags | (specular ? LIGHTFLAGS_NODIFFUSE : LIGHTFLAGS_NOSPECULAR);
    float specularScale = specular ? LightingSpecularScale : 0.0;
    float3 colour;
    float3 target;
    float3 direction;
    float distance;
    if (kind == LIGHTRAY_AREA) {
        if (!DeferredAreaLightFacesPoint(light, position))
            return;
        float3 corners[4];
        DeferredAreaLightCorners(light, corners);
        target = lerp(lerp(corners[0], corners[1], u.x), lerp(corners[3], corners[2], u.x), u.y);
        float3 toLight = target - position;
        distance = length(toLight);
        direction = toLight / max(distance, 1e-6);
        float area = length(cross(corners[1] - corners[0], corners[3] - corners[0]));
        float3 lightNormal = normalize(cross(corners[1] - corners[0], corners[3] - corners[0]) + 1e-8);
        float cosLight = abs(dot(direction, lightNormal));
        float geometry = area * cosLight / (DEFERRED_PI * max(distance * distance, 1e-6));
        colour = DeferredEvaluateBRDF(m, direction, light.m_colour.rgb, flags, specularScale) * geometry;
    } else {
        light.m_flags = flags;
        colour = DeferredEvaluatePunctualLight(light, m, position, specularScale);
        if (kind == LIGHTRAY_SUN) {
            float3 l = -light.m_direction;
            if (ShadowSpread > 0.0)
                l = normalize(l + UniformSphere(u) * ShadowSpread * 0.05);
            direction = l;
            distance = 1e30;
        } else {
            target = light.m_position + UniformSphere(u) * ShadowSpread;
            float3 toLight = target - position;
            distance = length(toLight);
            direction = toLight / max(distance, 1e-6);
        }
        if ((light.m_flags & LIGHTFLAGS_IESPROFILE) != 0 && kind == LIGHTRAY_OMNI) {
            float cosAngle = clamp(dot(normalize(position - light.m_position + 1e-8), light.m_direction), -1.0, 1.0);
            colour *= RayIESLookupTexture.SampleLevel(RayLinearClamp, float2(acos(cosAngle) / DEFERRED_PI, 0.5), 0).rgb;
        }
    }
    colour *= RayProjectedLightColour(position);
    if (!ShadowRaysOnly && all(colour <= 0.0))
        return;
    ShadowRay ray = (ShadowRay)0;
    ray.m_origin = position + faceNormal * ShadowNormalBias;
    ray.m_minDistance = 0.0;
    ray.m_direction = direction;
    ray.m_maxDistance = kind == LIGHTRAY_SUN ? 1e30 : max(distance - ShadowNormalBias, 0.0);
    ray.m_colour = float4(colour * weight, weight);
    ray.m_element = element + (specular && !ShadowRaysOnly ? GlossyAOVOffset : 0u);
    ray.m_sampleIndex = element;
    ray.m_flags = specular ? SHADOWRAY_FLAG_SPECULAR : 0u;
    uint slot = RWRayBuffer.IncrementCounter();
    uint capacity, stride;
    RWRayBuffer.GetDimensions(capacity, stride);
    if (slot < capacity)
        RWRayBuffer[slot] = ray;
}

// One 8 x 8 group per light tile job from TILEOFFSET on (their count in TILECOUNTBUFFER).
void GenerateLightTileRays(uint3 group, uint2 thread, uint kind, bool specular)
{
    uint jobIndex = FoldedGroupIndex(group, DispatchFoldWidth) + TileOffset;
    if (jobIndex >= LightTileCountRaw.Load(0))
        return;
    LightTileJob job = LightTileJobBuffer[jobIndex];
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(job.m_pixelPosition, thread, pixel, pixelIndex))
        return;
    uint p = max(NumPixelsPerRay, 1u);
    if (((thread.y * TILE_SIZE + thread.x) % p) != (FrameIndex % p))
        return;
    LightingSample s = LoadLightingSample(pixel, 0);
    if (!s.m_lit)
        return;
    EmitLightRay(s.m_input, s.m_position, s.m_input.m_normal, pixelIndex, kind, specular, 1.0 / max(SampleCount, 1u));
}

void GenerateLightSampleRays(uint3 group, uint thread, uint kind, bool specular)
{
    uint index;
    if (!GetRayHitSampleIndex(group, thread, index))
        return;
    RayHitSample s = LoadRayHitSample(index);
    if (!RayObjectAffected(s.m_objectId))
        return;
    EmitLightRay(s.m_input, s.m_position, s.m_faceNormal, index, kind, specular, 1.0);
}

#define LIGHT_TILE_RAYS(Entry, Kind, Specular) \
    [numthreads(8, 8, 1)] void Entry(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { GenerateLightTileRays(g, t.xy, Kind, Specular); }
#define LIGHT_SAMPLE_RAYS(Entry, Kind, Specular) \
    [numthreads(RAYHIT_SAMPLES_PER_GROUP, 1, 1)] void Entry(uint3 g : SV_GroupID, uint t : SV_GroupIndex) { GenerateLightSampleRays(g, t, Kind, Specular); }
LIGHT_TILE_RAYS(SunRaysCS, LIGHTRAY_SUN, false)
LIGHT_TILE_RAYS(SunRaysSpecularCS, LIGHTRAY_SUN, true)
LIGHT_TILE_RAYS(OmniRaysDiffuseCS, LIGHTRAY_OMNI, false)
LIGHT_TILE_RAYS(OmniRaysSpecularCS, LIGHTRAY_OMNI, true)
LIGHT_TILE_RAYS(AreaRaysDiffuseCS, LIGHTRAY_AREA, false)
LIGHT_TILE_RAYS(AreaRaysCS, LIGHTRAY_AREA, true)
LIGHT_SAMPLE_RAYS(SunRaysSamplesCS, LIGHTRAY_SUN, false)
LIGHT_SAMPLE_RAYS(SunRaysSpecularSamplesCS, LIGHTRAY_SUN, true)
LIGHT_SAMPLE_RAYS(OmniRaysDiffuseSamplesCS, LIGHTRAY_OMNI, false)
LIGHT_SAMPLE_RAYS(OmniRaysSpecularSamplesCS, LIGHTRAY_OMNI, true)
LIGHT_SAMPLE_RAYS(AreaRaysDiffuseSamplesCS, LIGHTRAY_AREA, false)
LIGHT_SAMPLE_RAYS(AreaRaysSamplesCS, LIGHTRAY_AREA, true)
#undef LIGHT_TILE_RAYS
#undef LIGHT_SAMPLE_RAYS

#define RAY_TECHNIQUE(Name, Entry) technique11 Name { pass P0 { SetComputeShader(CompileShader(cs_5_0, Entry())); } }
RAY_TECHNIQUE(GenerateAORays, GenerateAORaysCS)
RAY_TECHNIQUE(GenerateImportanceSampledEnvRays, GenerateEnvRaysCS)
RAY_TECHNIQUE(GenerateSpecularEnvRays, GenerateSpecularRaysCS)
RAY_TECHNIQUE(GenerateAORaysCSBuffers, GenerateAORaysCSBuffersCS)
RAY_TECHNIQUE(GenerateImportanceSampledEnvRaysCSBuffers, GenerateEnvRaysCSBuffersCS)
RAY_TECHNIQUE(GenerateSpecularEnvRaysCSBuffers, GenerateSpecularRaysCSBuffersCS)
RAY_TECHNIQUE(GenerateSunRays, SunRaysCS)
RAY_TECHNIQUE(GenerateSunRaysSpecular, SunRaysSpecularCS)
RAY_TECHNIQUE(GenerateOmniLightRaysDiffuse, OmniRaysDiffuseCS)
RAY_TECHNIQUE(GenerateOmniLightRaysSpecular, OmniRaysSpecularCS)
RAY_TECHNIQUE(GenerateAreaLightRaysDiffuse, AreaRaysDiffuseCS)
RAY_TECHNIQUE(GenerateAreaLightRays, AreaRaysCS)
RAY_TECHNIQUE(GenerateSunRaysCSBuffers, SunRaysSamplesCS)
RAY_TECHNIQUE(GenerateSunRaysSpecularCSBuffers, SunRaysSpecularSamplesCS)
RAY_TECHNIQUE(GenerateOmniLightRaysDiffuseCSBuffers, OmniRaysDiffuseSamplesCS)
RAY_TECHNIQUE(GenerateOmniLightRaysSpecularCSBuffers, OmniRaysSpecularSamplesCS)
RAY_TECHNIQUE(GenerateAreaLightRaysDiffuseCSBuffers, AreaRaysDiffuseSamplesCS)
RAY_TECHNIQUE(GenerateAreaLightRaysCSBuffers, AreaRaysSamplesCS)
#undef RAY_TECHNIQUE
