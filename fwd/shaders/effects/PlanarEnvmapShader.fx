// The planar environment-map node's effect.
//
// "DownsampleEnvmap" draws the node's quad over one mip level, averaging the level above
// (bilinear taps at the target's texel centres). "AnalyseTiles" appends the layer tiles that
// hold a surface of an affected object; "ApplyEnvmap" runs one 8 x 8 group per appended
// tile and adds the image into the layer's lighting buffer: each surface point is taken into
// the plane's space by ENVMAPTRANSFORM (world to plane), where the -1..1 square in x and y
// covers the image (+y at its top row), and the image is read through
// "EnvmapTextureSampler", whose addressing the node sets, times BRIGHTNESS and the albedo.
// Pixels carry their material, not their object: ENVMAPMATERIALOBJECTBUFFER names the object
// index that drew each material slot, and AFFECTINGOBJECTMASK holds bit (index mod 32) of
// every affected object (all ones: every object).
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

float Brightness : BRIGHTNESS = 1.0;
Texture2D<float4> DeferredEnvmapTexture : DEFERREDENVMAPTEXTURE;
float4x4 EnvmapTransform : ENVMAPTRANSFORM;
uint AffectingObjectMask : AFFECTINGOBJECTMASK = 0xFFFFFFFF;
StructuredBuffer<uint> EnvmapMaterialObjects : ENVMAPMATERIALOBJECTBUFFER;
RWStructuredBuffer<uint> RWActiveTiles : RWACTIVETILEBUFFER;
StructuredBuffer<uint> ActiveTiles : ACTIVETILEBUFFER;
ByteAddressBuffer ActiveTileCount : ACTIVETILECOUNTBUFFER;

SamplerState EnvmapTextureSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

SamplerState PlanarLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState PlanarNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState PlanarNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState PlanarNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct QuadVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct QuadOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

QuadOut QuadVS(QuadVertex v)
{
    QuadOut o;
    o.pos = float4(v.pos.xy, 0.0, 1.0);
    o.uv = v.uv;
    return o;
}

float4 DownsamplePS(QuadOut i) : SV_Target
{
    return DeferredEnvmapTexture.SampleLevel(PlanarLinearClamp, i.uv, 0);
}

bool PlanarAffectsMaterial(uint materialIndex)
{
    if (AffectingObjectMask == 0xFFFFFFFFu)
        return true;
    const uint objectIndex = EnvmapMaterialObjects[min(materialIndex, 255u)];
    if (objectIndex == 0xFFFFFFFFu)
        return false;
    return ((AffectingObjectMask >> (objectIndex & 31u)) & 1u) != 0;
}

[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint index;
    DeferredTileInfo tile;
    if (!GetCullingTile(group, thread.x, index, tile))
        return;
    const uint2 origin = GetTilePixelPosition(tile);
    const float2 size = LightingGBufferSize();
    bool needed = false;
    for (uint y = 0; y < TILE_SIZE && !needed; ++y) {
        for (uint x = 0; x < TILE_SIZE && !needed; ++x) {
            const uint2 pixel = origin + uint2(x, y);
            if (pixel.x >= (uint)size.x || pixel.y >= (uint)size.y)
                continue;
            const float4 normal = LightingNumSamples <= 1 ? DeferredNormalBuffer.Load(int3(pixel, 0))
                                                          : LightingNormalBufferMS.Load(int2(pixel), 0);
            needed = GBufferHasSurface(normal) && PlanarAffectsMaterial(DecodeGBufferMaterialIndex(normal));
        }
    }
    if (needed) {
        const uint slot = RWActiveTiles.IncrementCounter();
        RWActiveTiles[slot] = index;
    }
}

[numthreads(8, 8, 1)]
void ApplyEnvmapCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    const uint active = FoldedGroupIndex(group, DispatchFoldWidth);
    if (active >= ActiveTileCount.Load(0))
        return;
    const DeferredTileInfo tile = DeferredTileInfoBuffer[ActiveTiles[active]];
    const uint position = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(position, thread.xy, pixel, pixelIndex))
        return;
    uint samples = LightingNumSamples <= 1 ? 1u : GetLitSampleMask(pixelIndex);
    const uint pixelCount = LightingPixelCount();
    for (uint sample = 0; sample < 16 && samples != 0; ++sample) {
        if ((samples & (1u << sample)) == 0)
            continue;
        samples &= ~(1u << sample);
        const float4 normal = LightingNumSamples <= 1 ? DeferredNormalBuffer.Load(int3(pixel, 0))
                                                      : LightingNormalBufferMS.Load(int2(pixel), sample);
        if (!GBufferHasSurface(normal) || !PlanarAffectsMaterial(DecodeGBufferMaterialIndex(normal)))
            continue;
        const LightingSample s = LoadLightingSample(pixel, sample);
        const float3 p = mul(float4(s.m_position, 1.0), EnvmapTransform).xyz;
        const float2 uv = float2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
        const float4 c = DeferredEnvmapTexture.SampleLevel(EnvmapTextureSampler, uv, 0);
        AddLighting(sample * pixelCount + pixelIndex, Brightness * c.rgb * s.m_input.m_albedo);
    }
}

technique11 DownsampleEnvmap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, DownsamplePS()));
        SetBlendState(PlanarNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PlanarNoDepth, 0);
        SetRasterizerState(PlanarNoCull);
    }
}

technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 ApplyEnvmap { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyEnvmapCS())); } }
