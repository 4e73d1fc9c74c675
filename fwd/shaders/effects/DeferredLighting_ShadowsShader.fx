// Shadow maps of the deferred lights; a scene may put its own "Shadow Shader" in its place.
// The min/max depth chain, the exponential variance maps of spot and point shadow maps (the
// encoding is in ShaderSharedStructures.h) and the copy into the forward shadow slices.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[NUM_DISC_SAMPLES];
};

Texture2D<float> ShadowMapBuffer : SHADOWMAPBUFFER;
Texture2DMS<float> ShadowMapMSAABuffer : SHADOWMAPMSAABUFFER;
Texture2D<float2> ShadowMinMaxDepthBuffer : SHADOWMINMAXDEPTHBUFFER;
float4 LightBackProjectProperties : LIGHTBACKPROJECTPROPERTIES;
float ShadowZBias : SHADOWZBIAS;

DepthStencilState ShadowNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};
RasterizerState ShadowNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};
// Every channel written, unblended: the casters' passes leave their own blend state (a
// write mask of none for depth-only maps) bound, and these passes must not inherit it.
BlendState ShadowNoBlend
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 0x0F;
};

struct ShadowQuadVertex
{
    float3 m_position : POSITION;
};

float4 ShadowQuadVS(ShadowQuadVertex v) : SV_Position
{
    return float4(v.m_position.xy, 0.5, 1.0);
}

// Minimum and maximum depth of the 2 x 2 depth texels under a half-size texel.
float2 MinMaxPass0PS(float4 position : SV_Position) : SV_Target
{
    const int2 base = int2(position.xy) * 2;
    float lo = 1.0, hi = 0.0;
    [unroll] for (int i = 0; i < 4; ++i) {
        const float d = ShadowMapBuffer.Load(int3(base + int2(i & 1, i >> 1), 0));
        lo = min(lo, d);
        hi = max(hi, d);
    }
    return float2(lo, hi);
}

// Minimum and maximum over the samples of a full-size texel.
float2 MinMaxPass0MSAAPS(float4 position : SV_Position) : SV_Target
{
    uint width, height, samples;
    ShadowMapMSAABuffer.GetDimensions(width, height, samples);
    float lo = 1.0, hi = 0.0;
    for (uint s = 0; s < samples; ++s) {
        const float d = ShadowMapMSAABuffer.Load(int2(position.xy), s);
        lo = min(lo, d);
        hi = max(hi, d);
    }
    return float2(lo, hi);
}

// One level down the chain: the extremes of the 2 x 2 texels of the level above.
float2 MinMaxReducePS(float4 position : SV_Position) : SV_Target
{
    const int2 base = int2(position.xy) * 2;
    float2 result = float2(1.0, 0.0);
    [unroll] for (int i = 0; i < 4; ++i) {
        const float2 m = ShadowMinMaxDepthBuffer.Load(int3(base + int2(i & 1, i >> 1), 0));
        result = float2(min(result.x, m.x), max(result.y, m.y));
    }
    return result;
}

technique11 GenerateMinMaxShadowMapPass0
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, MinMaxPass0PS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
technique11 GenerateMinMaxShadowMapPass0MSAA
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, MinMaxPass0MSAAPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
technique11 GenerateMinMaxShadowMap
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, MinMaxReducePS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}

// Exponential variance maps (see EncodeEVSMMoments).
float2 EVSMExponents : EVSMEXPONENTS = float2(EVSM_POSITIVE_EXPONENT, EVSM_NEGATIVE_EXPONENT);
Texture2D<float4> VarianceShadowMapBuffer : VARIANCESHADOWMAPBUFFER;

// The distance from the light of a depth-buffer value, over the far distance.
float ShadowLinearDepth(float depth)
{
    const float z = LightBackProjectProperties.y / (depth - LightBackProjectProperties.x);
    return saturate(z / LightBackProjectProperties.w);
}

float4 EVSMMoments(float linearDepth)
{
    return EncodeEVSMMoments(linearDepth, EVSMExponents);
}

struct VarianceOutput
{
    float4 m_moments : SV_Target0;
    float2 m_viewDepth : SV_Target1;
};

VarianceOutput GenerateVariancePS(float4 position : SV_Position)
{
    const float depth = ShadowMapBuffer.Load(int3(position.xy, 0));
    const float linearDepth = ShadowLinearDepth(depth);
    VarianceOutput o;
    o.m_moments = EVSMMoments(linearDepth);
    o.m_viewDepth = float2(linearDepth, depth);
    return o;
}

