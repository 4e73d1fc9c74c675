#include "d3d11/DrawTexturedQuadShader.h"

namespace Orvane::D3D11 {

// Six vertices per draw, made from the vertex index: two triangles over the corners
// (-1, 1), (-1, -1), (1, 1), (1, 1), (-1, -1), (1, -1). Texture row 0 is the top of the
// image, so v runs downwards while clip-space y runs upwards.
const char kDrawTexturedQuadShaderSource[] = R"(
Texture2D<float4> InputTexture : TEXTUREMAP;
float4x4 Transform : TRANSFORM;
float2 Scaling : SCALE;
float2 Offset : OFFSET;
float4 BorderColour : BORDERCOLOUR;
float4 QuadColour : QUADCOLOUR;
int OutputAlphaAsRGB : OUTPUTALPHAASRGB;
float4 SourceRect : SOURCERECT;
float4 DestRect : DESTRECT;
int FlipXUV : FLIPXUV;
int FlipYUV : FLIPYUV;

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

BlendState NoBlending
{
    BlendEnable[0] = FALSE;
    RenderTargetWriteMask[0] = 15;
};

BlendState AlphaBlending
{
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
    RenderTargetWriteMask[0] = 15;
};

// The target's colour stays, its alpha becomes the source's 1.
BlendState ClearAlphaBlending
{
    BlendEnable[0] = TRUE;
    SrcBlend = ZERO;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ZERO;
    BlendOpAlpha = ADD;
    RenderTargetWriteMask[0] = 15;
};

DepthStencilState NoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState SolidNoCull
{
    FillMode = SOLID;
    CullMode = NONE;
    ScissorEnable = FALSE;
};

struct QuadVertex
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

float2 Corner(uint index)
{
    float x = (index == 2 || index == 3 || index == 5) ? 1.0 : -1.0;
    float y = (index == 0 || index == 2 || index == 3) ? 1.0 : -1.0;
    return float2(x, y);
}

float2 QuadUV(float2 corner)
{
    float2 uv = corner * 0.5 + 0.5;
    uv.y = 1.0 - uv.y;
    return uv;
}

QuadVertex QuadVS(uint vertexId : SV_VertexID)
{
    QuadVertex o;
    float2 corner = Corner(vertexId);
    o.position = float4((corner - Offset) * Scaling, 0.0, 1.0);
    o.uv = QuadUV(corner);
    return o;
}

QuadVertex RectVS(uint vertexId : SV_VertexID)
{
    QuadVertex o;
    float2 unitCorner = Corner(vertexId) * 0.5 + 0.5;
    float2 pos = unitCorner * (DestRect.zw - DestRect.xy) + DestRect.xy;
    float2 uv = unitCorner * (SourceRect.zw - SourceRect.xy) + SourceRect.xy;
    o.position = float4(pos * 2.0 - 1.0, 0.0, 1.0);
    o.uv = float2(uv.x, 1.0 - uv.y);
    return o;
}

QuadVertex TransformVS(uint vertexId : SV_VertexID)
{
    QuadVertex o;
    float2 corner = Corner(vertexId);
    o.position = mul(float4(corner, 0.0, 1.0), Transform);
    o.uv = QuadUV(corner);
    return o;
}

float2 FlippedUV(float2 uv)
{
    if (FlipXUV != 0)
        uv.x = 1.0 - uv.x;
    if (FlipYUV != 0)
        uv.y = 1.0 - uv.y;
    return uv;
}

float4 AlphaAsRGB(float4 texel)
{
    if (OutputAlphaAsRGB != 0)
        return float4(texel.a, texel.a, texel.a, 1.0);
    return texel;
}

float4 QuadLinearPS(QuadVertex i) : SV_Target
{
    return AlphaAsRGB(InputTexture.Sample(LinearSampler, FlippedUV(i.uv)));
}

float4 QuadPointPS(QuadVertex i) : SV_Target
{
    return AlphaAsRGB(InputTexture.Sample(PointSampler, FlippedUV(i.uv)));
}

float4 OnePS(QuadVertex i) : SV_Target
{
    return float4(1.0, 1.0, 1.0, 1.0);
}

float4 BorderColourPS(QuadVertex i) : SV_Target
{
    return BorderColour;
}

float4 RectPointPS(QuadVertex i) : SV_Target
{
    return InputTexture.Sample(PointSampler, i.uv);
}

float4 TransformPointPS(QuadVertex i) : SV_Target
{
    return InputTexture.Sample(PointSampler, i.uv) * QuadColour;
}

technique11 RenderQuadLinear
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, QuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, QuadLinearPS()));
        SetBlendState(NoBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidNoCull);
    }
}

technique11 RenderQuadPoint
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, QuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, QuadPointPS()));
        SetBlendState(NoBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidNoCull);
    }
}

technique11 RenderClearAlphaQuad
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, QuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, OnePS()));
        SetBlendState(ClearAlphaBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidNoCull);
    }
}

technique11 RenderUntexturedQuadBlend
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, QuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, BorderColourPS()));
        SetBlendState(AlphaBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidNoCull);
    }
}

technique11 RenderRectPoint
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, RectVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, RectPointPS()));
        SetBlendState(NoBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidNoCull);
    }
}

technique11 RenderRectUntextured
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, RectVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, BorderColourPS()));
        SetBlendState(AlphaBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidNoCull);
    }
}

technique11 RenderQuadTransformPoint
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_4_0, TransformVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, TransformPointPS()));
        SetBlendState(AlphaBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(SolidNoCull);
    }
}
)";

const size_t kDrawTexturedQuadShaderSourceSize = sizeof(kDrawTexturedQuadShaderSource) - 1;

} // namespace Orvane::D3D11
