// Vertex-less drawing: quads and text records expanded from SV_VertexID, point and linear
// sampler bodies, a structured buffer of character records and a distance field read with
// a screen-space derivative.
Texture2D InputTexture : INPUTTEXTURE;
float2 Scaling : SCALING = float2(1, 1);
float2 Offset : OFFSET;
bool FlipXUV : FLIPXUV;
bool FlipYUV : FLIPYUV;

SamplerState LinearSampler
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

SamplerState PointSampler
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

static const float2 Corners[6] = {
    float2(-1, 1), float2(-1, -1), float2(1, 1), float2(1, 1), float2(-1, -1), float2(1, -1)
};

struct QuadOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

QuadOut QuadVS(uint id : SV_VertexID)
{
    QuadOut o;
    const float2 corner = Corners[id % 6];
    o.pos = float4(corner * Scaling + Offset, 0, 1);
    o.uv = corner * float2(0.5, -0.5) + 0.5;
    return o;
}

float2 Flip(float2 uv)
{
    return float2(FlipXUV ? 1 - uv.x : uv.x, FlipYUV ? 1 - uv.y : uv.y);
}

float4 QuadLinearPS(QuadOut i) : SV_Target { return InputTexture.Sample(LinearSampler, Flip(i.uv)); }
float4 QuadPointPS(QuadOut i) : SV_Target { return InputTexture.Sample(PointSampler, Flip(i.uv)); }

technique11 RenderQuadLinear
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, QuadVS()));
        SetPixelShader(CompileShader(ps_4_0, QuadLinearPS()));
    }
}

technique11 RenderQuadPoint
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, QuadVS()));
        SetPixelShader(CompileShader(ps_4_0, QuadPointPS()));
    }
}

// Distance-field text: one 48-byte record per character.
struct CharacterRecord
{
    float2 uv;
    float2 position;
    float4 colour;
    float4 size;
};

Texture2D<float> TextTexture : TEXTMAP;
StructuredBuffer<CharacterRecord> TextBuffer : TEXTBUFFER;
float TextScale : TEXTSCALE;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float UVCharacterScale : UVCHARACTERSCALE;
float2 InvTextureSize : INVTEXTURESIZE;
float MaxSDFHardness : MAXSDFHARDNESS = 30.0;

struct TextOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

TextOut TextVS(uint id : SV_VertexID)
{
    const CharacterRecord r = TextBuffer[id / 6];
    float2 corner = Corners[id % 6];
    float2 uv = corner * 0.5 + 0.5;
    corner.y = -corner.y;
    float2 p = corner * 0.5 + 0.5;
    uv.y = 1 - uv.y;
    uv *= UVCharacterScale;
    uv.y = 1 - uv.y;
    uv.x = uv.x * (r.uv.y - r.uv.x) + r.uv.x;
    p = p * r.size.xy + r.position;
    TextOut o;
    o.pos = mul(float4(p, 0, 1), WorldViewProjection);
    o.uv = uv * (1 - InvTextureSize);
    o.colour = r.colour;
    return o;
}

float4 TextPS(TextOut i) : SV_Target
{
    const float d = TextTexture.Sample(LinearSampler, i.uv);
    const float k = min(0.01 / ddx(i.uv.x), MaxSDFHardness);
    return float4(i.colour.rgb, i.colour.a * saturate(1 - d * k));
}

technique11 RenderTextTransformed
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TextVS()));
        SetPixelShader(CompileShader(ps_4_0, TextPS()));
    }
}
