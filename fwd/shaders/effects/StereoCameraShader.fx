// The stereo camera's output effect. The layer picture holds the two eyes side by side,
// left eye in the left half. Every technique draws the standard quad without blending or
// depth test; a = uv x INUVSCALE + INUVOFFSET, b = uv x INUVSCALE, and the colour channels
// are raised to GAMMAPOWER.
// "CopyTarget" copies the picture at a; "OutputAnaglyphStereo" takes red from the left eye
// (at b) and green and blue from the right eye (at a); "OutputCheckerboard" takes the right
// eye where the output pixel's x + y is odd, else the left eye.
Texture2D InputTarget : INPUTTARGET;
float GammaPower : GAMMAPOWER = 1.0;
float2 InUVScale : INUVSCALE = float2(1, 1);
float2 InUVOffset : INUVOFFSET = float2(0, 0);
float4 LeftColour : LEFTCOLOUR = float4(1, 0, 0, 1);
float4 RightColour : RIGHTCOLOUR = float4(0, 1, 1, 1);

SamplerState StereoLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState StereoNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState StereoNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState StereoNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct StereoVertex
{
    float3 pos : POSITION;
};

struct StereoOut
{
    float4 pos : SV_Position;
    float2 a : TEXCOORD0;
    float2 b : TEXCOORD1;
};

StereoOut StereoVS(StereoVertex v)
{
    StereoOut o;
    o.pos = float4(v.pos.xy, 0.5, 1.0);
    const float2 uv = float2(0.5 * v.pos.x + 0.5, -0.5 * v.pos.y + 0.5);
    o.a = uv * InUVScale + InUVOffset;
    o.b = uv * InUVScale;
    return o;
}

float4 Gamma(float4 c)
{
    return float4(pow(max(c.rgb, 0.0), GammaPower), c.a);
}

float4 CopyPS(StereoOut i) : SV_Target
{
    return Gamma(InputTarget.SampleLevel(StereoLinearClamp, i.a, 0));
}

float4 AnaglyphPS(StereoOut i) : SV_Target
{
    const float4 l = InputTarget.SampleLevel(StereoLinearClamp, i.b, 0);
    const float4 r = InputTarget.SampleLevel(StereoLinearClamp, i.a, 0);
    const float3 rgb = l.rgb * LeftColour.rgb + r.rgb * RightColour.rgb;
    return Gamma(float4(rgb, max(l.a, r.a)));
}

float4 CheckerboardPS(StereoOut i) : SV_Target
{
    const uint2 p = (uint2)i.pos.xy;
    const bool right = ((p.x + p.y) & 1u) != 0u;
    return Gamma(InputTarget.SampleLevel(StereoLinearClamp, right ? i.a : i.b, 0));
}

#define STEREO_PASS(ps)                                             \
    pass P0                                                         \
    {                                                               \
        SetVertexShader(CompileShader(vs_5_0, StereoVS()));         \
        SetGeometryShader(NULL);                                    \
        SetPixelShader(CompileShader(ps_5_0, ps()));                \
        SetBlendState(StereoNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(StereoNoDepth, 0);                     \
        SetRasterizerState(StereoNoCull);                           \
    }

technique11 CopyTarget { STEREO_PASS(CopyPS) }
technique11 OutputAnaglyphStereo { STEREO_PASS(AnaglyphPS) }
technique11 OutputCheckerboard { STEREO_PASS(CheckerboardPS) }