// The moments averaged over the samples of the texel.
VarianceOutput GenerateVarianceMSAAPS(float4 position : SV_Position)
{
    uint width, height, samples;
    ShadowMapMSAABuffer.GetDimensions(width, height, samples);
    float4 moments = 0.0;
    float nearest = 1.0;
    for (uint s = 0; s < samples; ++s) {
        const float depth = ShadowMapMSAABuffer.Load(int2(position.xy), s);
        moments += EVSMMoments(ShadowLinearDepth(depth));
        nearest = min(nearest, depth);
    }
    VarianceOutput o;
    o.m_moments = moments / max(samples, 1u);
    o.m_viewDepth = float2(ShadowLinearDepth(nearest), nearest);
    return o;
}

// A 3-tap box along one axis, clamped at the edges of the level.
float4 BlurVariance(float4 position, int2 axis)
{
    uint width, height;
    VarianceShadowMapBuffer.GetDimensions(width, height);
    const int2 limit = int2(width, height) - 1;
    float4 sum = 0.0;
    [unroll] for (int i = -1; i <= 1; ++i)
        sum += VarianceShadowMapBuffer.Load(int3(clamp(int2(position.xy) + axis * i, 0, limit), 0));
    return sum / 3.0;
}
float4 BlurVarianceXPS(float4 position : SV_Position) : SV_Target { return BlurVariance(position, int2(1, 0)); }
float4 BlurVarianceYPS(float4 position : SV_Position) : SV_Target { return BlurVariance(position, int2(0, 1)); }

// The mean of the 2 x 2 texels of the level above.
float4 DownsampleVariancePS(float4 position : SV_Position) : SV_Target
{
    const int2 base = int2(position.xy) * 2;
    float4 sum = 0.0;
    [unroll] for (int i = 0; i < 4; ++i)
        sum += VarianceShadowMapBuffer.Load(int3(base + int2(i & 1, i >> 1), 0));
    return sum * 0.25;
}

technique11 GenerateVarianceShadowMap
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, GenerateVariancePS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
technique11 GenerateVarianceShadowMapMSAA
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, GenerateVarianceMSAAPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
technique11 BlurVarianceShadowMapX
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, BlurVarianceXPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
technique11 BlurVarianceShadowMapY
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, BlurVarianceYPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
technique11 DownsampleVarianceShadowMap
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, DownsampleVariancePS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}

// ---- Forward copy ------------------------------------------------------------------------

SamplerState VarianceCopySampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

struct CopyVertex
{
    float4 m_position : SV_Position;
    float2 m_uv : TEXCOORD0;
};

CopyVertex CopyQuadVS(ShadowQuadVertex v)
{
    CopyVertex o;
    o.m_position = float4(v.m_position.xy, 0.5, 1.0);
    o.m_uv = float2(v.m_position.x * 0.5 + 0.5, 0.5 - v.m_position.y * 0.5);
    return o;
}

// The positive moments of the variance map, filtered down to the slice's size through the mips.
float2 CopyVariancePS(CopyVertex i) : SV_Target
{
    return VarianceShadowMapBuffer.Sample(VarianceCopySampler, i.m_uv).xy;
}

