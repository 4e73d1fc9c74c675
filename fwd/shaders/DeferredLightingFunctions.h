// Built-in header: what the deferred lighting effects share: the layer's G-buffer views as
// the render layer binds them, G-buffer sampling into one surface record, position
// reconstruction from depth, tile lookups, and the attenuation terms of the light records.
#ifndef DEFERREDLIGHTINGFUNCTIONS_H
#define DEFERREDLIGHTINGFUNCTIONS_H

#include "ShaderSharedStructures.h"

Texture2D<float> DeferredDepthBuffer : DEPTHBUFFER;
Texture2D<float4> DeferredColourBuffer : COLOURBUFFER;
Texture2D<float4> DeferredNormalBuffer : NORMALBUFFER;
Texture2D<float4> DeferredSpecularBuffer : SPECULARBUFFER;
Texture2D<float4> DeferredFaceNormalBuffer : FACENORMALBUFFER;
Texture2D<float4> DeferredBakedLightingBuffer : BAKEDLIGHTINGBUFFER;

float4x4 DeferredViewProjectionInverse : VIEWPROJECTIONINVERSE;
float3 DeferredEyePosition : EYEPOSITION;
float2 DeferredViewportSize : VIEWPORTSIZE;

// One G-buffer texel, decoded.
struct DeferredSurface
{
    float3 m_albedo;
    float m_coverage;
    float3 m_normal;
    float3 m_faceNormal;
    float3 m_bakedLight;
    float3 m_worldPosition;
    float m_metallicness;
    float m_roughness;
    float m_specularity;
    float m_depth;
    uint m_materialIndex;
    bool m_hasSurface;
    bool m_lit;
};

// The world position of a pixel of the layer from its device depth.
float3 ReconstructWorldPosition(uint2 pixel, float deviceDepth)
{
    float2 uv = (float2(pixel) + 0.5) / max(DeferredViewportSize, float2(1.0, 1.0));
    return DecodeGBufferWorldPosition(uv, deviceDepth, DeferredViewProjectionInverse);
}

DeferredSurface LoadDeferredSurface(uint2 pixel)
{
    int3 location = int3(pixel, 0);
    float4 colour = DeferredColourBuffer.Load(location);
    float4 normal = DeferredNormalBuffer.Load(location);
    float4 specular = DeferredSpecularBuffer.Load(location);
    DeferredSurface s;
    s.m_albedo = colour.rgb;
    s.m_coverage = colour.a;
    s.m_normal = DecodeGBufferNormal(normal);
    s.m_faceNormal = DecodeGBufferFaceNormal(DeferredFaceNormalBuffer.Load(location));
    s.m_bakedLight = DeferredBakedLightingBuffer.Load(location).rgb;
    s.m_metallicness = DecodeGBufferMetallicness(specular);
    s.m_roughness = DecodeGBufferRoughness(specular);
    s.m_specularity = DecodeGBufferSpecularity(specular);
    s.m_lit = DecodeGBufferLit(specular);
    s.m_hasSurface = GBufferHasSurface(normal);
    s.m_materialIndex = s.m_hasSurface ? DecodeGBufferMaterialIndex(normal) : 0;
    s.m_depth = DeferredDepthBuffer.Load(location);
    s.m_worldPosition = ReconstructWorldPosition(pixel, s.m_depth);
    return s;
}

// The tile of a pixel and its first pixel.
uint2 GetTileOfPixel(uint2 pixel)
{
    return pixel / TILE_SIZE;
}

uint2 GetTileOrigin(uint2 tile)
{
    return tile * TILE_SIZE;
}

bool TileHasMSAAPixels(DeferredTileInfo t)
{
    return (t.m_materialFlags & TILE_FLAGS_HASMSAA) != 0;
}

bool DeferredLightHasFlag(DeferredLight light, uint flag)
{
    return (light.m_flags & flag) != 0;
}

