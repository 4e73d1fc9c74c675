#include "d3d11/DrawContextShader.h"

namespace Orvane::D3D11 {

// Positions are transformed as row vectors; colours arrive as B8G8R8A8 and are read as RGBA.
// The textured techniques blend with the state in BlendMode, which the draw context
// replaces by one of its three blend states before each draw.
const char kDrawContextShaderSource[] = R"(
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 DrawColour : DRAWCOLOUR;
int AlphaOnlyTexture : ALPHAONLYTEXTURE;
Texture2D<float4> DrawTexture : DRAWTEXTURE;
Texture2D<float4> AlphaDrawTexture : ALPHADRAWTEXTURE;

SamplerState DrawSampler
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

BlendState AlphaBlending
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
    RenderTargetWriteMask[0] = 15;
};

BlendState BlendMode
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
    RenderTargetWriteMask[0] = 15;
};

BlendState NoBlending
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 15;
};

DepthStencilState NoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState SolidScissor
{
    FillMode = SOLID;
    CullMode = NONE;
    ScissorEnable = TRUE;
};

RasterizerState LineScissor
{
    FillMode = SOLID;
    CullMode = NONE;
    ScissorEnable = TRUE;
    MultisampleEnable = TRUE;
    AntialiasedLineEnable = TRUE;
};

struct PositionInput
{
    float3 position : POSITION;
};

struct ColouredInput
{
    float3 position : POSITION;
    float4 colour : COLOR0;
};

struct TexturedInput
{
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct ColouredOutput
{
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

struct TexturedOutput
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 PositionVS(PositionInput v) : SV_Position
{
    return mul(float4(v.position, 1.0), WorldViewProjection);
}

ColouredOutput ColouredVS(ColouredInput v)
{
    ColouredOutput o;
    o.position = mul(float4(v.position, 1.0), WorldViewProjection);
    o.colour = v.colour;
    return o;
}

TexturedOutput TexturedVS(TexturedInput v)
{
    TexturedOutput o;
    o.position = mul(float4(v.position, 1.0), WorldViewProjection);
    o.uv = v.uv;
    return o;
}

float4 UntexturedPS() : SV_Target
{
    return DrawColour;
}

float4 ColouredPS(ColouredOutput i) : SV_Target
{
    return DrawColour * i.colour;
}

float4 Texel(float2 uv)
{
    float4 texel = DrawTexture.Sample(DrawSampler, uv);
    if (AlphaOnlyTexture != 0)
        texel.rgb = float3(1.0, 1.0, 1.0);
    return texel;
}

float4 TexturedPS(TexturedOutput i) : SV_Target
{
    return DrawColour * Texel(i.uv);
}

float4 TexturedMaskedPS(TexturedOutput i) : SV_Target
{
    float4 texel = Texel(i.uv);
    texel.a *= AlphaDrawTexture.Sample(DrawSampler, i.uv).a;
    return DrawColour * texel;
}

technique11 RenderUntexturedTriangles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, PositionVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, UntexturedPS()));
        SetBlendState(AlphaBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidScissor);
    }
}

technique11 RenderUntexturedColouredTriangles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, ColouredVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, ColouredPS()));
        SetBlendState(AlphaBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidScissor);
    }
}

technique11 RenderTexturedTriangles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TexturedVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, TexturedPS()));
        SetBlendState(BlendMode, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidScissor);
    }
}

technique11 RenderTexturedTrianglesAlpha
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TexturedVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, TexturedMaskedPS()));
        SetBlendState(BlendMode, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidScissor);
    }
}

technique11 RenderLines
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, PositionVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, UntexturedPS()));
        SetBlendState(AlphaBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(LineScissor);
    }
}

technique11 RenderTexturedTrianglesOpaque
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TexturedVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, TexturedPS()));
        SetBlendState(NoBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidScissor);
    }
}
)";

const size_t kDrawContextShaderSourceSize = sizeof(kDrawContextShaderSource) - 1;

} // namespace Orvane::D3D11
