// The sky light node's effect.
//
// "RenderSkybox" draws the sky dome: the unit box (-1..1) scaled by SKYBOXSIZE about the
// node, each point showing CUBEENVMAP in the direction of its box position, times
// SKYBOXBRIGHTNESS. The box lies at the far plane and tests depth without writing it, so
// the scene stays in front. "RenderSkyboxGBuffer" writes the same colour into the deferred
// G-buffer as an unlit surface.
#include "ShaderSharedStructures.h"

float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;

TextureCube CubeEnvMap : CUBEENVMAP;

float SkyboxBrightness : SKYBOXBRIGHTNESS = 1.0;
float SkyboxSize : SKYBOXSIZE = 1000.0;

SamplerState SkySampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
    AddressW = Clamp;
};

BlendState SkyNoBlend
{
    BlendEnable[0] = FALSE;
};

DepthStencilState SkyDepthTest
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS_EQUAL;
};

RasterizerState SkyNoCull
{
    CullMode = NONE;
    FillMode = SOLID;
};

// ---- sky dome -------------------------------------------------------------------------------

struct DomeVertex
{
    float3 m_position : POSITION;
};

struct DomeOut
{
    float4 m_position : SV_Position;
    float3 m_direction : TEXCOORD0;
};

DomeOut DomeVS(DomeVertex v)
{
    DomeOut o;
    const float4 world = mul(float4(v.m_position * SkyboxSize, 1.0), World);
    o.m_position = mul(world, ViewProjection).xyww;
    o.m_direction = v.m_position;
    return o;
}

float3 DomeColour(float3 direction)
{
    return CubeEnvMap.SampleLevel(SkySampler, normalize(direction), 0).rgb * SkyboxBrightness;
}

float4 DomePS(DomeOut i) : SV_Target
{
    return float4(DomeColour(i.m_direction), 1.0);
}

GBufferOutput DomeGBufferPS(DomeOut i)
{
    const float3 d = normalize(i.m_direction);
    GBufferOutput o;
    o.m_colour = EncodeGBufferColour(DomeColour(d), 1.0);
    o.m_normal = EncodeGBufferNormal(-d, 0);
    o.m_specular = EncodeGBufferSpecular(0.0, 1.0, 0.0, false);
    o.m_bakedLight = EncodeGBufferBakedLight(float3(0, 0, 0));
    o.m_faceNormal = EncodeGBufferFaceNormal(-d);
    o.m_motion = EncodeGBufferMotion(float2(0, 0));
    return o;
}

// ---- techniques ---------------------------------------------------------------------------

#define SKY_PASS(VS, PS, DEPTH) \
    pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetGeometryShader(NULL); \
              SetPixelShader(CompileShader(ps_5_0, PS())); SetBlendState(SkyNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
              SetDepthStencilState(DEPTH, 0); SetRasterizerState(SkyNoCull); }

technique11 RenderSkybox { SKY_PASS(DomeVS, DomePS, SkyDepthTest) }
technique11 RenderSkyboxGBuffer { SKY_PASS(DomeVS, DomeGBufferPS, SkyDepthTest) }
