// The screen projection effect. Both techniques draw the standard unit quad of the node's
// local XY plane.
// "RenderGeometry" draws the rectangle in the scene, flat white.
// "ApplyMapping" places each quad point L at L x OUTPUTTRANSFORM in the output and reads
// INPUTBUFFER where L appears in the rendered picture (L x WORLDVIEWPROJECTION). The
// projected position is interpolated undivided and divided per pixel, so the picture inside
// the rectangle's projected outline maps with correct perspective. The edge fades to black
// over BORDERSIZE (in quad units, 0..1 from edge to centre); points behind the camera, and
// everything outside the mapped quad, stay black.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 OutputTransform : OUTPUTTRANSFORM;
float BorderSize : BORDERSIZE = 0.05;
Texture2D InputBuffer : INPUTBUFFER;
Texture2D OutsideAreaTexture : OUTSIDEAREATEXTURE;

SamplerState ScreenProjectionLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState ScreenProjectionNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState ScreenProjectionNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

DepthStencilState ScreenProjectionDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS_EQUAL;
};

RasterizerState ScreenProjectionNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct ScreenProjectionVertex
{
    float3 pos : POSITION;
};

struct GeometryOut
{
    float4 pos : SV_Position;
};

struct MappingOut
{
    float4 pos : SV_Position;
    float4 source : TEXCOORD0; // the point's clip position in the rendered picture
    float2 local : TEXCOORD1;  // the point on the quad, -1..1
};

GeometryOut GeometryVS(ScreenProjectionVertex v)
{
    GeometryOut o;
    o.pos = mul(float4(v.pos.xy, 0.0, 1.0), WorldViewProjection);
    return o;
}

float4 GeometryPS(GeometryOut i) : SV_Target
{
    return float4(1.0, 1.0, 1.0, 1.0);
}

MappingOut MappingVS(ScreenProjectionVertex v)
{
    MappingOut o;
    const float4 output = mul(float4(v.pos.xy, 0.0, 1.0), OutputTransform);
    o.pos = float4(output.xy, 0.5, 1.0);
    o.source = mul(float4(v.pos.xy, 0.0, 1.0), WorldViewProjection);
    o.local = v.pos.xy;
    return o;
}

float4 MappingPS(MappingOut i) : SV_Target
{
    if (i.source.w <= 0.0)
        return float4(0.0, 0.0, 0.0, 0.0);
    const float2 ndc = i.source.xy / i.source.w;
    const float2 uv = float2(0.5 * ndc.x + 0.5, -0.5 * ndc.y + 0.5);
    const float4 c = InputBuffer.SampleLevel(ScreenProjectionLinearClamp, uv, 0);
    const float edge = 1.0 - max(abs(i.local.x), abs(i.local.y));
    const float fade = BorderSize > 0.0 ? saturate(edge / BorderSize) : 1.0;
    return c * fade;
}

technique11 RenderGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, GeometryVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, GeometryPS()));
        SetBlendState(ScreenProjectionNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScreenProjectionDepth, 0);
        SetRasterizerState(ScreenProjectionNoCull);
    }
}

technique11 ApplyMapping
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MappingVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, MappingPS()));
        SetBlendState(ScreenProjectionNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScreenProjectionNoDepth, 0);
        SetRasterizerState(ScreenProjectionNoCull);
    }
}
