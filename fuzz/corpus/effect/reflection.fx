// Variables of every kind in a known order, with semantics, annotations, initial values and
// a constant buffer laid out with the packing cases that differ between HLSL and GL.
float4 Colour : DRAWCOLOUR <string UIName = "Colour"; string CompileSwitches = "Switch0=FAST;Switch1=HQ";> = float4(1, 0, 0, 1);
float Intensity <float UIMin = 0.0; float UIMax = 2.5; int Steps = 8; bool Visible = TRUE; float3 Tint = float3(0.5, 0.25, 1);> = 0.75;
static const float Unlisted = 3.0;
groupshared float SharedScratch[64];
Texture2D DiffuseTexture : DIFFUSE <string ResourceName = "diffuse.png";>;
int Mode = -3;
uint Flags = 0xFFFFFFFF;
bool Enabled = true;
row_major float2x2 RowDefault = float2x2(1, 2, 3, 4);
column_major float2x2 ColumnDefault = float2x2(1, 2, 3, 4);
float Weights[3] = {0.5, 0.25, 0.125};

struct Inner
{
    float x;
    float3 y;
};

struct Outer
{
    float a;
    Inner inner;
    float b;
};

cbuffer Packing : register(b3)
{
    float3 p3;                 // 0
    float afterFloat3;         // 12: fills the register
    float lone;                // 16
    float2 afterFloat;         // 20: HLSL packs it at 4 in the register; GL needs 24
    float arr[3];              // 32: a register per element, 36 bytes
    float afterArray;          // 68: fills the last element's register
    row_major float4x3 rowMajor;       // 80: four rows of three
    column_major float4x3 columnMajor; // 144: three columns of four
    float3x3 matrix33;         // 192: 44 bytes
    float afterMatrix;         // 236
    Outer nested;              // 240: a 16, inner 16..32, b 32
    float afterNested;         // 276
};

SamplerState WrapSampler : register(s2)
{
    Filter = ANISOTROPIC;
    AddressU = Wrap;
    AddressV = MIRROR;
    AddressW = Border;
    MaxAnisotropy = 8;
    BorderColor = float4(0, 0.5, 1, 1);
    ComparisonFunc = LESS_EQUAL;
};

BlendState AdditiveBlend
{
    AlphaToCoverageEnable = FALSE;
    BlendEnable[0] = TRUE;
    BlendEnable[1] = FALSE;
    SrcBlend = ONE;
    DestBlend = ONE;
    RenderTargetWriteMask[1] = 0x3;
};

DepthStencilState StencilMark
{
    DepthEnable = TRUE;
    DepthFunc = LESS_EQUAL;
    StencilEnable = TRUE;
    StencilWriteMask = 0x0F;
    FrontFaceStencilPass = REPLACE;
    BackFaceStencilFunc = NEVER;
};

RasterizerState Wire
{
    FillMode = WIREFRAME;
    CullMode = FRONT;
    FrontCounterClockwise = TRUE;
    DepthBias = -2;
    SlopeScaledDepthBias = 1.5;
    DepthClipEnable = FALSE;
};

float4 PS(float4 pos : SV_Position) : SV_Target
{
    return Colour * Intensity + DiffuseTexture.Load(int3(pos.xy, 0)) + p3.x + afterFloat.x + nested.inner.y.x + Weights[1];
}

technique11 Main <string Group = "Default"; int Order = 2;>
{
    pass First <string Note = "first pass";>
    {
        SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(AdditiveBlend, float4(0.25, 0.5, 0.75, 1), 0x0F);
        SetDepthStencilState(StencilMark, 7);
        SetRasterizerState(Wire);
    }
    pass Second
    {
        SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(NULL, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}

technique10 Legacy
{
    pass P0
    {
        SetVertexShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, PS()));
    }
}

// Explicit placement leaves gaps that GL must declare with explicit offsets.
cbuffer Explicit
{
    float4 first : packoffset(c0);
    float later : packoffset(c2.y);
};

float4 ExplicitPS() : SV_Target { return first * later; }

technique11 UsesExplicit { pass P0 { SetPixelShader(CompileShader(ps_5_0, ExplicitPS())); } }
