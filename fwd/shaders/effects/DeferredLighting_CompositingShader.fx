// Composition: the lit layers, their baked light and their transparency written into the
// layers' composition targets and into the output.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

// ---------------------------------------------------------------------------------------
// Tile classification: one 8 x 8 thread group per tile of the layer. Single-sample layers
// are read through the G-buffer views of the shared deferred header.
//
// Pixel index p is tile-major: (tile y * tiles x + tile x) * 64 + (y % 8) * 8 + x % 8 over
// P = tiles x * tiles y * 64 pixels; the lighting element of sample s is s * P + p.
// A pixel is an edge pixel when its samples differ in coverage, material, normal (more than
// about 25 degrees) or depth: edge pixels light every covered sample, the others sample 0
// only. The per-sample word names the sample whose lighting the sample takes; the pixel
// sample info holds (count of lit samples, mask of lit samples).
// A tile with at least one covered pixel is appended to the tile list; the tile index
// texture holds its list index, or 0xFFFFFFFF for an empty tile; the min/max depth texture
// holds view depths (INITIAL_TILE_ZMAX, 0 for an empty tile).
// ---------------------------------------------------------------------------------------

Texture2DMS<float> TileDepthBufferMS : DEPTHBUFFERMS;
Texture2DMS<float4> TileNormalBufferMS : NORMALBUFFERMS;
Texture2DMS<float4> TileWorldPositionBufferMS : WORLDSPACEPOSITIONBUFFERMS;
StructuredBuffer<MaterialProperties> TileMaterials : MATERIALPARAMETERSBUFFER;
float4x4 TileProjection : PROJECTION;
uint TileNumTilesX : NUMTILESX;
uint TileNumTilesY : NUMTILESY;

RWStructuredBuffer<uint> RWTileMSAACounts : RWTILEMSAACOUNTSBUFFER;
RWStructuredBuffer<DeferredTileInfo> RWDeferredTileInfo : RWDEFERREDTILEINFOBUFFER;
RWTexture2D<uint> RWTileIndexTexture : RWTILEINDEXTEXTURE;
RWStructuredBuffer<uint2> RWPixelSampleInfo : RWPIXELSAMPLEINFOBUFFER;
RWStructuredBuffer<uint2> RWLightingMSAA : RWLIGHTINGMSAABUFFER;
RWTexture2D<float2> RWTileMinMaxDepth : RWTILEMINMAXDEPTHBUFFER;
RWStructuredBuffer<uint> RWCounterBuffer : RWCOUNTERBUFFER;

groupshared uint TileCovered;
groupshared uint TileEdges;
groupshared uint TileFlags;
groupshared uint TileSamples;
groupshared uint TileMinDepth;
groupshared uint TileMaxDepth;
groupshared uint TileWorldMin[3];
groupshared uint TileWorldMax[3];