// The byte of the packed tile shadow buffer that holds the light's shadow.
uint GetDeferredLightShadowChannelShift(DeferredLight light)
{
    return light.m_flags >> 16;
}

// Distance attenuation of the lighting model (DeferredLightDistanceAttenuation).
float DeferredDistanceAttenuation(DeferredLight light, float distance)
{
    return DeferredLightDistanceAttenuation(light.m_flags, light.m_attenuationInner, light.m_attenuationOuter,
                                            light.m_falloffPower, distance);
}

// Cone attenuation of a spot light for the unit vector from the light to the surface.
float DeferredConeAttenuation(DeferredLight light, float3 lightToSurface)
{
    if (light.m_lightType != LIGHT_TYPE_SPOT || DeferredLightHasFlag(light, LIGHTFLAGS_DISABLE_CONE_ATTENUATION))
        return 1.0;
    return DeferredSpotCone(dot(lightToSurface, light.m_direction), light.m_coneAngleCosInner,
                            light.m_coneAngleCosOuter, light.m_penumbraFalloffPower);
}

// The light's depth of a world position for its shadow map, from the record's near and far
// planes (m_backProjectProperties: f / (f - n), -n f / (f - n), n, f).
float DeferredShadowDepth(DeferredLight light, float viewDepth)
{
    float4 p = light.m_backProjectProperties;
    return p.x + p.y / max(viewDepth, 1e-6);
}


// ---------------------------------------------------------------------------------------
// What the lighting kernels share (effects that define DEFERRED_LIGHTING_KERNELS before the
// include): the layer's tile data and G-buffer samples, the light tile jobs, and the
// accumulation into the layer's lighting buffer (tile-major pixel index p, element s * P + p
// of sample s, two 16-bit floats per word: red | blue << 16, green | alpha << 16).
// ---------------------------------------------------------------------------------------
#ifdef DEFERRED_LIGHTING_KERNELS

Texture2DMS<float> LightingDepthBufferMS : DEPTHBUFFERMS;
Texture2DMS<float4> LightingColourBufferMS : COLOURBUFFERMS;
Texture2DMS<float4> LightingNormalBufferMS : NORMALBUFFERMS;
Texture2DMS<float4> LightingSpecularBufferMS : SPECULARBUFFERMS;
uint LightingNumSamples : RENDERLAYERNUMMULTISAMPLES = 1;
uint LightingNumTilesX : NUMTILESX;
uint LightingNumTilesY : NUMTILESY;
float LightingSpecularScale : RENDERLAYERSPECULARSCALE = 1.0;
uint DispatchFoldWidth : DISPATCHFOLDWIDTH = DISPATCH_FOLD_LIMIT;

StructuredBuffer<DeferredTileInfo> DeferredTileInfoBuffer : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer DeferredTileInfoCountBuffer : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<uint2> LightingPixelSampleInfo : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<MaterialProperties> LightingMaterials : MATERIALPARAMETERSBUFFER;
RWStructuredBuffer<uint2> RWLightingBuffer : RWLIGHTINGMSAABUFFER;

// Jobs: appended by the culling kernels; the lighting kernels read them with their count
// (the job buffer's counter copied into word 0 of "LIGHTTILEJOBCOUNTBUFFER").
RWStructuredBuffer<LightTileJob> RWLightTileJobBuffer : RWLIGHTTILEJOBBUFFER;
StructuredBuffer<LightTileJob> LightTileJobBuffer : LIGHTTILEJOBBUFFER;
ByteAddressBuffer LightTileJobCountBuffer : LIGHTTILEJOBCOUNTBUFFER;

uint LightingTileCount()
{
    return DeferredTileInfoCountBuffer.Load(0);
}

uint LightingPixelCount()
{
    return LightingNumTilesX * LightingNumTilesY * TILE_SIZE * TILE_SIZE;
}

