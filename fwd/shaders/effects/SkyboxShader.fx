// The skybox node's effect.
//
// "RenderSkybox" draws the sky: the unit box (-1..1) scaled by SKYBOXSIZE about the node,
// each point showing SKYBOXCUBEMAP in the direction of its box position, times
// SKYBOXBRIGHTNESS; it tests depth without writing it, so the scene stays in front.
// "RenderSkyboxGBuffer" writes the same colour into the deferred G-buffer as an unlit
// surface. The box lies at the far plane, behind everything drawn. The stereo forms read the right eye's cube SKYBOXRIGHTCUBEMAP for views of the
// right half of the output.
//
// The fills draw the box into the faces of the node's cube: "FillSkyboxCubemap" reads an
// environment map (SOURCECUBEMAP); the others read a panoramic image (DUALPARABOLOIDMAP) as
// two paraboloids side by side (front left, back right), a sphere map, or an equirectangular
// image (+Z at the centre, up at the top). The image coordinates pass through
// SKYBOXUVTRANSFORM, then SKYBOXUVSCALE and SKYBOXUVOFFSET, which pick one eye's half of a
// stereo image; each fill is scaled by DUALPARABOLOIDBRIGHTNESS.
//
// "VariableBlurCubemap" draws a full-screen quad into all six faces of a cube at once and
// averages SKYBOXCUBEMAP over a cone whose width grows with BLURAMOUNT; "BlurDualParabaloid"
// blurs the panoramic image by BLURAMOUNT (a fraction of its width).
#include "ShaderSharedStructures.h"

float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;
float2 ViewportSize : VIEWPORTSIZE;

TextureCube SkyboxCubemap : SKYBOXCUBEMAP;
TextureCube SkyboxRightCubemap : SKYBOXRIGHTCUBEMAP;
TextureCube SourceCubemap : SOURCECUBEMAP;
Texture2D DualParaboloidMap : DUALPARABOLOIDMAP;

float SkyboxBrightness : SKYBOXBRIGHTNESS = 1.0;
float SkyboxSize : SKYBOXSIZE = 500.0;
float2 SkyboxUVOffset : SKYBOXUVOFFSET = float2(0, 0);
float2 SkyboxUVScale : SKYBOXUVSCALE = float2(1, 1);
float4x4 SkyboxUVTransform : SKYBOXUVTRANSFORM = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float DualParaboloidBrightness : DUALPARABOLOIDBRIGHTNESS = 1.0;
float BlurAmount : BLURAMOUNT = 0.0;

SamplerState SkyboxSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

SamplerState SkyboxWrapSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Clamp;
};

BlendState SkyboxNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState SkyboxDepthTest
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

DepthStencilState SkyboxNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

RasterizerState SkyboxNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

static const float kPi = 3.14159265;

struct SkyboxVertex
{
    float3 m_position : POSITION;
};

struct SkyboxOut
{
    float4 m_position : SV_Position;
    float3 m_direction : TEXCOORD0;
};

SkyboxOut SkyboxVS(SkyboxVertex v)
{
    SkyboxOut o;
    const float4 world = mul(float4(v.m_position * SkyboxSize, 1.0), World);
    // At the far plane: the sky and the fill stay behind everything drawn.
    o.m_position = mul(world, ViewProjection).xyww;
    o.m_direction = v.m_position;
    return o;
}

float3 SkyColour(float3 direction, bool rightEye)
{
    const float3 d = normalize(direction);
    const float3 colour = rightEye ? SkyboxRightCubemap.SampleLevel(SkyboxSampler, d, 0).rgb
                                   : SkyboxCubemap.SampleLevel(SkyboxSampler, d, 0).rgb;
    return colour * SkyboxBrightness;
}

// The right half of the output shows the right eye.
bool IsRightEye(float4 position)
{
    return position.x >= ViewportSize.x * 0.5;
}

float4 SkyboxPS(SkyboxOut i) : SV_Target
{
    return float4(SkyColour(i.m_direction, false), 1.0);
}

float4 StereoSkyboxPS(SkyboxOut i) : SV_Target
{
    return float4(SkyColour(i.m_direction, IsRightEye(i.m_position)), 1.0);
}

