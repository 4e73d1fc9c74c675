// A test effect: draws flat alpha fragments through the AlphaOIT fragment contract.
// Technique "WriteAlphaOIT" covers the bound target with one triangle and stores one
// fragment of colour ALPHAOITTESTCOLOUR at projected depth ALPHAOITTESTDEPTH in every pixel
// of the rectangle ALPHAOITTESTRECT (x0, y0, x1, y1; x1 and y1 excluded); its colour output
// is the constant 0, as the AlphaOIT pass's is.
#define OIT_ALPHA_FRAGMENT_WRITER
#include "OITFunctions.h"

float4 AlphaOITTestColour : ALPHAOITTESTCOLOUR = float4(1, 1, 1, 1);
float AlphaOITTestDepth : ALPHAOITTESTDEPTH = 0.5;
uint4 AlphaOITTestRect : ALPHAOITTESTRECT = uint4(0, 0, 1, 1);

DepthStencilState AlphaOITTestNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState AlphaOITTestNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

BlendState AlphaOITTestNoBlend
{
    BlendEnable[0] = FALSE;
};

float4 AlphaOITTestCoverVS(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3.0 : -1.0, id == 2 ? -3.0 : 1.0, 0.5, 1.0);
}

float4 AlphaOITTestPS(float4 position : SV_Position) : SV_Target
{
    uint2 pixel = uint2(position.xy);
    if (all(pixel >= AlphaOITTestRect.xy) && all(pixel < AlphaOITTestRect.zw))
        StoreAlphaOITFragment(pixel, AlphaOITTestColour, AlphaOITTestDepth);
    return float4(0, 0, 0, 0);
}

technique11 WriteAlphaOIT
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, AlphaOITTestCoverVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, AlphaOITTestPS()));
        SetBlendState(AlphaOITTestNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(AlphaOITTestNoDepth, 0);
        SetRasterizerState(AlphaOITTestNoCull);
    }
}
