// Composition: the lit layers, their baked light and their transparency written into the
// layers' composition targets and into the output.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
#include "OITFunctions.h"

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

// The size of the G-buffer being classified: positions are reconstructed over it, whatever
// the device's viewport is.
static float2 TileGBufferSize = float2(1.0, 1.0);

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
    s.m_worldPosition = worldPositions ? worldPosition
                                       : DecodeGBufferWorldPosition((float2(pixel) + 0.5) / TileGBufferSize, deviceDepth,
                                                                    DeferredViewProjectionInverse);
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
    TileGBufferSize = float2(max(width, 1u), max(height, 1u));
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

// ---------------------------------------------------------------------------------------
// Layer composition. Each lit layer's tiles are sorted by "AnalyseCompositeTiles" into
// three lists (entries pack tile x in the low and tile y in the high 16 bits): tiles
// without a lit pixel, lit tiles, and lit tiles with multisampled edges (TILE_FLAGS_HASMSAA).
// Each list is drawn as one quad per tile with its technique:
//   lit pixel        lighting + albedo * TOTALAMBIENTCOLOUR + baked light
//   unlit pixel      albedo + baked light (specular a = 0)
//   background       the G-buffer colour target's cleared colour
// with the colour target's alpha. The multisampled techniques shade every sample; a sample
// takes the lighting of the sample its per-sample word names.
// ---------------------------------------------------------------------------------------

Texture2DMS<float4> CompositeColourBufferMS : COLOURBUFFERMS;
Texture2DMS<float4> CompositeSpecularBufferMS : SPECULARBUFFERMS;
Texture2DMS<float4> CompositeBakedLightingBufferMS : BAKEDLIGHTINGBUFFERMS;
Texture2DMS<float4> CompositeMotionBufferMS : MOTIONBUFFERMS;
Texture2D<float4> CompositeMotionBuffer : MOTIONBUFFER;
uint CompositeNumSamples : RENDERLAYERNUMMULTISAMPLES = 1;
StructuredBuffer<DeferredTileInfo> CompositeTileInfos : DEFERREDTILEINFOBUFFER;
Texture2D<uint> CompositeTileIndexTexture : TILEINDEXTEXTURE;
StructuredBuffer<uint2> CompositeLightingMSAA : LIGHTINGMSAABUFFER;
StructuredBuffer<uint> CompositeTileMSAACounts : TILEMSAACOUNTSBUFFER;
StructuredBuffer<uint2> CompositePixelSampleInfo : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<float> CompositeObjectParameters : OBJECTPARAMETERSBUFFER;
float4 TotalAmbientColour : TOTALAMBIENTCOLOUR = float4(0, 0, 0, 0);

RWStructuredBuffer<uint> RWUnlitTiles : RWUNLITTILEBUFFER;
RWStructuredBuffer<uint> RWLitTiles : RWLITTILEBUFFER;
RWStructuredBuffer<uint> RWLitTilesMSAA : RWLITTILEMSAABUFFER;
StructuredBuffer<uint> CompositeTileList : COMPOSITETILEBUFFER;

uint CompositeSampleCount()
{
    return max(CompositeNumSamples, 1u);
}

uint2 CompositeGBufferSize()
{
    uint width = 0;
    uint height = 0;
    if (CompositeSampleCount() <= 1) {
        DeferredNormalBuffer.GetDimensions(width, height);
    } else {
        uint samples = 0;
        TileNormalBufferMS.GetDimensions(width, height, samples);
    }
    return uint2(max(width, 1u), max(height, 1u));
}

// The G-buffer pixel under texture coordinates of a full-target quad.
uint2 CompositeGBufferPixel(float2 uv)
{
    uint2 size = CompositeGBufferSize();
    return min(uint2(max(uv, 0.0) * float2(size)), size - 1);
}

uint CompositePixelIndex(uint2 pixel)
{
    return ((pixel.y / TILE_SIZE) * TileNumTilesX + pixel.x / TILE_SIZE) * TILE_SIZE * TILE_SIZE +
           (pixel.y % TILE_SIZE) * TILE_SIZE + pixel.x % TILE_SIZE;
}

uint CompositePixelCount()
{
    return TileNumTilesX * TileNumTilesY * TILE_SIZE * TILE_SIZE;
}

