// The image tile loader's effect. The caller sets the viewport to one tile's rectangle and
// draws the -1..1 quad over it. "RenderTiles" draws TILEIMAGE into the rectangle, reading it
// at uv x UVSCALEOFF.xy + UVSCALEOFF.zw (scale, then offset; the crop of the "Crop" fit);
// "RenderClear" fills the rectangle with CLEARCOLOUR (the bars of the "Letterbox" fit). Both
// replace what the tile held: no blending, no depth.
Texture2D TileImage : TILEIMAGE;
float4 UVScaleOffset : UVSCALEOFF = float4(1, 1, 0, 0);
float4 ClearColour : CLEARCOLOUR = float4(0, 0, 0, 0);

SamplerState TileLinearSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState TileNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState TileNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState TileNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct TileVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct TileOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

TileOut TileVS(TileVertex v)
{
    TileOut o;
    o.pos = float4(v.pos.xy, 0.5, 1);
    o.uv = v.uv * UVScaleOffset.xy + UVScaleOffset.zw;
    return o;
}

float4 RenderTilesPS(TileOut i) : SV_Target
{
    return TileImage.Sample(TileLinearSampler, i.uv);
}

float4 RenderClearPS(TileOut i) : SV_Target
{
    return ClearColour;
}

technique11 RenderTiles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TileVS()));
        SetPixelShader(CompileShader(ps_4_0, RenderTilesPS()));
        SetBlendState(TileNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(TileNoDepth, 0);
        SetRasterizerState(TileNoCull);
    }
}

technique11 RenderClear
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TileVS()));
        SetPixelShader(CompileShader(ps_4_0, RenderClearPS()));
        SetBlendState(TileNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(TileNoDepth, 0);
        SetRasterizerState(TileNoCull);
    }
}