technique11 CopyVarianceShadowMap
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, CopyQuadVS())); SetPixelShader(CompileShader(ps_5_0, CopyVariancePS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}

// ---- Point lights --------------------------------------------------------------------------
// Point maps are six-slice arrays, one slice per cube face; every pass draws the quad once and
// a geometry stage sends a copy of it to each slice of the bound level.

Texture2DArray<float> PointShadowMapArray : POINTSHADOWMAPARRAY;
Texture2DMSArray<float> PointShadowMapArrayMS : POINTSHADOWMAPARRAYMS;
Texture2DArray<float4> VariancePointShadowMapArray : VARIANCEPOINTSHADOWMAPARRAY;
uint VariancePointMapSize : VARIANCEPOINTMAPSIZE;

// The point maps' projection: 90 degrees, near 0.002, far twice the range plus 10.
static const float kPointShadowNear = 0.002;

struct FaceQuadVertex
{
    float4 m_position : SV_Position;
};

struct FaceVertex
{
    float4 m_position : SV_Position;
    uint m_face : SV_RenderTargetArrayIndex;
};

FaceQuadVertex FaceQuadVS(ShadowQuadVertex v)
{
    FaceQuadVertex o;
    o.m_position = float4(v.m_position.xy, 0.5, 1.0);
    return o;
}

[maxvertexcount(18)]
void SixFacesGS(triangle FaceQuadVertex input[3], inout TriangleStream<FaceVertex> stream)
{
    for (uint face = 0; face < 6; ++face) {
        for (int i = 0; i < 3; ++i) {
            FaceVertex o;
            o.m_position = input[i].m_position;
            o.m_face = face;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}

// The distance from the light, times the inverse range, of a face texel's depth.
float PointLinearDepth(float depth, float2 texel)
{
    const float range = max(CurrentDeferredLight.m_attenuationOuter, 0.0);
    const float f = 2.0 * range + 10.0;
    const float z = kPointShadowNear * f / (f - depth * (f - kPointShadowNear));
    const float2 ndc = float2(texel.x, -texel.y) * (2.0 / max(VariancePointMapSize, 1u)) + float2(-1.0, 1.0);
    const float distance = z * sqrt(1.0 + dot(ndc, ndc));
    return saturate(distance / (range + 0.001));
}

float4 GenerateVariancePointPS(FaceVertex i) : SV_Target
{
    const float depth = PointShadowMapArray.Load(int4(int2(i.m_position.xy), i.m_face, 0));
    return EVSMMoments(PointLinearDepth(depth, i.m_position.xy));
}

float4 GenerateVariancePointMSAAPS(FaceVertex i) : SV_Target
{
    uint width, height, slices, samples;
    PointShadowMapArrayMS.GetDimensions(width, height, slices, samples);
    float4 moments = 0.0;
    for (uint s = 0; s < samples; ++s)
        moments += EVSMMoments(PointLinearDepth(PointShadowMapArrayMS.Load(int3(int2(i.m_position.xy), i.m_face), s),
                                                i.m_position.xy));
    return moments / max(samples, 1u);
}

float4 BlurVariancePoint(FaceVertex i, int2 axis)
{
    uint width, height, slices;
    VariancePointShadowMapArray.GetDimensions(width, height, slices);
    const int2 limit = int2(width, height) - 1;
    float4 sum = 0.0;
    [unroll] for (int k = -1; k <= 1; ++k)
        sum += VariancePointShadowMapArray.Load(int4(clamp(int2(i.m_position.xy) + axis * k, 0, limit), i.m_face, 0));
    return sum / 3.0;
}
float4 BlurVariancePointXPS(FaceVertex i) : SV_Target { return BlurVariancePoint(i, int2(1, 0)); }
float4 BlurVariancePointYPS(FaceVertex i) : SV_Target { return BlurVariancePoint(i, int2(0, 1)); }

float4 DownsampleVariancePointPS(FaceVertex i) : SV_Target
{
    const int2 base = int2(i.m_position.xy) * 2;
    float4 sum = 0.0;
    [unroll] for (int k = 0; k < 4; ++k)
        sum += VariancePointShadowMapArray.Load(int4(base + int2(k & 1, k >> 1), i.m_face, 0));
    return sum * 0.25;
}

#define SHADOW_FACES_PASS(PS) \
    pass P0 { SetVertexShader(CompileShader(vs_5_0, FaceQuadVS())); SetGeometryShader(CompileShader(gs_5_0, SixFacesGS())); \
             SetPixelShader(CompileShader(ps_5_0, PS())); SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);\
             SetBlendState(ShadowNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }

technique11 GenerateVariancePointShadowMap { SHADOW_FACES_PASS(GenerateVariancePointPS) }
technique11 GenerateVariancePointShadowMapMSAA { SHADOW_FACES_PASS(GenerateVariancePointMSAAPS) }
technique11 BlurVariancePointShadowMapX { SHADOW_FACES_PASS(BlurVariancePointXPS) }
technique11 BlurVariancePointShadowMapY { SHADOW_FACES_PASS(BlurVariancePointYPS) }
technique11 DownsampleVariancePointShadowMap { SHADOW_FACES_PASS(DownsampleVariancePointPS) }

// ---- Imperfect shadow maps of multi-point lights ------------------------------------------
// Each point of the light's point cloud is splatted into the octahedral map of every
// generated light (one atlas slice per light) that it lies within the attenuation distance
// of; a texel keeps the nearest point's distance over that distance by atomic minimum on
// the float bits (non-negative floats order as their bits do).
StructuredBuffer<DeferredLight> GPULightBuffer : GPULIGHTBUFFER;
StructuredBuffer<uint> GPULightCountBuffer : GPULIGHTCOUNTBUFFER;
StructuredBuffer<PBGIPoint> ImperfectPointBuffer : POINTBUFFER;
StructuredBuffer<uint> ImperfectPointCountBuffer : POINTCOUNTBUFFER;
float4x4 PointGridToWorld : POINTGRIDTOWORLD;
uint ImperfectShadowMapSize : SHADOWMAPSIZE = IMPERFECT_SHADOW_MAP_SIZE;
uint NumImperfectShadowMaps : NUMSHADOWMAPS = IMPERFECT_SHADOW_MAP_COUNT;
[[spv::format_r32ui]] RWTexture2DArray<uint> RWImperfectShadowMapAtlas : RWIMPERFECTSHADOWMAPATLAS;

[numthreads(256, 1, 1)]
void RasteriseImperfectShadowMapCS(uint3 id : SV_DispatchThreadID)
{
    uint numPoints, numLights, stride;
    ImperfectPointBuffer.GetDimensions(numPoints, stride);
    GPULightBuffer.GetDimensions(numLights, stride);
    numPoints = min(numPoints, ImperfectPointCountBuffer[0]);
    numLights = min(min(numLights, GPULightCountBuffer[0]), NumImperfectShadowMaps);
    if (id.x >= numPoints)
        return;
    const float3 world =
        mul(float4(DecodePBGIPointGridPosition(ImperfectPointBuffer[id.x]), 1.0), PointGridToWorld).xyz;
    for (uint l = 0; l < numLights; ++l) {
        const float3 position = GPULightBuffer[l].m_position;
        const float range = GPULightBuffer[l].m_attenuationOuter;
        const float3 d = world - position;
        const float distance = length(d);
        if (distance <= 0.0 || distance >= range)
            continue;
        const uint2 texel = ImperfectShadowMapTexel(d, ImperfectShadowMapSize);
        uint previous;
        InterlockedMin(RWImperfectShadowMapAtlas[uint3(texel, l)], asuint(distance / range), previous);
    }
}

technique11 RasteriseImperfectShadowMap
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, RasteriseImperfectShadowMapCS())); }
}

