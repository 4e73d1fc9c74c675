// Immediate drawing: a transform, a colour, textures read through a sampler body, a blend
// state that callers replace at run time, depth and rasterizer states.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 DrawColour : DRAWCOLOUR = float4(1, 1, 1, 1);
int AlphaOnlyTexture : ALPHAONLYTEXTURE = 0;
Texture2D DrawTexture : DRAWTEXTURE;
Texture2D AlphaDrawTexture : ALPHADRAWTEXTURE;

SamplerState LinearClamp
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState BlendMode
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = SRC_ALPHA;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
    RenderTargetWriteMask[0] = 0x0F;
};

DepthStencilState NoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState NoCullScissor
{
    CullMode = NONE;
    FillMode = SOLID;
    ScissorEnable = TRUE;
};

struct TexturedVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct TexturedOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

TexturedOut TexturedVS(TexturedVertex v)
{
    TexturedOut o;
    o.pos = mul(float4(v.pos, 1), WorldViewProjection);
    o.uv = v.uv;
    return o;
}

float4 TexturedPS(TexturedOut i) : SV_Target
{
    float4 t = DrawTexture.Sample(LinearClamp, i.uv);
    if (AlphaOnlyTexture != 0)
        t.rgb = 1;
    return DrawColour * t;
}

float4 MaskedPS(TexturedOut i) : SV_Target
{
    float4 t = TexturedPS(i);
    t.a *= AlphaDrawTexture.Sample(LinearClamp, i.uv).a;
    return t;
}

technique11 RenderTexturedTriangles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TexturedVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, TexturedPS()));
        SetBlendState(BlendMode, float4(0.0f, 0.0f, 0.0f, 0.0f), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCullScissor);
    }
}

technique11 RenderTexturedTrianglesAlpha
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TexturedVS()));
        SetPixelShader(CompileShader(ps_4_0, MaskedPS()));
        SetBlendState(BlendMode, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCullScissor);
    }
}
