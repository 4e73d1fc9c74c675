#include "d3d11/SDFTextShader.h"

namespace Orvane::D3D11 {

// Six vertices per character, made from the vertex index: two triangles over the corners
// (-1, 1), (-1, -1), (1, 1), (1, 1), (-1, -1), (1, -1). The quad runs from the record's
// position towards larger x and y by its size (the first corner at the position, the top of
// the glyph) and is then transformed. The pixel shader turns the distance to the nearest
// ink into coverage; its hardness follows the on-screen rate of change of u, taken as a
// magnitude so that mirrored or turned text keeps sharp edges.
const char kSDFTextShaderSource[] = R"(
struct CharacterRecord
{
    float2 UVRange;   // the cell's horizontal range in the atlas
    float2 Position;  // where the quad starts
    float4 Colour;
    float4 Size;      // quad width, quad height, 0, 0
};

Texture2D<float> TextTexture : TEXTMAP;
StructuredBuffer<CharacterRecord> TextBuffer : TEXTBUFFER;
float TextScale : TEXTSCALE;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float UVCharacterScale : UVCHARACTERSCALE;
float2 InvTextureSize : INVTEXTURESIZE;
float MaxSDFHardness : MAXSDFHARDNESS;

SamplerState TextSampler
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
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
    ScissorEnable = TRUE;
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

TextVertex RenderTextTransformedVS(uint vertexId : SV_VertexID)
{
    CharacterRecord record = TextBuffer[vertexId / 6];
    float2 corner = QuadCorners[vertexId % 6];
    float2 uv = corner * 0.5 + 0.5;
    corner.y = -corner.y;
    float2 p = corner * 0.5 + 0.5;
    uv.y = 1.0 - uv.y;
    uv = uv * UVCharacterScale;
    uv.y = 1.0 - uv.y;
    uv.x = uv.x * (record.UVRange.y - record.UVRange.x) + record.UVRange.x;
    p = p * record.Size.xy + record.Position;
    uv = uv * (1.0 - InvTextureSize);

    TextVertex output;
    output.Position = mul(float4(p.x, p.y, 0.0, 1.0), WorldViewProjection);
    output.UV = uv;
    output.Colour = record.Colour;
    return output;
}

float4 RenderTextTransformedPS(TextVertex input) : SV_Target
{
    float d = TextTexture.Sample(TextSampler, input.UV);
    // u may not change along x at all (text turned by 90 degrees): the cap applies then.
    float hardness = min(0.01 / max(abs(ddx(input.UV.x)), 1e-10), MaxSDFHardness);
    float alpha = saturate(1.0 - d * hardness);
    return float4(input.Colour.rgb, input.Colour.a * alpha);
}

technique11 RenderTextTransformed
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, RenderTextTransformedVS()));
        SetPixelShader(CompileShader(ps_4_0, RenderTextTransformedPS()));
        SetBlendState(TextBlending, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(TextRasterizer);
    }
}
)";

const size_t kSDFTextShaderSourceSize = sizeof(kSDFTextShaderSource) - 1;

} // namespace Orvane::D3D11