void AppendLightTileJob(uint tileIndex, uint mask, DeferredTileInfo tile)
{
    uint slot = RWLightTileJobBuffer.IncrementCounter();
    LightTileJob job;
    job.m_tileIndex = tileIndex;
    job.m_lightMask = mask;
    job.m_pixelPosition = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    job.m_pad = 0;
    RWLightTileJobBuffer[slot] = job;
}

// The job of a lighting group; false past the job count.
bool GetLightTileJob(uint3 group, out LightTileJob job)
{
    uint index = FoldedGroupIndex(group, DispatchFoldWidth);
    job = (LightTileJob)0;
    if (index >= LightTileJobCountBuffer.Load(0))
        return false;
    job = LightTileJobBuffer[index];
    return true;
}

// The size of the layer's G-buffer, which the pixel coordinates of the kernels address.
float2 LightingGBufferSize()
{
    uint width, height;
    if (LightingNumSamples <= 1) {
        DeferredNormalBuffer.GetDimensions(width, height);
    } else {
        uint samples;
        LightingNormalBufferMS.GetDimensions(width, height, samples);
    }
    return float2(max(width, 1u), max(height, 1u));
}

// One G-buffer sample as the lighting model takes it.
struct LightingSample
{
    DeferredShadingInput m_input;
    float3 m_position;
    uint m_materialIndex;
    bool m_lit;
};

LightingSample LoadLightingSample(uint2 pixel, uint sample)
{
    float4 colour, normal, specular;
    float depth;
    if (LightingNumSamples <= 1) {
        int3 location = int3(pixel, 0);
        colour = DeferredColourBuffer.Load(location);
        normal = DeferredNormalBuffer.Load(location);
        specular = DeferredSpecularBuffer.Load(location);
        depth = DeferredDepthBuffer.Load(location);
    } else {
        int2 location = int2(pixel);
        colour = LightingColourBufferMS.Load(location, sample);
        normal = LightingNormalBufferMS.Load(location, sample);
        specular = LightingSpecularBufferMS.Load(location, sample);
        depth = LightingDepthBufferMS.Load(location, sample);
    }
    LightingSample s;
    s.m_lit = GBufferHasSurface(normal) && DecodeGBufferLit(specular);
    s.m_materialIndex = GBufferHasSurface(normal) ? DecodeGBufferMaterialIndex(normal) : 0;
    s.m_position = DecodeGBufferWorldPosition((float2(pixel) + 0.5) / LightingGBufferSize(), depth,
                                              DeferredViewProjectionInverse);
    s.m_input.m_albedo = colour.rgb;
    s.m_input.m_metallicness = DecodeGBufferMetallicness(specular);
    s.m_input.m_roughness = DecodeGBufferRoughness(specular);
    s.m_input.m_specularity = DecodeGBufferSpecularity(specular);
    s.m_input.m_normal = normalize(DecodeGBufferNormal(normal) + 1e-8);
    s.m_input.m_view = normalize(DeferredEyePosition - s.m_position + 1e-8);
    return s;
}

float4 UnpackLightingElement(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFFu), f16tof32(w.y & 0xFFFFu), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

uint2 PackLightingElement(float4 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.b) << 16), f32tof16(c.g) | (f32tof16(c.a) << 16));
}

// Adds light to one element of the layer's lighting buffer. Each element belongs to one
// thread of a dispatch, so no atomics are needed.
void AddLighting(uint element, float3 light)
{
    float4 c = UnpackLightingElement(RWLightingBuffer[element]);
    c.rgb += light;
    RWLightingBuffer[element] = PackLightingElement(c);
}

