// The box drawer's effect: extents drawn in one flat colour. "ColorNormal" draws over the
// scene; "ColorNormalSoftZ" reads the frame's multisampled depth and draws the parts behind
// the scene faintly, so a box inside geometry still shows where it is. MVSCALE and MVOFFSET
// map a side-by-side view's pixels to the depth buffer's. "SolidShaded" draws solids (the
// bones' shafts) flat-shaded: each face is darkened the more it turns away from the eye.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 WorldView : WORLDVIEW;
float4 BoxColour : BOXCOLOUR = float4(1, 1, 1, 1);
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;
float2 MVScale : MVSCALE = float2(1, 1);
float MVOffset : MVOFFSET = 0;

BlendState BoxBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};

DepthStencilState BoxNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState BoxNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct BoxVertex
{
    float3 pos : POSITION;
};

struct BoxOut
{
    float4 pos : SV_Position;
};

BoxOut BoxVS(BoxVertex v)
{
    BoxOut o;
    o.pos = mul(float4(v.pos, 1), WorldViewProjection);
    return o;
}

float4 ColorNormalPS(BoxOut i) : SV_Target { return BoxColour; }

struct SolidOut
{
    float4 pos : SV_Position;
    float3 viewPos : TEXCOORD0;
};

SolidOut SolidVS(BoxVertex v)
{
    SolidOut o;
    o.pos = mul(float4(v.pos, 1), WorldViewProjection);
    o.viewPos = mul(float4(v.pos, 1), WorldView).xyz;
    return o;
}

// The face normal from the screen derivatives of the view-space position: one shade per
// face, whatever the winding.
float4 SolidShadedPS(SolidOut i) : SV_Target
{
    const float3 n = normalize(cross(ddx(i.viewPos), ddy(i.viewPos)));
    return float4(BoxColour.rgb * (0.4 + 0.6 * abs(n.z)), BoxColour.a);
}

// Parts behind the scene's depth keep a quarter of their opacity.
float4 ColorNormalSoftZPS(BoxOut i) : SV_Target
{
    const int2 pixel = int2((i.pos.xy - float2(MVOffset, 0)) * MVScale);
    const float sceneDepth = DepthBufferMS.Load(pixel, 0);
    float4 colour = BoxColour;
    if (i.pos.z > sceneDepth)
        colour.a *= 0.25;
    return colour;
}

technique11 ColorNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, BoxVS()));
        SetPixelShader(CompileShader(ps_4_0, ColorNormalPS()));
        SetBlendState(BoxBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(BoxNoDepth, 0);
        SetRasterizerState(BoxNoCull);
    }
}

technique11 ColorNormalSoftZ
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_1, BoxVS()));
        SetPixelShader(CompileShader(ps_4_1, ColorNormalSoftZPS()));
        SetBlendState(BoxBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(BoxNoDepth, 0);
        SetRasterizerState(BoxNoCull);
    }
}

technique11 SolidShaded
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, SolidVS()));
        SetPixelShader(CompileShader(ps_4_0, SolidShadedPS()));
        SetBlendState(BoxBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(BoxNoDepth, 0);
        SetRasterizerState(BoxNoCull);
    }
}