// Floats as unsigned words in the same order, for the atomic min and max.
uint TileOrderedFloat(float f)
{
    uint bits = asuint(f);
    return (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
}

float TileFloatFromOrdered(uint u)
{
    return asfloat((u & 0x80000000u) != 0 ? (u & 0x7FFFFFFFu) : ~u);
}

// The view depth of a device depth through the projection (perspective or orthographic).
float TileViewDepth(float d)
{
    float denominator = d * TileProjection[2][3] - TileProjection[2][2];
    float numerator = TileProjection[3][2] - d * TileProjection[3][3];
    return abs(denominator) > 1e-12 ? numerator / denominator : d;
}

// One sample of the G-buffer as the classification needs it.
struct TileSample
{
    float3 m_normal;
    float3 m_worldPosition;
    float m_viewDepth;
    uint m_material;
    bool m_covered;
};

TileSample TileMakeSample(float4 normal, float deviceDepth, uint2 pixel, bool worldPositions, float3 worldPosition)
{
    TileSample s;
    s.m_covered = GBufferHasSurface(normal);
    s.m_normal = DecodeGBufferNormal(normal);
    s.m_material = s.m_covered ? DecodeGBufferMaterialIndex(normal) : 0;
    s.m_worldPosition = worldPositions ? worldPosition : ReconstructWorldPosition(pixel, deviceDepth);
    s.m_viewDepth = worldPositions ? distance(worldPosition, DeferredEyePosition) : TileViewDepth(deviceDepth);
    return s;
}

TileSample TileLoadSample(uint2 pixel, uint sample, uint sampleCount, bool worldPositions)
{
    if (worldPositions)
        return TileMakeSample(TileNormalBufferMS.Load(int2(pixel), 0), 0.0, pixel, true,
                              TileWorldPositionBufferMS.Load(int2(pixel), 0).xyz);
    if (sampleCount <= 1)
        return TileMakeSample(DeferredNormalBuffer.Load(int3(pixel, 0)), DeferredDepthBuffer.Load(int3(pixel, 0)), pixel,
                              false, float3(0, 0, 0));
    return TileMakeSample(TileNormalBufferMS.Load(int2(pixel), sample), TileDepthBufferMS.Load(int2(pixel), sample),
                          pixel, false, float3(0, 0, 0));
}

bool TileSamplesDiffer(TileSample a, TileSample b)
{
    if (a.m_covered != b.m_covered)
        return true;
    if (!a.m_covered)
        return false;
    if (a.m_material != b.m_material)
        return true;
    if (dot(normalize(a.m_normal), normalize(b.m_normal)) < 0.906) // about 25 degrees
        return true;
    return abs(a.m_viewDepth - b.m_viewDepth) > 0.01 * max(abs(a.m_viewDepth), 1e-3);
}

void TileAddBounds(TileSample s)
{
    uint ignored;
    InterlockedMin(TileMinDepth, TileOrderedFloat(s.m_viewDepth), ignored);
    InterlockedMax(TileMaxDepth, TileOrderedFloat(s.m_viewDepth), ignored);
    [unroll] for (uint c = 0; c < 3; ++c) {
        InterlockedMin(TileWorldMin[c], TileOrderedFloat(s.m_worldPosition[c]), ignored);
        InterlockedMax(TileWorldMax[c], TileOrderedFloat(s.m_worldPosition[c]), ignored);
    }
    // Reads past the bound materials give 0 on the GPU.
    if (s.m_material < MAX_MATERIAL_PROPERTIES)
        InterlockedOr(TileFlags, TileMaterials[s.m_material].m_flag & ~TILE_FLAGS_HASMSAA, ignored);
}

void GenerateTileMSAAList(uint2 tile, uint2 inTile, uint threadIndex, uint sampleCount, bool worldPositions)
{
    if (threadIndex == 0) {
        TileCovered = 0;
        TileEdges = 0;
        TileFlags = 0;
        TileSamples = 0;
        TileMinDepth = 0xFFFFFFFFu;
        TileMaxDepth = 0;
        [unroll] for (uint c = 0; c < 3; ++c) {
            TileWorldMin[c] = 0xFFFFFFFFu;
            TileWorldMax[c] = 0;
        }
    }
    GroupMemoryBarrierWithGroupSync();

    uint width = 0;
    uint height = 0;
    if (sampleCount <= 1 && !worldPositions) {
        DeferredNormalBuffer.GetDimensions(width, height);
    } else {
        uint samples = 0;
        TileNormalBufferMS.GetDimensions(width, height, samples);
    }
    uint2 pixel = tile * TILE_SIZE + inTile;
    uint pixelCount = TileNumTilesX * TileNumTilesY * TILE_SIZE * TILE_SIZE;
    uint p = (tile.y * TileNumTilesX + tile.x) * TILE_SIZE * TILE_SIZE + inTile.y * TILE_SIZE + inTile.x;
    uint n = worldPositions ? 1 : max(sampleCount, 1u);

    uint litCount = 0;
    uint litMask = 0;
    uint sampleOf[16];
    [unroll] for (uint i = 0; i < 16; ++i)
        sampleOf[i] = 0;
    if (pixel.x < width && pixel.y < height) {
        TileSample first = TileLoadSample(pixel, 0, n, worldPositions);
        bool edge = false;
        uint firstCovered = first.m_covered ? 0 : 0xFFFFFFFFu;
        for (uint s = 1; s < n; ++s) {
            TileSample other = TileLoadSample(pixel, s, n, worldPositions);
            edge = edge || TileSamplesDiffer(first, other);
            if (other.m_covered && firstCovered == 0xFFFFFFFFu)
                firstCovered = s;
        }
        if (firstCovered != 0xFFFFFFFFu) {
            uint ignored;
            InterlockedAdd(TileCovered, 1, ignored);
            if (edge) {
                InterlockedOr(TileEdges, 1, ignored);
                for (uint e = 0; e < n; ++e) {
                    TileSample s = TileLoadSample(pixel, e, n, worldPositions);
                    if (s.m_covered) {
                        litMask |= 1u << e;
                        ++litCount;
                        sampleOf[e] = e;
                        TileAddBounds(s);
                    } else {
                        sampleOf[e] = firstCovered;
                    }
                }
            } else {
                litCount = 1;
                litMask = 1;
                TileAddBounds(first);
            }
            InterlockedAdd(TileSamples, litCount, ignored);
        }
    }
    RWPixelSampleInfo[p] = uint2(litCount, litMask);
    for (uint w = 0; w < n; ++w) {
        RWTileMSAACounts[w * pixelCount + p] = sampleOf[w];
        RWLightingMSAA[w * pixelCount + p] = uint2(0, 0);
    }
    GroupMemoryBarrierWithGroupSync();

    if (threadIndex == 0) {
        if (TileCovered == 0) {
            RWTileIndexTexture[tile] = 0xFFFFFFFFu;
            RWTileMinMaxDepth[tile] = float2(INITIAL_TILE_ZMAX, 0.0);
        } else {
            uint index = RWDeferredTileInfo.IncrementCounter();
            DeferredTileInfo info;
            [unroll] for (uint c = 0; c < 3; ++c) {
                info.m_worldMinPos[c] = TileFloatFromOrdered(TileWorldMin[c]);
                info.m_worldMaxPos[c] = TileFloatFromOrdered(TileWorldMax[c]);
            }
            info.m_minDepth = TileFloatFromOrdered(TileMinDepth);
            info.m_maxDepth = TileFloatFromOrdered(TileMaxDepth);
            info.m_tilePixelPosition[0] = tile.x * TILE_SIZE;
            info.m_tilePixelPosition[1] = tile.y * TILE_SIZE;
            info.m_samplesOffset = (tile.y * TileNumTilesX + tile.x) * TILE_SIZE * TILE_SIZE;
            info.m_samplesCount = TileSamples;
            info.m_materialFlags = TileFlags | (TileEdges != 0 ? TILE_FLAGS_HASMSAA : 0u);
            info.m_pad = 0;
            RWDeferredTileInfo[index] = info;
            RWTileIndexTexture[tile] = index;
            RWTileMinMaxDepth[tile] = float2(info.m_minDepth, info.m_maxDepth);
            uint ignored;
            InterlockedAdd(RWCounterBuffer[0], 1, ignored);
        }
    }
}

[numthreads(8, 8, 1)]
void GenerateTileMSAAList1SampleCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint threadIndex : SV_GroupIndex)
{
    GenerateTileMSAAList(group.xy, thread.xy, threadIndex, 1, false);
}