// The pixel of thread (x, y) of a tile group and its tile-major index; false outside the
// layer.
bool GetTilePixel(uint pixelPosition, uint2 thread, out uint2 pixel, out uint pixelIndex)
{
    uint2 origin = uint2(pixelPosition & 0xFFFFu, pixelPosition >> 16);
    pixel = origin + thread;
    uint2 tile = origin / TILE_SIZE;
    pixelIndex = (tile.y * LightingNumTilesX + tile.x) * TILE_SIZE * TILE_SIZE + thread.y * TILE_SIZE + thread.x;
    float2 size = LightingGBufferSize();
    return pixel.x < (uint)size.x && pixel.y < (uint)size.y;
}

// The samples of a pixel that take their own lighting (bit s: sample s).
uint GetLitSampleMask(uint pixelIndex)
{
    return LightingPixelSampleInfo[pixelIndex].y;
}

// ---- Tile culling ------------------------------------------------------------------------

// Whether a light can reach a tile's world bounds: range spheres (unbounded for inverse-
// square lights), spot cones (sphere around the bounds against the cone) and the front of
// single-sided area lights. Directional and ambient lights reach every tile.
bool LightReachesBounds(DeferredLight light, float3 bmin, float3 bmax)
{
    uint type = light.m_lightType;
    if (type != LIGHT_TYPE_POINT && type != LIGHT_TYPE_SPOT && type != LIGHT_TYPE_AREA)
        return type != LIGHT_TYPE_SHADOWVOLUME;
    if ((light.m_flags & LIGHTFLAGS_INVRSQRDATTENUATION) == 0) {
        float3 closest = clamp(light.m_position, bmin, bmax);
        float reach = light.m_attenuationOuter;
        if (type == LIGHT_TYPE_AREA)
            reach += 0.5 * length(light.m_areaLightScale.xy * float2(length(light.m_worldTransform[0].xyz),
                                                                     length(light.m_worldTransform[1].xyz)));
        float3 d = closest - light.m_position;
        if (dot(d, d) > reach * reach)
            return false;
    }
    if (type == LIGHT_TYPE_SPOT && (light.m_flags & LIGHTFLAGS_DISABLE_CONE_ATTENUATION) == 0) {
        float3 centre = 0.5 * (bmin + bmax);
        float radius = 0.5 * length(bmax - bmin);
        float3 v = centre - light.m_position;
        float distance = length(v);
        if (distance > radius + 1e-5) {
            float cosToCentre = dot(v / distance, light.m_direction);
            float angle = acos(clamp(cosToCentre, -1.0, 1.0));
            float cone = acos(clamp(light.m_coneAngleCosOuter, -1.0, 1.0));
            float spread = asin(saturate(radius / distance));
            if (angle > cone + spread)
                return false;
        }
    }
    if (type == LIGHT_TYPE_AREA && (light.m_flags & LIGHTFLAGS_AREALIGHT_SINGLESIDED) != 0) {
        float3 centre = mul(float4(0.0, 0.0, 0.0, 1.0), light.m_worldTransform).xyz;
        float3 far = float3(light.m_direction.x >= 0.0 ? bmax.x : bmin.x, light.m_direction.y >= 0.0 ? bmax.y : bmin.y,
                            light.m_direction.z >= 0.0 ? bmax.z : bmin.z);
        if (dot(far - centre, light.m_direction) <= 0.0)
            return false;
    }
    return true;
}

bool LightReachesTile(DeferredLight light, DeferredTileInfo tile)
{
    return LightReachesBounds(light, GetTileWorldMinPos(tile), GetTileWorldMaxPos(tile));
}

// The listed tile of thread `thread` of a culling group (64 tiles a group); false past the
// tile count.
bool GetCullingTile(uint3 group, uint thread, out uint index, out DeferredTileInfo tile)
{
    index = FoldedGroupIndex(group, DispatchFoldWidth) * 64 + thread;
    tile = (DeferredTileInfo)0;
    if (index >= LightingTileCount())
        return false;
    tile = DeferredTileInfoBuffer[index];
    return true;
}

#endif // DEFERRED_LIGHTING_KERNELS

#endif // DEFERREDLIGHTINGFUNCTIONS_H
