// The cylindrical camera's resolve effect. The layer picture holds four square views side
// by side (headings 0, 90, 180 and 270 degrees); "ConvertToCylindrical" unrolls them into a
// 360-degree band: output column u shows heading 360 u - 45 degrees (turning from +Z
// towards +X), output row v the height (2 v - 1) / sqrt 2 on a cylinder of radius 1.
//
// The full-screen triangle gives u from 0 at the left edge to 1 at the right, v from 0 at
// the bottom to 1 at the top; the input is sampled with its origin at the top left.
Texture2D<float4> InputTarget : INPUTTARGET;
int InvertX : INVERTX = 0;
int InvertY : INVERTY = 0;

SamplerState CylinderLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState CylinderNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState CylinderNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState CylinderNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct CylinderVertex
{
    float3 pos : POSITION;
};

struct CylinderOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

CylinderOut CylinderVS(CylinderVertex v)
{
    CylinderOut o;
    o.pos = float4(v.pos.xy, 0.0, 1.0);
    o.uv = v.pos.xy * 0.5 + 0.5;
    return o;
}

float4 ConvertToCylindricalPS(CylinderOut i) : SV_Target
{
    float2 uv = i.uv;
    if (InvertX != 0)
        uv.x = 1.0 - uv.x;
    if (InvertY != 0)
        uv.y = 1.0 - uv.y;
    // Quarter k comes from view k; a is the heading inside that view (-45 to 45 degrees).
    const float k = clamp(floor(4.0 * uv.x), 0.0, 3.0);
    const float a = radians(360.0 * uv.x - 45.0 - 90.0 * k);
    const float h = (2.0 * uv.y - 1.0) / sqrt(2.0);
    const float2 tc = float2(k / 4.0 + (tan(a) + 1.0) / 8.0, 0.5 - h / cos(a) / 2.0);
    return InputTarget.SampleLevel(CylinderLinearClamp, tc, 0);
}

technique11 ConvertToCylindrical
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CylinderVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ConvertToCylindricalPS()));
        SetBlendState(CylinderNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CylinderNoDepth, 0);
        SetRasterizerState(CylinderNoCull);
    }
}