[numthreads(8, 8, 1)]
void GenerateTileMSAAList4SamplesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint threadIndex : SV_GroupIndex)
{
    GenerateTileMSAAList(group.xy, thread.xy, threadIndex, 4, false);
}

[numthreads(8, 8, 1)]
void GenerateTileMSAAList8SamplesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint threadIndex : SV_GroupIndex)
{
    GenerateTileMSAAList(group.xy, thread.xy, threadIndex, 8, false);
}

[numthreads(8, 8, 1)]
void GenerateTileMSAAList16SamplesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint threadIndex : SV_GroupIndex)
{
    GenerateTileMSAAList(group.xy, thread.xy, threadIndex, 16, false);
}

[numthreads(8, 8, 1)]
void GenerateTileMSAAListWorldPositions1SampleCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint threadIndex : SV_GroupIndex)
{
    GenerateTileMSAAList(group.xy, thread.xy, threadIndex, 1, true);
}

technique11 GenerateTileMSAAList1Sample { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateTileMSAAList1SampleCS())); } }
technique11 GenerateTileMSAAList4Samples { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateTileMSAAList4SamplesCS())); } }
technique11 GenerateTileMSAAList8Samples { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateTileMSAAList8SamplesCS())); } }
technique11 GenerateTileMSAAList16Samples { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateTileMSAAList16SamplesCS())); } }
technique11 GenerateTileMSAAListWorldPositions1Sample { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateTileMSAAListWorldPositions1SampleCS())); } }

