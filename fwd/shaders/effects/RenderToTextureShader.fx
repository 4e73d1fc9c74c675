// The offscreen layers' effect. "CopyResolveLinearToGamma" copies a rendered layer of the
// same size into its output texture, converting linear colour to gamma space; it is drawn
// over the whole target. "ColorNormal" and "ColorNormalAlpha" show an output texture in the
// viewport for the previews, the quad scaled by RTTTEXTURESCALE so that the texture keeps its
// aspect ratio; the alpha variant shows the alpha channel as grey.
Texture2D RTTTexture : RTTTEXTURE;
float2 RTTTextureScale : RTTTEXTURESCALE = float2(1, 1);

SamplerState RTTLinearSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState RTTNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState RTTNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState RTTNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct RTTVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct RTTOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

RTTOut CopyVS(RTTVertex v)
{
    RTTOut o;
    o.pos = float4(v.pos.xy, 0.5, 1);
    o.uv = v.uv;
    return o;
}

RTTOut PreviewVS(RTTVertex v)
{
    RTTOut o;
    o.pos = float4(v.pos.xy * RTTTextureScale, 0.5, 1);
    o.uv = v.uv;
    return o;
}

// Same size in and out: each pixel reads its own texel.
float4 CopyResolveLinearToGammaPS(RTTOut i) : SV_Target
{
    const float4 colour = RTTTexture.Load(int3(int2(i.pos.xy), 0));
    return float4(pow(max(colour.rgb, 0), 1.0 / 2.2), colour.a);
}

float4 ColorNormalPS(RTTOut i) : SV_Target
{
    return float4(RTTTexture.Sample(RTTLinearSampler, i.uv).rgb, 1);
}

float4 ColorNormalAlphaPS(RTTOut i) : SV_Target
{
    return float4(RTTTexture.Sample(RTTLinearSampler, i.uv).aaa, 1);
}

technique11 CopyResolveLinearToGamma
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, CopyVS()));
        SetPixelShader(CompileShader(ps_4_0, CopyResolveLinearToGammaPS()));
        SetBlendState(RTTNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RTTNoDepth, 0);
        SetRasterizerState(RTTNoCull);
    }
}

technique11 ColorNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, PreviewVS()));
        SetPixelShader(CompileShader(ps_4_0, ColorNormalPS()));
        SetBlendState(RTTNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RTTNoDepth, 0);
        SetRasterizerState(RTTNoCull);
    }
}

technique11 ColorNormalAlpha
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, PreviewVS()));
        SetPixelShader(CompileShader(ps_4_0, ColorNormalAlphaPS()));
        SetBlendState(RTTNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(RTTNoDepth, 0);
        SetRasterizerState(RTTNoCull);
    }
}
