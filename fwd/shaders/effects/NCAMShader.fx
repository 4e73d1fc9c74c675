// The hardware tracking camera's effect. Every technique draws the full-screen triangle; the
// texture coordinate follows from the position, so the picture fills the bound target.
// "UndistortImage" reads the rendered picture through an NCAM lens-distortion map (its
// first two channels hold the source coordinate). "DistortStype" applies the Stype barrel
// model and shrinks an overscanned rendering back to the output, optionally over a
// background picture. "CompositeColour" draws the tracked camera's colour image (stored
// blue-green-red), and "CompositeColourWithDepth" also writes the camera's metric depth
// turned into clip depth through PROJECTION.
float4x4 Projection : PROJECTION;
float2 DistortImageInvSize : DISTORTIMAGEINVSIZE = float2(1, 1);
float2 ProjectionAreaSize : PROJECTIONAREASIZE = float2(1, 1);
float2 CentreShift : CENTRESHIFT = float2(0, 0);
float Overscan : OVERSCAN = 1;
float2 BarrelDistortCoeffs : BARRELDISTORTCOEFFS = float2(0, 0);
uint UseBackgroundImage : USEBACKGROUNDIMAGE = 0;

Texture2D RenderedImage : RENDEREDIMAGE;
Texture2D DistortImage : DISTORTIMAGE;
Texture2D BackgroundImage : BACKGROUNDIMAGE;
Texture2D DepthImage : DEPTHIMAGE;

SamplerState NCAMLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState NCAMNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState NCAMNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

// The camera picture is kept where it lies in front of what is already drawn.
DepthStencilState NCAMDepthTest
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS_EQUAL;
};

RasterizerState NCAMNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct NCAMVertex
{
    float3 pos : POSITION;
};

struct NCAMOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

NCAMOut NCAMVS(NCAMVertex v)
{
    NCAMOut o;
    o.pos = float4(v.pos.xy, 0, 1);
    o.uv = float2(0.5 * v.pos.x + 0.5, -0.5 * v.pos.y + 0.5);
    return o;
}

float4 UndistortImagePS(NCAMOut i) : SV_Target
{
    const float2 c = i.uv * (1 - DistortImageInvSize) + 0.5 * DistortImageInvSize;
    const float2 m = DistortImage.SampleLevel(NCAMLinearClamp, c, 0).xy;
    return RenderedImage.SampleLevel(NCAMLinearClamp, m, 0);
}

float4 DistortStypePS(NCAMOut i) : SV_Target
{
    float2 p = (i.uv - 0.5) * ProjectionAreaSize + CentreShift;
    const float r2 = dot(p, p);
    p = p * (1 + BarrelDistortCoeffs.x * r2 + BarrelDistortCoeffs.y * r2 * r2);
    float2 q = p / ProjectionAreaSize + 0.5;
    q = (2 * q - 1) / Overscan * 0.5 + 0.5;
    const float4 c = RenderedImage.SampleLevel(NCAMLinearClamp, q, 0);
    if (UseBackgroundImage != 0) {
        const float4 b = BackgroundImage.SampleLevel(NCAMLinearClamp, i.uv, 0);
        return b + c.a * (c - b);
    }
    return c;
}

float4 CompositeColourPS(NCAMOut i) : SV_Target
{
    return RenderedImage.SampleLevel(NCAMLinearClamp, i.uv, 0).bgra;
}

float4 CompositeColourWithDepthPS(NCAMOut i, out float depth : SV_Depth) : SV_Target
{
    const float d = DepthImage.SampleLevel(NCAMLinearClamp, i.uv, 0).x;
    depth = (d * Projection[2][2] + Projection[3][2]) / (d * Projection[2][3] + Projection[3][3]);
    return RenderedImage.SampleLevel(NCAMLinearClamp, i.uv, 0).bgra;
}

technique11 UndistortImage
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NCAMVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, UndistortImagePS()));
        SetBlendState(NCAMNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NCAMNoDepth, 0);
        SetRasterizerState(NCAMNoCull);
    }
}

technique11 DistortStype
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NCAMVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, DistortStypePS()));
        SetBlendState(NCAMNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NCAMNoDepth, 0);
        SetRasterizerState(NCAMNoCull);
    }
}

technique11 CompositeColour
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NCAMVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CompositeColourPS()));
        SetBlendState(NCAMNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NCAMNoDepth, 0);
        SetRasterizerState(NCAMNoCull);
    }
}

technique11 CompositeColourWithDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NCAMVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CompositeColourWithDepthPS()));
        SetBlendState(NCAMNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NCAMDepthTest, 0);
        SetRasterizerState(NCAMNoCull);
    }
}
