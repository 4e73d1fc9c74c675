// Tile culling: for a light or a batch of lights, the listed tiles of a layer that the
// lights reach, appended as light tile jobs (LightTileJob) for the lighting kernels. One
// thread per listed tile, 64 tiles a group, over the layer's tile dispatch arguments.
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

StructuredBuffer<DeferredLight> DeferredLightBuffer;
uint NumDeferredLights : NUMDEFERREDLIGHTS;
uint AffectingTiledLightMask : AFFECTINGTILEDLIGHTMASK = 0xFFFFFFFF;

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

DeferredLight DeferredLightBatch[DEFERRED_LIGHT_BATCH_SIZE] : DEFERREDLIGHTBATCH;
uint NumLightsInBatch : NUMLIGHTSINBATCH;

// Minimum and maximum shadow-map depth of a spot light, one texel per 16 x 16 texels of its
// shadow map.
Texture2D<float2> ShadowMinMaxDepthBuffer : SHADOWMINMAXDEPTHBUFFER;

// The tile jobs of one light.
void CullSingleLight(uint3 group, uint thread, bool minMaxShadow)
{
    uint index;
    DeferredTileInfo tile;
    if (!GetCullingTile(group, thread, index, tile))
        return;
    DeferredLight light = CurrentDeferredLight;
    if (!LightReachesTile(light, tile))
        return;
    if (minMaxShadow) {
        // A tile whose nearest point lies behind the farthest occluder depth of every
        // shadow-map texel it covers is in full shadow.
        float3 bmin = GetTileWorldMinPos(tile);
        float3 bmax = GetTileWorldMaxPos(tile);
        float2 lo = float2(1e30, 1e30);
        float2 hi = float2(-1e30, -1e30);
        float nearest = 1e30;
        bool behind = false;
        [unroll] for (uint c = 0; c < 8; ++c) {
            float3 p = float3((c & 1) ? bmax.x : bmin.x, (c & 2) ? bmax.y : bmin.y, (c & 4) ? bmax.z : bmin.z);
            float4 clip = mul(float4(p, 1.0), light.m_viewProjectionTransform);
            if (clip.w <= 1e-6) {
                behind = true;
                continue;
            }
            float3 ndc = clip.xyz / clip.w;
            float2 uv = float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
            lo = min(lo, uv);
            hi = max(hi, uv);
            nearest = min(nearest, ndc.z);
        }
        uint width, height;
        ShadowMinMaxDepthBuffer.GetDimensions(width, height);
        if (!behind && width > 0 && height > 0 && all(hi >= 0.0) && all(lo <= 1.0)) {
            int2 first = int2(saturate(lo) * float2(width, height));
            int2 last = min(int2(saturate(hi) * float2(width, height)), int2(width - 1, height - 1));
            float farthest = 0.0;
            for (int y = first.y; y <= last.y; ++y)
                for (int x = first.x; x <= last.x; ++x)
                    farthest = max(farthest, ShadowMinMaxDepthBuffer.Load(int3(x, y, 0)).y);
            if (nearest > farthest + 1e-4)
                return;
        }
    }
    AppendLightTileJob(index, 1, tile);
}

// Every listed tile, for lights the culling cannot bound.
void CullAllTiles(uint3 group, uint thread)
{
    uint index;
    DeferredTileInfo tile;
    if (GetCullingTile(group, thread, index, tile))
        AppendLightTileJob(index, 1, tile);
}

[numthreads(64, 1, 1)]
void EvaluateVisibleTilesForLightCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    CullSingleLight(group, thread, false);
}

[numthreads(64, 1, 1)]
void EvaluateVisibleTilesForMinMaxShadowSpotLightCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    CullSingleLight(group, thread, true);
}

[numthreads(64, 1, 1)]
void EvaluateAllTilesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    CullAllTiles(group, thread);
}

// The four lights of a shadow batch: bit k for light k of the first NUMLIGHTSINBATCH.
[numthreads(64, 1, 1)]
void EvaluateVisibleLightBatchTilesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint index;
    DeferredTileInfo tile;
    if (!GetCullingTile(group, thread, index, tile))
        return;
    uint mask = 0;
    uint count = min(NumLightsInBatch, (uint)DEFERRED_LIGHT_BATCH_SIZE);
    for (uint k = 0; k < count; ++k)
        if (LightReachesTile(DeferredLightBatch[k], tile))
            mask |= 1u << k;
    if (mask != 0)
        AppendLightTileJob(index, mask, tile);
}

// The lights of DeferredLightBuffer whose bit AFFECTINGTILEDLIGHTMASK sets: bit j for light
// j; a tile no light reaches gets no job.
[numthreads(64, 1, 1)]
void EvaluateVisibleLightsPerTileCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint index;
    DeferredTileInfo tile;
    if (!GetCullingTile(group, thread, index, tile))
        return;
    uint mask = 0;
    uint count = min(NumDeferredLights, 32u);
    for (uint j = 0; j < count; ++j)
        if ((AffectingTiledLightMask & (1u << j)) != 0 && LightReachesTile(DeferredLightBuffer[j], tile))
            mask |= 1u << j;
    if (mask != 0)
        AppendLightTileJob(index, mask, tile);
}

technique11 EvaluateVisibleTilesForLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateVisibleTilesForLightCS())); } }
technique11 EvaluateVisibleTilesForShadowSpotLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateVisibleTilesForMinMaxShadowSpotLightCS())); } }
technique11 EvaluateVisibleTilesForMinMaxShadowSpotLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateVisibleTilesForMinMaxShadowSpotLightCS())); } }
technique11 EvaluateVisibleTilesForDirectionalLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateAllTilesCS())); } }
technique11 EvaluateVisibleTilesForMultiPointLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateAllTilesCS())); } }
technique11 EvaluateVisibleTilesForMeshAreaLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateAllTilesCS())); } }
technique11 EvaluateVisibleLightBatchTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateVisibleLightBatchTilesCS())); } }
technique11 EvaluateVisibleLightsPerTile { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateVisibleLightsPerTileCS())); } }
