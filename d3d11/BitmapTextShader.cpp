#include "d3d11/BitmapTextShader.h"

namespace Orvane::D3D11 {

// Six vertices per character, made from the vertex index: two triangles over the corners
// (-1, 1), (-1, -1), (1, 1), (1, 1), (-1, -1), (1, -1) of the quad that spans from the
// record's position up and to the right by its size, in clip space. The atlas keeps its
// cells bottom row first, so the glyph line (the top characterHeight rows of a cell) is
// the upper end of v; u takes the same share of the cell's width.
const char kBitmapTextShaderSource[] = R"(
struct CharacterRecord
{
    float2 UVRange;   // the cell's horizontal range in the atlas
    float2 Position;  // lower-left corner of the quad
    float4 Colour;
    float4 Size;      // quad width, quad height, 0, 0
};

Texture2D<float4> TextTexture : TEXTMAP;
StructuredBuffer<CharacterRecord> TextBuffer : TEXTBUFFER;
float TextScale : TEXTSCALE;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float UVCharacterScale : UVCHARACTERSCALE;
float2 InvTextureSize : INVTEXTURESIZE;

SamplerState TextSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

BlendState TextBlending
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = SRC_ALPHA;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
    RenderTargetWriteMask[0] = 15;
};

DepthStencilState NoDepthTest
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState TextRasterizer
{
    FillMode = SOLID;
    CullMode = NONE;
    ScissorEnable = FALSE;
};

struct TextVertex
{
    float4 Position : SV_Position;
    float2 UV : TEXCOORD0;
    float4 Colour : COLOR0;
};

static const float2 QuadCorners[6] =
{
    float2(-1, 1), float2(-1, -1), float2(1, 1), float2(1, 1), float2(-1, -1), float2(1, -1)
};

TextVertex RenderTextVS(uint vertexId : SV_VertexID)
{
    CharacterRecord record = TextBuffer[vertexId / 6];
    float2 corner = QuadCorners[vertexId % 6];
    float2 uv = corner * 0.5 + 0.5;
    float2 p = corner * 0.5 + 0.5;
    uv.y = 1.0 - uv.y;
    uv = uv * UVCharacterScale;
    uv.y = 1.0 - uv.y;
    uv.x = uv.x * (record.UVRange.y - record.UVRange.x) + record.UVRange.x;
    p = p * record.Size.xy + record.Position;
    uv = uv * (1.0 - InvTextureSize);

    TextVertex output;
    output.Position = float4(p.x, p.y, 0.0, 1.0);
    output.UV = uv;
    output.Colour = record.Colour;
    return output;
}

float4 RenderTextPS(TextVertex input) : SV_Target
{
    float4 t = TextTexture.Sample(TextSampler, input.UV);
    return float4(input.Colour.rgb, input.Colour.a * t.r);
}

technique11 RenderText
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, RenderTextVS()));
        SetPixelShader(CompileShader(ps_4_0, RenderTextPS()));
        SetBlendState(TextBlending, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(TextRasterizer);
    }
}
)";

const size_t kBitmapTextShaderSourceSize = sizeof(kBitmapTextShaderSource) - 1;

} // namespace Orvane::D3D11