// One packed lighting element: red and blue in the first word, green and alpha in the
// second, each a 16-bit float.
float4 CompositeUnpackLighting(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFFu), f16tof32(w.y & 0xFFFFu), f16tof32(w.x >> 16), f16tof32(w.y >> 16));
}

struct CompositeSample
{
    float4 m_colour;
    float4 m_normal;
    float4 m_specular;
    float4 m_baked;
};

CompositeSample CompositeLoadSample(uint2 pixel, uint sample)
{
    CompositeSample s;
    if (CompositeSampleCount() <= 1) {
        int3 location = int3(pixel, 0);
        s.m_colour = DeferredColourBuffer.Load(location);
        s.m_normal = DeferredNormalBuffer.Load(location);
        s.m_specular = DeferredSpecularBuffer.Load(location);
        s.m_baked = DeferredBakedLightingBuffer.Load(location);
    } else {
        int2 location = int2(pixel);
        s.m_colour = CompositeColourBufferMS.Load(location, sample);
        s.m_normal = TileNormalBufferMS.Load(location, sample);
        s.m_specular = CompositeSpecularBufferMS.Load(location, sample);
        s.m_baked = CompositeBakedLightingBufferMS.Load(location, sample);
    }
    return s;
}

float4 CompositeMotion(uint2 pixel, uint sample)
{
    if (CompositeSampleCount() <= 1)
        return CompositeMotionBuffer.Load(int3(pixel, 0));
    return CompositeMotionBufferMS.Load(int2(pixel), sample);
}

bool CompositeSampleIsLit(CompositeSample s)
{
    return GBufferHasSurface(s.m_normal) && DecodeGBufferLit(s.m_specular);
}

// The composed colour of one sample; `lightingSample` names the sample whose lighting it
// takes.
float4 CompositeSampleColour(uint2 pixel, uint sample, uint lightingSample)
{
    CompositeSample s = CompositeLoadSample(pixel, sample);
    if (!GBufferHasSurface(s.m_normal))
        return s.m_colour;
    float3 rgb = s.m_colour.rgb + s.m_baked.rgb;
    if (DecodeGBufferLit(s.m_specular)) {
        uint element = lightingSample * CompositePixelCount() + CompositePixelIndex(pixel);
        float4 light = CompositeUnpackLighting(CompositeLightingMSAA[element]);
        rgb = light.rgb + s.m_colour.rgb * TotalAmbientColour.rgb + s.m_baked.rgb;
    }
    return float4(rgb, s.m_colour.a);
}

// One thread per tile, 8 x 8 tiles a group.
[numthreads(8, 8, 1)]
void AnalyseCompositeTilesCS(uint3 id : SV_DispatchThreadID)
{
    uint2 tile = id.xy;
    if (tile.x >= TileNumTilesX || tile.y >= TileNumTilesY)
        return;
    uint index = CompositeTileIndexTexture.Load(int3(tile, 0));
    bool lit = false;
    bool msaa = false;
    if (index != 0xFFFFFFFFu) {
        msaa = (CompositeTileInfos[index].m_materialFlags & TILE_FLAGS_HASMSAA) != 0;
        uint2 size = CompositeGBufferSize();
        uint samples = msaa ? CompositeSampleCount() : 1u;
        for (uint i = 0; i < TILE_SIZE * TILE_SIZE && !lit; ++i) {
            uint2 pixel = tile * TILE_SIZE + uint2(i % TILE_SIZE, i / TILE_SIZE);
            if (pixel.x >= size.x || pixel.y >= size.y)
                continue;
            for (uint s = 0; s < samples && !lit; ++s)
                lit = CompositeSampleIsLit(CompositeLoadSample(pixel, s));
        }
    }
    uint entry = tile.x | (tile.y << 16);
    if (!lit) {
        uint slot = RWUnlitTiles.IncrementCounter();
        RWUnlitTiles[slot] = entry;
    } else if (msaa) {
        uint slot = RWLitTilesMSAA.IncrementCounter();
        RWLitTilesMSAA[slot] = entry;
    } else {
        uint slot = RWLitTiles.IncrementCounter();
        RWLitTiles[slot] = entry;
    }
}

struct CompositeTileOut
{
    float4 m_position : SV_Position;
    float2 m_gbuffer : TEXCOORD0; // G-buffer pixel coordinates
};