GBufferOutput SkyGBuffer(float3 colour, float3 direction)
{
    GBufferOutput o;
    o.m_colour = EncodeGBufferColour(colour, 1.0);
    o.m_normal = EncodeGBufferNormal(-normalize(direction), 0);
    o.m_specular = EncodeGBufferSpecular(0.0, 1.0, 0.0, false);
    o.m_bakedLight = EncodeGBufferBakedLight(float3(0, 0, 0));
    o.m_faceNormal = EncodeGBufferFaceNormal(-normalize(direction));
    o.m_motion = EncodeGBufferMotion(float2(0, 0));
    return o;
}

GBufferOutput SkyboxGBufferPS(SkyboxOut i)
{
    return SkyGBuffer(SkyColour(i.m_direction, false), i.m_direction);
}

GBufferOutput StereoSkyboxGBufferPS(SkyboxOut i)
{
    return SkyGBuffer(SkyColour(i.m_direction, IsRightEye(i.m_position)), i.m_direction);
}

// ---- fills of the cube faces ------------------------------------------------------------------

float2 ToSourceUV(float2 uv)
{
    const float2 transformed = mul(float4(uv, 0.0, 1.0), SkyboxUVTransform).xy;
    return transformed * SkyboxUVScale + SkyboxUVOffset;
}

float4 FillCubemapPS(SkyboxOut i) : SV_Target
{
    const float3 d = normalize(i.m_direction);
    return float4(SourceCubemap.SampleLevel(SkyboxSampler, d, 0).rgb * DualParaboloidBrightness, 1.0);
}

float4 FillDualParaboloidPS(SkyboxOut i) : SV_Target
{
    const float3 d = normalize(i.m_direction);
    // Front hemisphere (+Z) in the left half, back hemisphere in the right half.
    const bool front = d.z >= 0.0;
    const float2 p = front ? float2(d.x, d.y) / (1.0 + d.z) : float2(-d.x, d.y) / (1.0 - d.z);
    float2 uv = p * float2(0.5, -0.5) + 0.5;
    uv.x = uv.x * 0.5 + (front ? 0.0 : 0.5);
    const float3 colour = DualParaboloidMap.SampleLevel(SkyboxSampler, ToSourceUV(uv), 0).rgb;
    return float4(colour * DualParaboloidBrightness, 1.0);
}

float4 FillSphericalPS(SkyboxOut i) : SV_Target
{
    const float3 d = normalize(i.m_direction);
    const float m = 2.0 * sqrt(d.x * d.x + d.y * d.y + (d.z + 1.0) * (d.z + 1.0));
    const float2 uv = float2(d.x, -d.y) / max(m, 1e-5) + 0.5;
    const float3 colour = DualParaboloidMap.SampleLevel(SkyboxSampler, ToSourceUV(uv), 0).rgb;
    return float4(colour * DualParaboloidBrightness, 1.0);
}

float4 FillEquirectangularPS(SkyboxOut i) : SV_Target
{
    const float3 d = normalize(i.m_direction);
    const float2 uv = float2(atan2(d.x, d.z) / (2.0 * kPi) + 0.5, acos(clamp(d.y, -1.0, 1.0)) / kPi);
    const float3 colour = DualParaboloidMap.SampleLevel(SkyboxWrapSampler, ToSourceUV(uv), 0).rgb;
    return float4(colour * DualParaboloidBrightness, 1.0);
}

// ---- blurs ----------------------------------------------------------------------------------

struct QuadVertex
{
    float3 m_position : POSITION;
    float2 m_uv : TEXCOORD0;
};

struct QuadOut
{
    float4 m_position : SV_Position;
    float2 m_ndc : TEXCOORD0;
};

struct FaceOut
{
    float4 m_position : SV_Position;
    float2 m_ndc : TEXCOORD0;
    uint m_face : SV_RenderTargetArrayIndex;
};

QuadOut QuadVS(QuadVertex v)
{
    QuadOut o;
    o.m_position = float4(v.m_position.xy, 0.5, 1.0);
    o.m_ndc = v.m_position.xy;
    return o;
}

