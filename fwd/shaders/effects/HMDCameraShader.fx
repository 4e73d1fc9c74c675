// The headset camera's upsample effect: draws the standard quad without blending or depth
// test; uv = (0.5 x + 0.5, -0.5 y + 0.5) x INUVSCALE + INUVOFFSET. "CopyTarget" copies
// INPUTTARGET at uv, "CopyTargetLinear" converts it from linear to gamma 2.2 on the way,
// "CopyDepthTarget" copies INPUTDEPTHTARGET's first channel with point sampling.
float2 InUvScale : INUVSCALE = float2(1, 1);
float2 InUvOffset : INUVOFFSET = float2(0, 0);
Texture2D InputTarget : INPUTTARGET;
Texture2D InputDepthTarget : INPUTDEPTHTARGET;

SamplerState HMDLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

SamplerState HMDPointClamp
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState HMDNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState HMDNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState HMDNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct HMDVertex
{
    float3 pos : POSITION;
};

struct HMDOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

HMDOut HMDVS(HMDVertex v)
{
    HMDOut o;
    o.pos = float4(v.pos.xy, 0.5, 1.0);
    o.uv = float2(0.5 * v.pos.x + 0.5, -0.5 * v.pos.y + 0.5) * InUvScale + InUvOffset;
    return o;
}

float4 CopyPS(HMDOut i) : SV_Target
{
    return InputTarget.SampleLevel(HMDLinearClamp, i.uv, 0);
}

float4 CopyLinearPS(HMDOut i) : SV_Target
{
    const float4 c = InputTarget.SampleLevel(HMDLinearClamp, i.uv, 0);
    return float4(pow(max(c.rgb, 0.0), 0.4545455), c.a);
}

float4 CopyDepthPS(HMDOut i) : SV_Target
{
    return InputDepthTarget.SampleLevel(HMDPointClamp, i.uv, 0).rrrr;
}

#define HMD_PASS(ps)                                                \
    pass P0                                                         \
    {                                                               \
        SetVertexShader(CompileShader(vs_5_0, HMDVS()));            \
        SetGeometryShader(NULL);                                    \
        SetPixelShader(CompileShader(ps_5_0, ps()));                \
        SetBlendState(HMDNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);  \
        SetDepthStencilState(HMDNoDepth, 0);                        \
        SetRasterizerState(HMDNoCull);                              \
    }

technique11 CopyTarget { HMD_PASS(CopyPS) }
technique11 CopyTargetLinear { HMD_PASS(CopyLinearPS) }
technique11 CopyDepthTarget { HMD_PASS(CopyDepthPS) }