// Six vertices per listed tile: two triangles over the tile's pixels.
CompositeTileOut CompositeTileVS(uint id : SV_VertexID)
{
    uint entry = CompositeTileList[id / 6];
    uint corner = id % 6;
    uint2 c = uint2((corner == 1 || corner == 4 || corner == 5) ? 1 : 0, (corner == 2 || corner == 3 || corner == 5) ? 1 : 0);
    float2 size = float2(CompositeGBufferSize());
    float2 g = min(float2(uint2(entry & 0xFFFFu, entry >> 16) * TILE_SIZE + c * TILE_SIZE), size);
    CompositeTileOut o;
    o.m_position = float4(g.x / size.x * 2.0 - 1.0, 1.0 - g.y / size.y * 2.0, 0.5, 1.0);
    o.m_gbuffer = g;
    return o;
}

uint2 CompositeTilePixel(float2 g)
{
    return min(uint2(max(g, 0.0)), CompositeGBufferSize() - 1);
}

float4 CompositeLightingMSAAUnlitPS(CompositeTileOut i, uint sample : SV_SampleIndex) : SV_Target
{
    return CompositeSampleColour(CompositeTilePixel(i.m_gbuffer), sample, 0);
}

float4 CompositeLightingNoMSAAPS(CompositeTileOut i) : SV_Target
{
    return CompositeSampleColour(CompositeTilePixel(i.m_gbuffer), 0, 0);
}

float4 CompositeLightingMSAAPS(CompositeTileOut i, uint sample : SV_SampleIndex) : SV_Target
{
    uint2 pixel = CompositeTilePixel(i.m_gbuffer);
    uint lightingSample = CompositeTileMSAACounts[sample * CompositePixelCount() + CompositePixelIndex(pixel)];
    return CompositeSampleColour(pixel, sample, min(lightingSample, CompositeSampleCount() - 1));
}

technique11 AnalyseCompositeTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseCompositeTilesCS())); } }

technique11 CompositeLightingMSAAUnlit
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CompositeTileVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CompositeLightingMSAAUnlitPS()));
        SetBlendState(CompositeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CompositeNoDepth, 0);
        SetRasterizerState(CompositeNoCull);
    }
}

technique11 CompositeLightingNoMSAA
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CompositeTileVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CompositeLightingNoMSAAPS()));
        SetBlendState(CompositeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CompositeNoDepth, 0);
        SetRasterizerState(CompositeNoCull);
    }
}

technique11 CompositeLightingMSAA
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CompositeTileVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CompositeLightingMSAAPS()));
        SetBlendState(CompositeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CompositeNoDepth, 0);
        SetRasterizerState(CompositeNoCull);
    }
}

// ---------------------------------------------------------------------------------------
// Output-size copies of a layer rendered at another size: normal and specular into the two
// auxiliary targets, motion into the composite motion target, depth into the bound
// depth-stencil (the pass's rasteriser state keeps the scissor rectangle).
// ---------------------------------------------------------------------------------------

DepthStencilState CompositeWriteDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = ALWAYS;
};

RasterizerState CompositeScissor
{
    CullMode = NONE;
    FillMode = SOLID;
    ScissorEnable = TRUE;
};

struct CopyMotionAndDepthOut
{
    float4 m_aux0 : SV_Target0;
    float4 m_aux1 : SV_Target1;
    float4 m_motion : SV_Target2;
};

CopyMotionAndDepthOut CopyMotionAndDepthPS(CompositeQuadOut i, uint sample : SV_SampleIndex, out float depth : SV_Depth)
{
    uint2 pixel = CompositeGBufferPixel(i.m_uv);
    uint s = min(sample, CompositeSampleCount() - 1);
    CompositeSample g = CompositeLoadSample(pixel, s);
    CopyMotionAndDepthOut o;
    o.m_aux0 = g.m_normal;
    o.m_aux1 = g.m_specular;
    o.m_motion = CompositeMotion(pixel, s);
    depth = CompositeSampleCount() <= 1 ? DeferredDepthBuffer.Load(int3(pixel, 0)) : TileDepthBufferMS.Load(int2(pixel), s);
    return o;
}

technique11 CopyMotionAndDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CompositeQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CopyMotionAndDepthPS()));
        SetBlendState(CompositeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CompositeWriteDepth, 0);
        SetRasterizerState(CompositeScissor);
    }
}

// ---------------------------------------------------------------------------------------
// View modes: debug views of the G-buffer drawn over the composition target, per sample,
// opaque.
// ---------------------------------------------------------------------------------------