[maxvertexcount(18)]
void SixFacesGS(triangle QuadOut input[3], inout TriangleStream<FaceOut> stream)
{
    for (uint face = 0; face < 6; ++face) {
        for (int i = 0; i < 3; ++i) {
            FaceOut o;
            o.m_position = input[i].m_position;
            o.m_ndc = input[i].m_ndc;
            o.m_face = face;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}

// The view axes of the cube faces (+X, -X, +Y, -Y, +Z, -Z): right, up, forward.
float3 FaceDirection(uint face, float2 ndc)
{
    float3 right = float3(1, 0, 0);
    float3 up = float3(0, 1, 0);
    float3 forward = float3(0, 0, 1);
    if (face == 0) { right = float3(0, 0, -1); forward = float3(1, 0, 0); }
    else if (face == 1) { right = float3(0, 0, 1); forward = float3(-1, 0, 0); }
    else if (face == 2) { up = float3(0, 0, -1); forward = float3(0, 1, 0); }
    else if (face == 3) { up = float3(0, 0, 1); forward = float3(0, -1, 0); }
    else if (face == 5) { right = float3(-1, 0, 0); forward = float3(0, 0, -1); }
    return normalize(ndc.x * right + ndc.y * up + forward);
}

float4 VariableBlurCubemapPS(FaceOut i) : SV_Target
{
    const float3 d = FaceDirection(i.m_face, i.m_ndc);
    const float3 helper = abs(d.y) < 0.99 ? float3(0, 1, 0) : float3(1, 0, 0);
    const float3 t = normalize(cross(helper, d));
    const float3 b = cross(d, t);
    const float spread = BlurAmount;
    float3 sum = float3(0, 0, 0);
    float weight = 0.0;
    for (int y = -3; y <= 3; ++y) {
        for (int x = -3; x <= 3; ++x) {
            const float2 o = float2(x, y) / 3.0;
            const float w = exp(-2.0 * dot(o, o));
            const float3 s = normalize(d + (o.x * t + o.y * b) * spread);
            sum += SkyboxCubemap.SampleLevel(SkyboxSampler, s, 0).rgb * w;
            weight += w;
        }
    }
    return float4(sum / weight, 1.0);
}

float4 BlurDualParaboloidPS(QuadOut i) : SV_Target
{
    const float2 uv = i.m_ndc * float2(0.5, -0.5) + 0.5;
    float3 sum = float3(0, 0, 0);
    float weight = 0.0;
    for (int y = -3; y <= 3; ++y) {
        for (int x = -3; x <= 3; ++x) {
            const float2 o = float2(x, y) / 3.0;
            const float w = exp(-2.0 * dot(o, o));
            sum += DualParaboloidMap.SampleLevel(SkyboxSampler, uv + o * BlurAmount, 0).rgb * w;
            weight += w;
        }
    }
    return float4(sum / weight, 1.0);
}

// ---- techniques ---------------------------------------------------------------------------

#define SKYBOX_PASS(VS, PS, DEPTH) \
    pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetGeometryShader(NULL); \
              SetPixelShader(CompileShader(ps_5_0, PS())); SetBlendState(SkyboxNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
              SetDepthStencilState(DEPTH, 0); SetRasterizerState(SkyboxNoCull); }

technique11 RenderSkybox { SKYBOX_PASS(SkyboxVS, SkyboxPS, SkyboxDepthTest) }
technique11 RenderStereoSkybox { SKYBOX_PASS(SkyboxVS, StereoSkyboxPS, SkyboxDepthTest) }
technique11 RenderSkyboxGBuffer { SKYBOX_PASS(SkyboxVS, SkyboxGBufferPS, SkyboxDepthTest) }
technique11 RenderStereoSkyboxGBuffer { SKYBOX_PASS(SkyboxVS, StereoSkyboxGBufferPS, SkyboxDepthTest) }
technique11 FillSkyboxCubemap { SKYBOX_PASS(SkyboxVS, FillCubemapPS, SkyboxDepthTest) }
technique11 FillSkyboxDualParabaloid { SKYBOX_PASS(SkyboxVS, FillDualParaboloidPS, SkyboxDepthTest) }
technique11 FillSkyboxSpherical { SKYBOX_PASS(SkyboxVS, FillSphericalPS, SkyboxDepthTest) }
technique11 FillSkyboxEquirectangular { SKYBOX_PASS(SkyboxVS, FillEquirectangularPS, SkyboxDepthTest) }
technique11 BlurDualParabaloid { SKYBOX_PASS(QuadVS, BlurDualParaboloidPS, SkyboxNoDepth) }

technique11 VariableBlurCubemap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetGeometryShader(CompileShader(gs_5_0, SixFacesGS()));
        SetPixelShader(CompileShader(ps_5_0, VariableBlurCubemapPS()));
        SetBlendState(SkyboxNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(SkyboxNoDepth, 0);
        SetRasterizerState(SkyboxNoCull);
    }
}
