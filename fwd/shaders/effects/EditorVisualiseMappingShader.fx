// The mapping node's editor guide: its projection shape drawn as a translucent surface in
// CONECOLOUR, with a checker of the mapping's UV cells (MAPUVSCALE, MAPUVOFFSET) so the
// scale and offset of the mapping show on the guide. "PlanarMap" maps the plane's x and z,
// "CubicMap" the two axes across each box face, "SphericalMap" longitude and latitude.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 ConeColour : CONECOLOUR = float4(0.8, 0.8, 0.8, 0.2);
float4 LightColour : EDITORLIGHTCOLOUR = float4(0.8, 0.8, 0.8, 0.2);
float2 MapUVScale : MAPUVSCALE = float2(1, 1);
float2 MapUVOffset : MAPUVOFFSET = float2(0, 0);
float2 MVScale : MVSCALE = float2(1, 1);
float MVOffset : MVOFFSET = 0;

BlendState GuideBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};

DepthStencilState GuideDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

RasterizerState GuideNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct GuideVertex
{
    float3 pos : POSITION;
};

struct GuideOut
{
    float4 pos : SV_Position;
    float3 local : TEXCOORD0;
};

GuideOut GuideVS(GuideVertex v)
{
    GuideOut o;
    o.pos = mul(float4(v.pos, 1), WorldViewProjection);
    o.local = v.pos;
    return o;
}

// Alternating cells of the mapped coordinates: full colour and a darker shade.
float4 Checker(float2 uv)
{
    const float2 cell = floor(uv * MapUVScale + MapUVOffset);
    const float parity = fmod(abs(cell.x + cell.y), 2.0);
    float4 colour = ConeColour;
    colour.rgb *= lerp(1.0, 0.6, parity) * (LightColour.rgb / 0.8);
    return colour;
}

float4 PlanarPS(GuideOut i) : SV_Target { return Checker(i.local.xz + 0.5); }

float4 CubicPS(GuideOut i) : SV_Target
{
    const float3 a = abs(i.local);
    float2 uv = i.local.xy;
    if (a.x >= a.y && a.x >= a.z)
        uv = i.local.zy;
    else if (a.y >= a.z)
        uv = i.local.xz;
    return Checker(uv + 0.5);
}

float4 SphericalPS(GuideOut i) : SV_Target
{
    const float3 n = normalize(i.local);
    const float u = atan2(n.z, n.x) * (0.5 / 3.14159265) + 0.5;
    const float v = acos(clamp(n.y, -1.0, 1.0)) / 3.14159265;
    return Checker(float2(u * 8.0, v * 4.0));
}

technique11 PlanarMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, GuideVS()));
        SetPixelShader(CompileShader(ps_4_0, PlanarPS()));
        SetBlendState(GuideBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GuideDepth, 0);
        SetRasterizerState(GuideNoCull);
    }
}

technique11 CubicMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, GuideVS()));
        SetPixelShader(CompileShader(ps_4_0, CubicPS()));
        SetBlendState(GuideBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GuideDepth, 0);
        SetRasterizerState(GuideNoCull);
    }
}

technique11 SphericalMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, GuideVS()));
        SetPixelShader(CompileShader(ps_4_0, SphericalPS()));
        SetBlendState(GuideBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GuideDepth, 0);
        SetRasterizerState(GuideNoCull);
    }
}
