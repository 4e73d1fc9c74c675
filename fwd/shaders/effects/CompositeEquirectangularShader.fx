// The composite equirectangular node's effect. "CopyTargetToFace" copies an input image
// texel for texel into a cube slice (texels beyond the image read 0). "CubeToPanorama"
// and "CubeToFishEye" draw the node's quad, placed by WORLD directly in normalised screen
// coordinates, sampling the cube in the direction of each pixel of the layout: the
// equirectangular 360 picture, or an equidistant fisheye of FISHEYEANGLE radians. Each
// averages 16 samples around the direction and is tinted by the draw-state colour.
//
// Camera space: +X right, +Y up, +Z forward. The quad's texture coordinate runs from (0, 0)
// at its top-left corner to (1, 1) at the bottom right.
float4x4 World : WORLD;
float4 MaterialColour : MATERIALCOLOUR = float4(1, 1, 1, 1);
int LinearSpaceLighting : LINEARSPACELIGHTING = 0;
int InvertX : INVERTX = 0;
int InvertY : INVERTY = 0;
float FishEyeAngle : FISHEYEANGLE = 3.14159265;
Texture2D<float4> InputTarget : INPUTTARGET;
TextureCube<float4> SourceCubeMap : SOURCECUBEMAP;

SamplerState CompositeLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

// The draw code replaces these with the draw state's.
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

BlendState CompositeNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState CompositeNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState CompositeNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct CompositeVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct CompositeOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

CompositeOut CopyVS(CompositeVertex v)
{
    CompositeOut o;
    o.pos = float4(v.pos.xy, 0.0, 1.0);
    o.uv = v.uv;
    return o;
}

CompositeOut PlaceVS(CompositeVertex v)
{
    CompositeOut o;
    const float4 p = mul(float4(v.pos, 1.0), World);
    o.pos = float4(p.xy, 0.0, 1.0);
    o.uv = float2(InvertX != 0 ? 1.0 - v.uv.x : v.uv.x, InvertY != 0 ? 1.0 - v.uv.y : v.uv.y);
    return o;
}

float4 CopyTargetPS(CompositeOut i) : SV_Target
{
    const int2 q = int2(i.pos.xy);
    uint width;
    uint height;
    InputTarget.GetDimensions(width, height);
    if (q.x >= (int)width || q.y >= (int)height)
        return float4(0.0, 0.0, 0.0, 0.0);
    return InputTarget.Load(int3(q, 0));
}

// The mean of 16 cube samples around d, tinted by the draw-state colour.
float4 Shade(float3 d)
{
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    [unroll] for (int a = 0; a < 4; ++a) {
        [unroll] for (int c = 0; c < 4; ++c) {
            const float3 s = d + (a - 2) * 0.25 * dx + (c - 2) * 0.25 * dy;
            sum += SourceCubeMap.SampleLevel(CompositeLinearClamp, s, 0);
        }
    }
    float4 colour = sum / 16.0 * MaterialColour;
    if (LinearSpaceLighting != 0)
        colour.rgb = pow(max(colour.rgb, 0.0), 2.2);
    return colour;
}

float4 CubeToPanoramaPS(CompositeOut i) : SV_Target
{
    const float2 n = 2.0 * i.uv - 1.0;
    const float l = 3.14159265 * n.x;
    const float p = 1.57079633 * n.y;
    return Shade(float3(-sin(l) * cos(p), sin(p), cos(l) * cos(p)));
}

float4 CubeToFishEyePS(CompositeOut i) : SV_Target
{
    const float2 p = 2.0 * i.uv - 1.0;
    const float r = length(p);
    const float t = r * FishEyeAngle * 0.5;
    const float2 axis = r > 0.0 ? p / r : float2(0.0, 0.0);
    return Shade(float3(sin(t) * axis, cos(t)));
}

technique11 CopyTargetToFace
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CopyVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, CopyTargetPS()));
        SetBlendState(CompositeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CompositeNoDepth, 0);
        SetRasterizerState(CompositeNoCull);
    }
}

#define COMPOSITE_PASS(ps)                                             \
    pass P0                                                            \
    {                                                                  \
        SetVertexShader(CompileShader(vs_5_0, PlaceVS()));             \
        SetGeometryShader(NULL);                                       \
        SetPixelShader(CompileShader(ps_5_0, ps()));                   \
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(CompositeNoDepth, 0);                     \
        SetRasterizerState(CurrentRasterState);                        \
    }

technique11 CubeToPanorama { COMPOSITE_PASS(CubeToPanoramaPS) }
technique11 CubeToFishEye { COMPOSITE_PASS(CubeToFishEyePS) }