// ---------------------------------------------------------------------------------------
// Tile shadow buffer blur: a 7-tap Gaussian along x, then along y, over the four packed
// shadows, taking only neighbours at about the same distance from the eye (the depth
// texture holds that distance; the largest float where no surface was evaluated). The
// renderer sets "CurrentBlendState" to a colour-write mask, so that channels of lights
// without "Post Filter" keep their unblurred values.
// ---------------------------------------------------------------------------------------
Texture2D<float4> TileShadowBuffer : TILESHADOWBUFFER;
Texture2D<float> TileShadowDepthBuffer : TILESHADOWDEPTHBUFFER;

BlendState CurrentBlendState
{
    BlendEnable[0] = FALSE;
};

#define TILE_SHADOW_NO_SURFACE 60000.0

float4 BlurTileShadow(int2 pixel, int2 axis)
{
    const float weights[4] = {0.383, 0.242, 0.061, 0.006};
    float4 centre = TileShadowBuffer.Load(int3(pixel, 0));
    float depth = TileShadowDepthBuffer.Load(int3(pixel, 0));
    if (!(depth < TILE_SHADOW_NO_SURFACE))
        return centre;
    uint w, h;
    TileShadowBuffer.GetDimensions(w, h);
    float4 sum = centre * weights[0];
    float total = weights[0];
    float tolerance = 0.05 * depth + 0.01;
    [unroll] for (int i = 1; i < 4; ++i) {
        [unroll] for (int side = -1; side <= 1; side += 2) {
            int2 q = clamp(pixel + axis * i * side, int2(0, 0), int2(w, h) - 1);
            float d = TileShadowDepthBuffer.Load(int3(q, 0));
            if (!(d < TILE_SHADOW_NO_SURFACE) || abs(d - depth) > tolerance)
                continue;
            sum += TileShadowBuffer.Load(int3(q, 0)) * weights[i];
            total += weights[i];
        }
    }
    return sum / total;
}

float4 BlurTileShadowXPS(float4 position : SV_Position) : SV_Target
{
    return BlurTileShadow(int2(position.xy), int2(1, 0));
}

float4 BlurTileShadowYPS(float4 position : SV_Position) : SV_Target
{
    return BlurTileShadow(int2(position.xy), int2(0, 1));
}

technique11 BlurTileShadowBufferX
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, BlurTileShadowXPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);
             SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
technique11 BlurTileShadowBufferY
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, BlurTileShadowYPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull);
             SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