#define SHOW_NORMALS 0
#define SHOW_COLOURS 1
#define SHOW_UNIQUE_LIT_SAMPLES 2
#define SHOW_METALLICNESS 3
#define SHOW_ROUGHNESS 4
#define SHOW_DIFFUSE_LIGHT_MAP 5
#define SHOW_SPECULAR_COLOURS 6
#define SHOW_MOTION_VECTORS 7

float4 CompositeDebugView(uint view, float2 uv, uint sample)
{
    uint2 pixel = CompositeGBufferPixel(uv);
    uint s = min(sample, CompositeSampleCount() - 1);
    CompositeSample g = CompositeLoadSample(pixel, s);
    float3 rgb = float3(0, 0, 0);
    if (view == SHOW_NORMALS) {
        rgb = DecodeGBufferNormal(g.m_normal) * 0.5 + 0.5;
    } else if (view == SHOW_COLOURS) {
        rgb = g.m_colour.rgb;
    } else if (view == SHOW_UNIQUE_LIT_SAMPLES) {
        // Samples lit on their own (those of edge pixels: several lit samples, or one that
        // is not sample 0) show red.
        uint2 info = CompositePixelSampleInfo[CompositePixelIndex(pixel)];
        bool edge = info.x > 1 || (info.x == 1 && info.y != 1u);
        bool unique = edge && ((info.y >> s) & 1u) != 0;
        rgb = unique ? float3(1, 0, 0) : g.m_colour.rgb;
    } else if (view == SHOW_METALLICNESS) {
        rgb = DecodeGBufferMetallicness(g.m_specular).xxx;
    } else if (view == SHOW_ROUGHNESS) {
        rgb = DecodeGBufferRoughness(g.m_specular).xxx;
    } else if (view == SHOW_DIFFUSE_LIGHT_MAP) {
        rgb = g.m_baked.rgb;
    } else if (view == SHOW_SPECULAR_COLOURS) {
        if (GBufferHasSurface(g.m_normal)) {
            uint material = DecodeGBufferMaterialIndex(g.m_normal);
            if (material < MAX_MATERIAL_PROPERTIES)
                rgb = GetMaterialSpecularColour(TileMaterials[material]).rgb;
        }
    } else {
        rgb = float3(saturate(CompositeMotion(pixel, s).xy * 10.0 + 0.5), 0.5);
    }
    return float4(rgb, 1.0);
}

float4 ShowNormalsMSAAPS(CompositeQuadOut i, uint sample : SV_SampleIndex) : SV_Target { return CompositeDebugView(SHOW_NORMALS, i.m_uv, sample); }
float4 ShowColoursMSAAPS(CompositeQuadOut i, uint sample : SV_SampleIndex) : SV_Target { return CompositeDebugView(SHOW_COLOURS, i.m_uv, sample); }
float4 ShowUniqueMSAALitSamplesPS(CompositeQuadOut i, uint sample : SV_SampleIndex) : SV_Target { return CompositeDebugView(SHOW_UNIQUE_LIT_SAMPLES, i.m_uv, sample); }
float4 ShowMetallicnessMSAAPS(CompositeQuadOut i, uint sample : SV_SampleIndex) : SV_Target { return CompositeDebugView(SHOW_METALLICNESS, i.m_uv, sample); }
float4 ShowRoughnessMSAAPS(CompositeQuadOut i, uint sample : SV_SampleIndex) : SV_Target { return CompositeDebugView(SHOW_ROUGHNESS, i.m_uv, sample); }
float4 ShowDiffuseLightMapPS(CompositeQuadOut i, uint sample : SV_SampleIndex) : SV_Target { return CompositeDebugView(SHOW_DIFFUSE_LIGHT_MAP, i.m_uv, sample); }
float4 ShowSpecularColoursMSAAPS(CompositeQuadOut i, uint sample : SV_SampleIndex) : SV_Target { return CompositeDebugView(SHOW_SPECULAR_COLOURS, i.m_uv, sample); }
float4 ShowMotionVectorsPS(CompositeQuadOut i, uint sample : SV_SampleIndex) : SV_Target { return CompositeDebugView(SHOW_MOTION_VECTORS, i.m_uv, sample); }