// ---------------------------------------------------------------------------------------
// Resolve of a layer's composition target into a one-sample target of the same size (full-
// screen quad): the samples' mean, converted to gamma (x^(1/2.2)) while
// "LINEARSPACELIGHTING" is set; the alpha-aware variant weights each sample's colour by its
// alpha. "ResolveLinearToGamma" converts a one-sample target.
// ---------------------------------------------------------------------------------------

Texture2D<float4> CompositeBuffer : COMPOSITEBUFFER;
Texture2DMS<float4> CompositeBufferMS : COMPOSITEBUFFERMS;
bool LinearSpaceLighting : LINEARSPACELIGHTING = false;

DepthStencilState CompositeNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState CompositeNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

BlendState CompositeNoBlend
{
    BlendEnable[0] = FALSE;
};

struct CompositeQuadVertex
{
    float3 m_position : POSITION;
    float2 m_uv : TEXCOORD0;
};

struct CompositeQuadOut
{
    float4 m_position : SV_Position;
    float2 m_uv : TEXCOORD0;
};

CompositeQuadOut CompositeQuadVS(CompositeQuadVertex v)
{
    CompositeQuadOut o;
    o.m_position = float4(v.m_position.xy, 0.5, 1.0);
    o.m_uv = v.m_uv;
    return o;
}

float3 CompositeToGamma(float3 colour)
{
    return pow(max(colour, 0.0), 1.0 / 2.2);
}

float4 ResolveMSAAPS(CompositeQuadOut i) : SV_Target
{
    uint width = 0;
    uint height = 0;
    uint samples = 0;
    CompositeBufferMS.GetDimensions(width, height, samples);
    float4 sum = float4(0, 0, 0, 0);
    for (uint s = 0; s < samples; ++s)
        sum += CompositeBufferMS.Load(int2(i.m_position.xy), s);
    float4 colour = sum / max((float)samples, 1.0);
    return float4(LinearSpaceLighting ? CompositeToGamma(colour.rgb) : colour.rgb, colour.a);
}

float4 ResolveMSAAAlphaAwarePS(CompositeQuadOut i) : SV_Target
{
    uint width = 0;
    uint height = 0;
    uint samples = 0;
    CompositeBufferMS.GetDimensions(width, height, samples);
    float3 weighted = float3(0, 0, 0);
    float alpha = 0.0;
    for (uint s = 0; s < samples; ++s) {
        float4 c = CompositeBufferMS.Load(int2(i.m_position.xy), s);
        weighted += c.rgb * c.a;
        alpha += c.a;
    }
    float3 colour = alpha > 0.0 ? weighted / alpha : float3(0, 0, 0);
    return float4(LinearSpaceLighting ? CompositeToGamma(colour) : colour, alpha / max((float)samples, 1.0));
}

float4 ResolveLinearToGammaPS(CompositeQuadOut i) : SV_Target
{
    float4 colour = CompositeBuffer.Load(int3(int2(i.m_position.xy), 0));
    return float4(CompositeToGamma(colour.rgb), colour.a);
}

technique11 ResolveMSAA
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CompositeQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ResolveMSAAPS()));
        SetBlendState(CompositeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CompositeNoDepth, 0);
        SetRasterizerState(CompositeNoCull);
    }
}

technique11 ResolveMSAAAlphaAware
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CompositeQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ResolveMSAAAlphaAwarePS()));
        SetBlendState(CompositeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CompositeNoDepth, 0);
        SetRasterizerState(CompositeNoCull);
    }
}

technique11 ResolveLinearToGamma
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CompositeQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ResolveLinearToGammaPS()));
        SetBlendState(CompositeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CompositeNoDepth, 0);
        SetRasterizerState(CompositeNoCull);
    }
}
