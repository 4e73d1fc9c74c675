// The fisheye camera's resolve effect. The layer's targets hold the six cube faces in a
// grid four faces wide; "CopyTargetToFace" and "CopyDepthTargetToFace" copy one face texel
// for texel (sample 0 of a multisampled source) into a slice of a cube array, and
// "CubeToFishEye" maps the cube into an equidistant fisheye picture of FISHEYEANGLE radians
// (the full angle), averaging four samples around each pixel's direction and writing the
// nearest of their depths.
//
// Camera space: +X right, +Y up, +Z forward. The full-screen triangle gives u from 0 at the
// left edge to 1 at the right, v from 0 at the bottom to 1 at the top.
Texture2D<float4> InputTarget : INPUTTARGET;
Texture2DMS<float4> InputTargetMS : INPUTTARGETMS;
uint InputTargetSamples : INPUTTARGETSAMPLES = 1;
Texture2D<float> InputDepthTarget : INPUTDEPTHTARGET;
Texture2DMS<float> InputDepthTargetMS : INPUTDEPTHTARGETMS;
uint InputDepthTargetSamples : INPUTDEPTHTARGETSAMPLES = 1;
int FaceOffsetX : FACEOFFSETX = 0;
int FaceOffsetY : FACEOFFSETY = 0;
int InvertX : INVERTX = 0;
int InvertY : INVERTY = 0;
float FishEyeAngle : FISHEYEANGLE = 3.14159265;
TextureCube<float4> SourceCubeMap : SOURCECUBEMAP;
TextureCube<float> SourceDepthCubeMap : SOURCEDEPTHCUBEMAP;

SamplerState FishEyeLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

SamplerState FishEyePointClamp
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

BlendState FishEyeNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState FishEyeNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

DepthStencilState FishEyeWriteDepth
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = ALWAYS;
    StencilEnable = FALSE;
};

RasterizerState FishEyeNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

struct FishEyeVertex
{
    float3 pos : POSITION;
};

struct FishEyeOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

struct FishEyeResult
{
    float4 colour : SV_Target0;
    float depth : SV_Depth;
};

FishEyeOut FishEyeVS(FishEyeVertex v)
{
    FishEyeOut o;
    o.pos = float4(v.pos.xy, 0.0, 1.0);
    o.uv = v.pos.xy * 0.5 + 0.5;
    return o;
}

int2 FacePixel(float4 pos)
{
    return int2(pos.xy) + int2(FaceOffsetX, FaceOffsetY);
}

float4 CopyTargetPS(FishEyeOut i) : SV_Target
{
    const int2 q = FacePixel(i.pos);
    if (InputTargetSamples > 1)
        return InputTargetMS.Load(q, 0);
    return InputTarget.Load(int3(q, 0));
}

float4 CopyDepthTargetPS(FishEyeOut i) : SV_Target
{
    const int2 q = FacePixel(i.pos);
    float d;
    if (InputDepthTargetSamples > 1)
        d = InputDepthTargetMS.Load(q, 0);
    else
        d = InputDepthTarget.Load(int3(q, 0));
    return float4(d, d, d, d);
}

FishEyeResult CubeToFishEyePS(FishEyeOut i)
{
    float2 uv = i.uv;
    if (InvertX != 0)
        uv.x = 1.0 - uv.x;
    if (InvertY != 0)
        uv.y = 1.0 - uv.y;
    const float2 p = 2.0 * uv - 1.0;
    const float r = length(p);
    const float t = r * FishEyeAngle * 0.5;
    const float2 axis = r > 0.0 ? p / r : float2(0.0, 0.0);
    const float3 d = float3(sin(t) * axis, cos(t));
    const float3 dx = ddx_coarse(d);
    const float3 dy = ddy_coarse(d);
    float4 colour = float4(0.0, 0.0, 0.0, 0.0);
    float depth = 1.0;
    [unroll] for (int a = 0; a < 2; ++a) {
        [unroll] for (int c = 0; c < 2; ++c) {
            const float3 s = d + (a - 1) * 0.5 * dx + (c - 1) * 0.5 * dy;
            colour += SourceCubeMap.SampleLevel(FishEyeLinearClamp, s, 0);
            depth = min(depth, SourceDepthCubeMap.SampleLevel(FishEyePointClamp, s, 0));
        }
    }
    FishEyeResult o;
    o.colour = colour * 0.25;
    o.depth = depth;
    return o;
}

#define FISHEYE_PASS(ps, depthState)                                  \
    pass P0                                                           \
    {                                                                 \
        SetVertexShader(CompileShader(vs_5_0, FishEyeVS()));          \
        SetGeometryShader(NULL);                                      \
        SetPixelShader(CompileShader(ps_5_0, ps()));                  \
        SetBlendState(FishEyeNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(depthState, 0);                          \
        SetRasterizerState(FishEyeNoCull);                            \
    }

technique11 CopyTargetToFace { FISHEYE_PASS(CopyTargetPS, FishEyeNoDepth) }
technique11 CopyDepthTargetToFace { FISHEYE_PASS(CopyDepthTargetPS, FishEyeNoDepth) }
technique11 CubeToFishEye { FISHEYE_PASS(CubeToFishEyePS, FishEyeWriteDepth) }
