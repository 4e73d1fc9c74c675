// Shadow maps of the deferred lights; a scene may put its own "Shadow Shader" in its place.
// The min/max depth chain and the exponential variance maps of the spot shadow maps;
// further techniques arrive with their stages.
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
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull); }
}
technique11 GenerateMinMaxShadowMapPass0MSAA
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, MinMaxPass0MSAAPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull); }
}
technique11 GenerateMinMaxShadowMap
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, MinMaxReducePS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull); }
}

// Exponential variance maps: x = 2 * depth - 1, depth the light-space distance over the
// shadow far distance; stored (e^{c+ x}, e^{2 c+ x}, -e^{-c- x}, e^{-2 c- x}).
float2 EVSMExponents : EVSMEXPONENTS = float2(10.0, 4.0);
Texture2D<float4> VarianceShadowMapBuffer : VARIANCESHADOWMAPBUFFER;

// The distance from the light of a depth-buffer value, over the far distance.
float ShadowLinearDepth(float depth)
{
    const float z = LightBackProjectProperties.y / (depth - LightBackProjectProperties.x);
    return saturate(z / LightBackProjectProperties.w);
}

float4 EVSMMoments(float linearDepth)
{
    const float x = 2.0 * linearDepth - 1.0;
    const float p = exp(EVSMExponents.x * x);
    const float n = -exp(-EVSMExponents.y * x);
    return float4(p, p * p, n, n * n);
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
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull); }
}
technique11 GenerateVarianceShadowMapMSAA
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, GenerateVarianceMSAAPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull); }
}
technique11 BlurVarianceShadowMapX
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, BlurVarianceXPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull); }
}
technique11 BlurVarianceShadowMapY
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, BlurVarianceYPS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull); }
}
technique11 DownsampleVarianceShadowMap
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, ShadowQuadVS())); SetPixelShader(CompileShader(ps_5_0, DownsampleVariancePS()));
             SetDepthStencilState(ShadowNoDepth, 0); SetRasterizerState(ShadowNoCull); }
}

// ---- Imperfect shadow maps of multi-point lights ------------------------------------------
// Each point of the light's point cloud is splatted into the octahedral map of every
// generated light (one atlas slice per light) that it lies within the attenuation distance
// of; a texel keeps the nearest point's distance over that distance by atomic minimum on
// the float bits (non-negative floats order as their bits do).
StructuredBuffer<MultiPointLight> GPULightBuffer : GPULIGHTBUFFER;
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
        const MultiPointLight light = GPULightBuffer[l];
        const float3 d = world - light.m_position;
        const float distance = length(d);
        if (distance <= 0.0 || distance >= light.m_attenuation)
            continue;
        const uint2 texel = ImperfectShadowMapTexel(d, ImperfectShadowMapSize);
        uint previous;
        InterlockedMin(RWImperfectShadowMapAtlas[uint3(texel, l)], asuint(distance / light.m_attenuation), previous);
    }
}

technique11 RasteriseImperfectShadowMap
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, RasteriseImperfectShadowMapCS())); }
}
