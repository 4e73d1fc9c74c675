// The 2D image node's effect. The quad (-1..1 in x and y) is placed by the world matrix
// straight in normalised screen units: no camera is involved. Texture coordinates of the
// quad run from (0, 0) at the top left to (1, 1) at the bottom right; the crop rectangle
// (left, right, top, bottom) in those coordinates keeps the part of the quad drawn. The
// image is sampled at uv x "UVSCALE" + "UVOFFSET", where uv comes from the UV remap image
// when there is one. The alpha image, when enabled, supplies the alpha; the colour matrix
// (row vector times matrix) and then the material colour apply to the sample. With linear
// lighting the image's colour is taken from gamma to linear.
//
// The "...Background" forms draw at depth 1.0 with a less-or-equal test and no depth
// write: only where nothing of the scene has been drawn. The others ignore depth.
float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;

int AlphaImageEnabled : ALPHAIMAGEENABLED = 0;
float4 MaterialColour : MATERIALCOLOUR = float4(1, 1, 1, 1);
float2 UVScale : UVSCALE = float2(1, 1);
float2 UVOffset : UVOFFSET = float2(0, 0);
float4 UVCrop : UVCROP = float4(0, 1, 0, 1);
float4x4 ColourCorrectionTransform : COLOURCORRECTIONTRANSFORM;
int LinearSpaceLighting : LINEARSPACELIGHTING = 0;
float4 EditorColour : EDITORCOLOUR = float4(0.5, 0.5, 1, 1);

Texture2D MaterialColourTexture : MATERIALCOLOURTEXTURE;
Texture2D MaterialAlphaTexture : MATERIALALPHATEXTURE;
Texture2D UVRemapTexture : UVREMAPTEXTURE;

// The draw code replaces these with the material's settings.
SamplerState CurrentColourTextureSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

SamplerState CurrentUVRemapTextureSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

SamplerState UVRemapPointSampler
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = Clamp;
    AddressV = Clamp;
};

BlendState CurrentBlendState
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};

RasterizerState CurrentRasterState
{
    CullMode = NONE;
    FillMode = SOLID;
};

BlendState LineBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};

RasterizerState LineRaster
{
    CullMode = NONE;
    FillMode = SOLID;
};

DepthStencilState ImageNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

DepthStencilState ImageBehindScene
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

struct ImageVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct ImageOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

ImageOut PlaceQuad(ImageVertex v, float depth)
{
    ImageOut o;
    const float4 p = mul(float4(v.pos, 1), World);
    o.pos = float4(p.xy, depth, 1);
    o.uv = v.uv;
    return o;
}

ImageOut ImageVS(ImageVertex v)
{
    return PlaceQuad(v, 0.0);
}

ImageOut ImageBackgroundVS(ImageVertex v)
{
    return PlaceQuad(v, 1.0);
}

float4 ShadeImage(float2 quadUV, int remapMode)
{
    if (quadUV.x < UVCrop.x || quadUV.x > UVCrop.y || quadUV.y < UVCrop.z || quadUV.y > UVCrop.w)
        discard;
    float2 uv = quadUV;
    if (remapMode == 1)
        uv = UVRemapTexture.Sample(CurrentUVRemapTextureSampler, quadUV).xy;
    else if (remapMode == 2)
        uv = UVRemapTexture.SampleLevel(UVRemapPointSampler, quadUV, 0).xy;
    uv = uv * UVScale + UVOffset;
    float4 c = MaterialColourTexture.Sample(CurrentColourTextureSampler, uv);
    if (AlphaImageEnabled != 0)
        c.a = MaterialAlphaTexture.Sample(CurrentColourTextureSampler, uv).r;
    if (LinearSpaceLighting != 0)
        c.rgb = pow(max(c.rgb, 0.0), 2.2);
    c = mul(c, ColourCorrectionTransform);
    return c * MaterialColour;
}

float4 AlphaPS(ImageOut i) : SV_Target
{
    return ShadeImage(i.uv, 0);
}

float4 AlphaUvRemapPS(ImageOut i) : SV_Target
{
    return ShadeImage(i.uv, 1);
}

float4 AlphaUvRemapNoFilterPS(ImageOut i) : SV_Target
{
    return ShadeImage(i.uv, 2);
}

struct LineVertex
{
    float3 pos : POSITION;
};

float4 LinesVS(LineVertex v) : SV_Position
{
    const float4 p = mul(float4(v.pos, 1), World);
    return float4(p.xy, 0, 1);
}

float4 LinesPS() : SV_Target
{
    return EditorColour;
}

technique11 Alpha
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ImageVS()));
        SetPixelShader(CompileShader(ps_5_0, AlphaPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ImageNoDepth, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 AlphaUvRemap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ImageVS()));
        SetPixelShader(CompileShader(ps_5_0, AlphaUvRemapPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ImageNoDepth, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 AlphaUvRemapNoFilter
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ImageVS()));
        SetPixelShader(CompileShader(ps_5_0, AlphaUvRemapNoFilterPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ImageNoDepth, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 AlphaBackground
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ImageBackgroundVS()));
        SetPixelShader(CompileShader(ps_5_0, AlphaPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ImageBehindScene, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 AlphaUvRemapBackground
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ImageBackgroundVS()));
        SetPixelShader(CompileShader(ps_5_0, AlphaUvRemapPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ImageBehindScene, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 AlphaUvRemapNoFilterBackground
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ImageBackgroundVS()));
        SetPixelShader(CompileShader(ps_5_0, AlphaUvRemapNoFilterPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ImageBehindScene, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 DrawLines
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, LinesVS()));
        SetPixelShader(CompileShader(ps_5_0, LinesPS()));
        SetBlendState(LineBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ImageNoDepth, 0);
        SetRasterizerState(LineRaster);
    }
}