#define COMPOSITE_QUAD_TECHNIQUE(Name, PixelShader, Blend)                          \
    technique11 Name                                                               \
    {                                                                              \
        pass P0                                                                    \
        {                                                                          \
            SetVertexShader(CompileShader(vs_5_0, CompositeQuadVS()));             \
            SetGeometryShader(NULL);                                               \
            SetPixelShader(CompileShader(ps_5_0, PixelShader()));                  \
            SetBlendState(Blend, float4(0, 0, 0, 0), 0xFFFFFFFF);                  \
            SetDepthStencilState(CompositeNoDepth, 0);                             \
            SetRasterizerState(CompositeNoCull);                                   \
        }                                                                          \
    }

COMPOSITE_QUAD_TECHNIQUE(ShowNormalsMSAA, ShowNormalsMSAAPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(ShowColoursMSAA, ShowColoursMSAAPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(ShowUniqueMSAALitSamples, ShowUniqueMSAALitSamplesPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(ShowMetallicnessMSAA, ShowMetallicnessMSAAPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(ShowRoughnessMSAA, ShowRoughnessMSAAPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(ShowDiffuseLightMap, ShowDiffuseLightMapPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(ShowSpecularColoursMSAA, ShowSpecularColoursMSAAPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(ShowMotionVectors, ShowMotionVectorsPS, CompositeNoBlend)

// ---------------------------------------------------------------------------------------
// The lit layer's light for the lighting-bake nodes: the light of sample 0 plus the
// layer's ambient colour where a lit surface is, transparent black elsewhere.
// ---------------------------------------------------------------------------------------

float4 OutputLightingBufferPS(CompositeQuadOut i) : SV_Target
{
    uint2 pixel = CompositeGBufferPixel(i.m_uv);
    CompositeSample s = CompositeLoadSample(pixel, 0);
    if (!CompositeSampleIsLit(s))
        return float4(0, 0, 0, 0);
    float4 light = CompositeUnpackLighting(CompositeLightingMSAA[CompositePixelIndex(pixel)]);
    return float4(light.rgb + TotalAmbientColour.rgb, 1.0);
}

COMPOSITE_QUAD_TECHNIQUE(OutputLightingBuffer, OutputLightingBufferPS, CompositeNoBlend)

// ---------------------------------------------------------------------------------------
// Output copy of composition targets (straight colour) onto the output or into the
// intermediate targets of layered output:
//   "CopyToScreen"                   plain copy, opaque at RENDERLAYERALPHA
//   "CopyToScreenBlend"              over the target, colour and alpha blended
//   "CopyToScreenBlendNoAlphaBlend"  colour blended over the target, alpha written
//   "CopyToScreenBlendBounce"        over PREVCOMPOSITEBUFFER into a new target (straight)
// The source is converted to gamma (x^(1/2.2)) while "LINEARSPACELIGHTING" is set; with
// "RENDERLAYERSHOWALPHA" its alpha shows as grey. "OUTPUTPREMULALPHA" multiplies the plain
// copy's colour by its alpha; "DITHERENABLED" adds an ordered dither of +-0.5 / 255.
// ---------------------------------------------------------------------------------------

Texture2D<float4> PrevCompositeBuffer : PREVCOMPOSITEBUFFER;
uint CompositeBufferSamples : COMPOSITEBUFFERSAMPLES = 1;
bool DitherEnabled : DITHERENABLED = false;
bool OutputPremulAlpha : OUTPUTPREMULALPHA = false;
int ViewportX0 : VIEWPORTX0 = 0;
int ViewportY0 : VIEWPORTY0 = 0;
float RenderLayerAlpha : RENDERLAYERALPHA = 1.0;
int RenderLayerAlphaMode : RENDERLAYERALPHAMODE = 0;
bool RenderLayerShowAlpha : RENDERLAYERSHOWALPHA = false;

BlendState CopyBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};

BlendState CopyBlendNoAlphaBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ZERO;
    BlendOpAlpha = ADD;
};

uint2 CopySourceSize()
{
    uint width = 0;
    uint height = 0;
    if (CompositeBufferSamples <= 1) {
        CompositeBuffer.GetDimensions(width, height);
    } else {
        uint samples = 0;
        CompositeBufferMS.GetDimensions(width, height, samples);
    }
    return uint2(max(width, 1u), max(height, 1u));
}

uint2 CopyTexel(float2 uv)
{
    uint2 size = CopySourceSize();
    return min(uint2(max(uv, 0.0) * float2(size)), size - 1);
}

// The source texel (the mean of its samples), in gamma space, alpha shown when asked.
float4 CopySource(float2 uv)
{
    uint2 texel = CopyTexel(uv);
    float4 c = float4(0, 0, 0, 0);
    if (CompositeBufferSamples <= 1) {
        c = CompositeBuffer.Load(int3(texel, 0));
    } else {
        for (uint s = 0; s < CompositeBufferSamples; ++s)
            c += CompositeBufferMS.Load(int2(texel), s);
        c /= (float)CompositeBufferSamples;
    }
    if (LinearSpaceLighting)
        c.rgb = CompositeToGamma(c.rgb);
    if (RenderLayerShowAlpha)
        c = float4(c.aaa, 1.0);
    return c;
}

// Ordered (4 x 4 Bayer) dither of +-0.5 / 255 when enabled.
float3 CopyDither(float3 rgb, float4 position)
{
    if (!DitherEnabled)
        return rgb;
    uint2 p = uint2(int2(position.xy) - int2(ViewportX0, ViewportY0)) & 3u;
    const uint table[16] = {0u, 8u, 2u, 10u, 12u, 4u, 14u, 6u, 3u, 11u, 1u, 9u, 15u, 7u, 13u, 5u};
    uint bayer = table[p.y * 4 + p.x];
    return rgb + ((bayer + 0.5) / 16.0 - 0.5) / 255.0;
}

bool CopyIsPlain()
{
    return RenderLayerAlphaMode == 0 || RenderLayerAlphaMode == 7;
}

// A plain copy draws the layer as opaque at its layer alpha, as the bounce copy does: the
// alpha a deferred layer keeps where nothing was drawn (0) is not its opacity, and
// premultiplying by it would blacken the background.
float4 CopyToScreenPS(CompositeQuadOut i) : SV_Target
{
    float4 c = CopySource(i.m_uv);
    c.a = saturate((CopyIsPlain() ? 1.0 : c.a) * RenderLayerAlpha);
    if (OutputPremulAlpha)
        c.rgb *= c.a;
    return float4(CopyDither(c.rgb, i.m_position), c.a);
}

// Premultiplied source for the blend states.
float4 CopyToScreenBlendPS(CompositeQuadOut i) : SV_Target
{
    float4 c = CopySource(i.m_uv);
    float a = saturate(c.a * RenderLayerAlpha);
    return float4(CopyDither(c.rgb * a, i.m_position), a);
}

float4 CopyToScreenBlendBouncePS(CompositeQuadOut i) : SV_Target
{
    float4 c = CopySource(i.m_uv);
    float4 previous = PrevCompositeBuffer.Load(int3(CopyTexel(i.m_uv), 0));
    float a = saturate((CopyIsPlain() ? 1.0 : c.a) * RenderLayerAlpha);
    float outAlpha = a + previous.a * (1.0 - a);
    float3 rgb = outAlpha > 0.0 ? (c.rgb * a + previous.rgb * previous.a * (1.0 - a)) / outAlpha : float3(0, 0, 0);
    return float4(CopyDither(rgb, i.m_position), outAlpha);
}

COMPOSITE_QUAD_TECHNIQUE(CopyToScreen, CopyToScreenPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(CopyToScreenBlend, CopyToScreenBlendPS, CopyBlend)
COMPOSITE_QUAD_TECHNIQUE(CopyToScreenBlendNoAlphaBlend, CopyToScreenBlendPS, CopyBlendNoAlphaBlend)
COMPOSITE_QUAD_TECHNIQUE(CopyToScreenBlendBounce, CopyToScreenBlendBouncePS, CompositeNoBlend)

// ---------------------------------------------------------------------------------------
// Temporal sub-samples: "AccumulateRenderPass" adds a sub-sample's colour (COLOURBUFFER, or
// the mean of COLOURBUFFERMS's samples when RENDERLAYERNUMMULTISAMPLES > 1) into the
// accumulation target; the composition draws the sum times INVNUMPASSES onto the output,
// plain (alpha modes 0 and 7) or blended over it.
// ---------------------------------------------------------------------------------------

float InvNumPasses : INVNUMPASSES = 1.0;

BlendState AccumulateBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};

// The colour of the sub-sample or accumulation texture under a full-target quad.
float4 AccumulationSource(float2 uv)
{
    uint width = 0;
    uint height = 0;
    uint samples = CompositeSampleCount();
    if (samples <= 1)
        DeferredColourBuffer.GetDimensions(width, height);
    else
        CompositeColourBufferMS.GetDimensions(width, height, samples);
    uint2 size = uint2(max(width, 1u), max(height, 1u));
    uint2 texel = min(uint2(max(uv, 0.0) * float2(size)), size - 1);
    if (CompositeSampleCount() <= 1)
        return DeferredColourBuffer.Load(int3(texel, 0));
    float4 c = float4(0, 0, 0, 0);
    for (uint s = 0; s < CompositeSampleCount(); ++s)
        c += CompositeColourBufferMS.Load(int2(texel), s);
    return c / (float)CompositeSampleCount();
}

float4 AccumulateRenderPassPS(CompositeQuadOut i) : SV_Target
{
    return AccumulationSource(i.m_uv);
}

float4 CompositeAccumulationBufferPS(CompositeQuadOut i) : SV_Target
{
    float4 c = AccumulationSource(i.m_uv) * InvNumPasses;
    c.a = saturate((CopyIsPlain() ? 1.0 : c.a) * RenderLayerAlpha);
    if (OutputPremulAlpha)
        c.rgb *= c.a;
    return c;
}

float4 CompositeBlendAccumulationBufferPS(CompositeQuadOut i) : SV_Target
{
    float4 c = AccumulationSource(i.m_uv) * InvNumPasses;
    float a = saturate(c.a * RenderLayerAlpha);
    return float4(c.rgb * a, a);
}

COMPOSITE_QUAD_TECHNIQUE(AccumulateRenderPass, AccumulateRenderPassPS, AccumulateBlend)
COMPOSITE_QUAD_TECHNIQUE(CompositeAccumulationBuffer, CompositeAccumulationBufferPS, CompositeNoBlend)
COMPOSITE_QUAD_TECHNIQUE(CompositeBlendAccumulationBuffer, CompositeBlendAccumulationBufferPS, CopyBlend)

// ---------------------------------------------------------------------------------------
// Picking: one thread reads the picking target at PICKINGPOSITION (pixels) and writes the
// picking record: element 0 the 64-bit object value (the target's first two channels as
// bits, low word first), elements 1 and 2 the world position and the device depth
// (DEPTHBUFFER or DEPTHBUFFERMS, 1 without a depth target), element 3 zero. One-sample
// targets are read through PICKINGTEXTURE and DEPTHBUFFER, multisampled ones through their
// multisample views, sample 0.
// ---------------------------------------------------------------------------------------

RWStructuredBuffer<uint2> RWPickingBuffer : RWPICKINGBUFFER;
float2 PickingPosition : PICKINGPOSITION = float2(0, 0);
Texture2D<float4> PickingTexture : PICKINGTEXTURE;
Texture2DMS<float4> PickingTextureMS : PICKINGTEXTUREMS;
float2 RenderLayerInvSize : RENDERLAYERINVSIZE = float2(1, 1);
bool PickingHasDepth : PICKINGHASDEPTH = false;

[numthreads(1, 1, 1)]
void EvaluatePickingCS()
{
    uint2 size = uint2(max(float2(1.0, 1.0) / max(RenderLayerInvSize, float2(1e-9, 1e-9)), float2(1.0, 1.0)) + 0.5);
    uint2 pixel = min(uint2(max(PickingPosition, float2(0.0, 0.0))), size - 1);
    float4 picked = CompositeSampleCount() <= 1 ? PickingTexture.Load(int3(pixel, 0)) : PickingTextureMS.Load(int2(pixel), 0);
    float depth = 1.0;
    if (PickingHasDepth)
        depth = CompositeSampleCount() <= 1 ? DeferredDepthBuffer.Load(int3(pixel, 0)) : TileDepthBufferMS.Load(int2(pixel), 0);
    float2 uv = (float2(pixel) + 0.5) * RenderLayerInvSize;
    float3 world = DecodeGBufferWorldPosition(uv, depth, DeferredViewProjectionInverse);
    RWPickingBuffer[0] = uint2(asuint(picked.x), asuint(picked.y));
    RWPickingBuffer[1] = uint2(asuint(world.x), asuint(world.y));
    RWPickingBuffer[2] = uint2(asuint(world.z), asuint(depth));
    RWPickingBuffer[3] = uint2(0, 0);
}

technique11 EvaluatePicking { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluatePickingCS())); } }

// ---------------------------------------------------------------------------------------
// Alpha transparency: "SortAlphaOIT" (one thread a pixel, 8 x 8 groups) takes the
// min(count, 8) stored fragments of its pixel, blends them back to front into a
// premultiplied colour and keeps the nearest fragment depth (1 without fragments);
// "ResolveAlphaOIT" draws that colour over the composition target where it lies in front
// of the layer depth (DEPTHBUFFER, or sample 0 of DEPTHBUFFERMS when
// RENDERLAYERNUMMULTISAMPLES > 1).
// ---------------------------------------------------------------------------------------

StructuredBuffer<OITAlphaFragment> AlphaOITFragments : OITSAMPLEBUFFER;
Texture2D<uint> AlphaOITCounts : OITCOUNTBUFFER;
[[spv::format_rgba8]] RWTexture2D<float4> RWAlphaOITResult : RWOITRESULTTEXTURE;
RWTexture2D<float> RWAlphaOITResultDepth : RWOITRESULTDEPTHTEXTURE;
Texture2D<float4> AlphaOITResult : OITRESULTTEXTURE;
Texture2D<float> AlphaOITResultDepth : OITRESULTDEPTHTEXTURE;

BlendState AlphaOITBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};

[numthreads(8, 8, 1)]
void SortAlphaOITCS(uint3 id : SV_DispatchThreadID)
{
    uint width = 0;
    uint height = 0;
    RWAlphaOITResult.GetDimensions(width, height);
    if (id.x >= width || id.y >= height)
        return;
    uint count = min(AlphaOITCounts.Load(int3(id.xy, 0)), (uint)OIT_ALPHA_SLOTS);
    uint base = (id.y * width + id.x) * OIT_ALPHA_SLOTS;
    uint colours[OIT_ALPHA_SLOTS];
    float depths[OIT_ALPHA_SLOTS];
    for (uint k = 0; k < OIT_ALPHA_SLOTS; ++k) {
        colours[k] = 0;
        depths[k] = 1.0;
        if (k < count) {
            OITAlphaFragment f = AlphaOITFragments[base + k];
            colours[k] = f.m_colour;
            depths[k] = asfloat(f.m_depth);
        }
    }
    // Insertion sort, farthest first.
    for (uint i = 1; i < count; ++i) {
        uint c = colours[i];
        float d = depths[i];
        uint j = i;
        while (j > 0 && depths[j - 1] < d) {
            colours[j] = colours[j - 1];
            depths[j] = depths[j - 1];
            --j;
        }
        colours[j] = c;
        depths[j] = d;
    }
    float4 result = float4(0, 0, 0, 0);
    float nearest = 1.0;
    for (uint n = 0; n < count; ++n) {
        float4 c = UnpackOITColour(colours[n]);
        result.rgb = c.rgb * c.a + result.rgb * (1.0 - c.a);
        result.a = c.a + result.a * (1.0 - c.a);
        nearest = min(nearest, depths[n]);
    }
    RWAlphaOITResult[id.xy] = result;
    RWAlphaOITResultDepth[id.xy] = nearest;
}

float4 ResolveAlphaOITPS(CompositeQuadOut i) : SV_Target
{
    uint width = 0;
    uint height = 0;
    AlphaOITResult.GetDimensions(width, height);
    uint2 size = uint2(max(width, 1u), max(height, 1u));
    uint2 texel = min(uint2(max(i.m_uv, 0.0) * float2(size)), size - 1);
    float4 c = AlphaOITResult.Load(int3(texel, 0));
    float depth = AlphaOITResultDepth.Load(int3(texel, 0));
    float opaque = CompositeSampleCount() <= 1 ? DeferredDepthBuffer.Load(int3(texel, 0)) : TileDepthBufferMS.Load(int2(texel), 0);
    if (c.a <= 0.0 || depth >= opaque)
        discard;
    return c;
}

technique11 SortAlphaOIT { pass P0 { SetComputeShader(CompileShader(cs_5_0, SortAlphaOITCS())); } }
COMPOSITE_QUAD_TECHNIQUE(ResolveAlphaOIT, ResolveAlphaOITPS, AlphaOITBlend)

#undef COMPOSITE_QUAD_TECHNIQUE
