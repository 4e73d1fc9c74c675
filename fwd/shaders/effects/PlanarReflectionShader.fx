// The planar-reflection node's effect. "ColorNormal" draws the reflector plane: each point
// reads the reflection target where the mirrored camera saw it (its position through
// REFLECTWORLDVIEWPROJECTION), tinted by REFLECTCOLOUR, and is blended over the frame with
// the colour's alpha times REFLECTIONBLENDAMOUNT.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 ReflectWorldViewProjection : REFLECTWORLDVIEWPROJECTION;
Texture2D ReflectionBuffer : REFLECTIONBUFFER;
float4 ReflectColour : REFLECTCOLOUR = float4(1, 1, 1, 1);
float ReflectionBlendAmount : REFLECTIONBLENDAMOUNT = 1.0;

SamplerState ReflectionSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState ReflectionBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
};

DepthStencilState ReflectionDepthTest
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

RasterizerState ReflectionNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct ReflectionVertex
{
    float3 pos : POSITION;
};

struct ReflectionOut
{
    float4 pos : SV_Position;
    float4 reflected : TEXCOORD0;
};

ReflectionOut ReflectionVS(ReflectionVertex v)
{
    ReflectionOut o;
    o.pos = mul(float4(v.pos, 1), WorldViewProjection);
    o.reflected = mul(float4(v.pos, 1), ReflectWorldViewProjection);
    return o;
}

float4 ReflectionPS(ReflectionOut i) : SV_Target
{
    const float2 uv = (i.reflected.xy / i.reflected.w) * float2(0.5, -0.5) + 0.5;
    const float3 colour = ReflectionBuffer.SampleLevel(ReflectionSampler, uv, 0).rgb * ReflectColour.rgb;
    return float4(colour, saturate(ReflectColour.a * ReflectionBlendAmount));
}

technique11 ColorNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ReflectionVS()));
        SetPixelShader(CompileShader(ps_5_0, ReflectionPS()));
        SetBlendState(ReflectionBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ReflectionDepthTest, 0);
        SetRasterizerState(ReflectionNoCull);
    }
}
