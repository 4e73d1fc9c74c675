// Shadow maps of the deferred lights; a scene may put its own "Shadow Shader" in its place.
// The min/max depth chain of the shadow maps; further techniques arrive with their stages.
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
