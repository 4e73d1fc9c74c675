// The sky light node's effect.
//
// "RenderSkybox" draws the sky dome: the unit box (-1..1) scaled by SKYBOXSIZE about the
// node, each point showing CUBEENVMAP in the direction of its box position, times
// SKYBOXBRIGHTNESS. The box lies at the far plane and tests depth without writing it, so
// the scene stays in front. "RenderSkyboxGBuffer" writes the same colour into the deferred
// G-buffer as an unlit surface.
//
// The sampling techniques follow SkyLightSampling.h: "CalculateCDFLevel0" writes the
// weights of the environment's texels into the top mip of the CDF cube (all six slices at
// once through a geometry stage), "MipmapCubemap" sums four texels of the mip above
// (CDFSOURCEMIP) into one of the next, "EvaluateCDFTotal" adds the six top texels into
// RWCDFTOTALBUFFER, and "GenerateSamplePoints" draws one direction per sample with its
// colour, weighted so that the lighting's 4 / n x sum of colour x N.L is an estimate of the
// irradiance (a uniform sky of colour c gives every sample the colour c).
//
// "ClearShadowDepth" resets one tile of the rasterised shadow-map atlas to the far depth:
// drawn over the full-screen triangle with the tile as viewport, it writes depth 1 always.
#include "ShaderSharedStructures.h"
#include "SkyLightSampling.h"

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

// ---- CDF and samples ------------------------------------------------------------------------

uint CubemapSize : CUBEMAPSIZE = 16;
uint Omnidirectional : OMNIDIRECTIONAL = 0;
uint NumShadowMaps : NUMSHADOWMAPS = 0;
uint NumCubeEnvMapCDFLevels : NUMCUBEENVMAPCDFLEVELS = 0;
TextureCube EnvmapCubemap : ENVMAPCUBEMAP;
Texture2DArray<float2> CDFSourceMip : CDFSOURCEMIP;
Texture2DArray<float2> CubeEnvMapCDF : CUBEENVMAPCDF;
StructuredBuffer<float> CDFTotalBuffer : CDFTOTALBUFFER;
RWStructuredBuffer<float> RWCDFTotalBuffer : RWCDFTOTALBUFFER;
RWStructuredBuffer<float4> RWSamplePositionBuffer : RWSAMPLEPOSITIONBUFFER;
RWStructuredBuffer<float4> RWSampleColourBuffer : RWSAMPLECOLOURBUFFER;

DepthStencilState SkyNoDepth
{
    DepthEnable = FALSE;
    DepthWriteMask = ZERO;
};

struct CDFVertex
{
    float4 m_position : SV_Position;
};

struct CDFFaceVertex
{
    float4 m_position : SV_Position;
    nointerpolation uint m_face : TEXCOORD0;
    uint m_slice : SV_RenderTargetArrayIndex;
};

CDFVertex FullScreenVS(uint id : SV_VertexID)
{
    CDFVertex o;
    o.m_position = float4(id == 2 ? 3.0 : -1.0, id == 1 ? 3.0 : -1.0, 0.0, 1.0);
    return o;
}

[maxvertexcount(18)]
void AllFacesGS(triangle CDFVertex input[3], inout TriangleStream<CDFFaceVertex> stream)
{
    for (uint face = 0; face < 6; ++face) {
        for (int i = 0; i < 3; ++i) {
            CDFFaceVertex o;
            o.m_position = input[i].m_position;
            o.m_face = face;
            o.m_slice = face;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}

float2 CDFLevel0PS(CDFFaceVertex i) : SV_Target
{
    const uint2 texel = uint2(i.m_position.xy);
    const float2 uv = (float2(texel) + 0.5) / float(CubemapSize);
    const float3 d = SkyCubeFaceDirection(i.m_face, uv);
    const float3 colour = EnvmapCubemap.SampleLevel(SkySampler, d, 0).rgb;
    return float2(SkyTexelWeight(colour, d, SkyTexelSolidAngle(texel.x, texel.y, CubemapSize), Omnidirectional), 0.0);
}

float2 MipmapCubemapPS(CDFFaceVertex i) : SV_Target
{
    const int2 p = int2(i.m_position.xy) * 2;
    const int f = int(i.m_face);
    const float sum = CDFSourceMip.Load(int4(p.x, p.y, f, 0)).x + CDFSourceMip.Load(int4(p.x + 1, p.y, f, 0)).x +
                      CDFSourceMip.Load(int4(p.x, p.y + 1, f, 0)).x + CDFSourceMip.Load(int4(p.x + 1, p.y + 1, f, 0)).x;
    return float2(sum, 0.0);
}

float CDFAt(uint mip, uint face, uint x, uint y)
{
    const uint edge = max(CubemapSize >> mip, 1u);
    if (x >= edge || y >= edge)
        return 0.0;
    return CubeEnvMapCDF.Load(int4(int(x), int(y), int(face), int(mip))).x;
}

[numthreads(1, 1, 1)]
void EvaluateCDFTotalCS()
{
    const uint top = max(NumCubeEnvMapCDFLevels, 1u) - 1u;
    float total = 0.0;
    for (uint f = 0; f < 6; ++f)
        total += CDFAt(top, f, 0, 0);
    RWCDFTotalBuffer[0] = total;
}

[numthreads(64, 1, 1)]
void GenerateSamplePointsCS(uint3 id : SV_DispatchThreadID)
{
    const uint index = id.x;
    if (index >= NumShadowMaps || NumCubeEnvMapCDFLevels == 0)
        return;
    const uint top = NumCubeEnvMapCDFLevels - 1u;
    float faces[6];
    for (uint f = 0; f < 6; ++f)
        faces[f] = CDFAt(top, f, 0, 0);
    const uint face = SkyPickWeighted(faces, 6, SkySampleRandom(index, 0));
    uint x = 0;
    uint y = 0;
    for (uint m = top; m-- > 0;) {
        float w[6] = {CDFAt(m, face, 2 * x, 2 * y), CDFAt(m, face, 2 * x + 1, 2 * y), CDFAt(m, face, 2 * x, 2 * y + 1),
                      CDFAt(m, face, 2 * x + 1, 2 * y + 1), 0.0, 0.0};
        const uint child = SkyPickWeighted(w, 4, SkySampleRandom(index, 1 + m));
        x = 2 * x + (child & 1u);
        y = 2 * y + (child >> 1);
    }
    const float edge = float(max(CubemapSize, 1u));
    const float2 uv = (float2(x, y) + float2(SkySampleRandom(index, 40), SkySampleRandom(index, 41))) / edge;
    const float3 d = SkyCubeFaceDirection(face, uv);
    const float3 colour = CubeEnvMap.SampleLevel(SkySampler, d, 0).rgb;
    // p(d) = weight / (total x solid angle) with weight = (luminance + floor) x solid angle.
    const float total = CDFTotalBuffer[0];
    const float luminance = max(SkyLuminance(colour), 0.0) + 1e-6;
    RWSamplePositionBuffer[index] = float4(d, 1.0);
    RWSampleColourBuffer[index] = float4(colour * total / (4.0 * kSkyPi * luminance), 1.0);
}

#define CDF_PASS(PS) \
    pass P0 { SetVertexShader(CompileShader(vs_5_0, FullScreenVS())); \
              SetGeometryShader(CompileShader(gs_5_0, AllFacesGS())); SetPixelShader(CompileShader(ps_5_0, PS())); \
              SetBlendState(SkyNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(SkyNoDepth, 0); \
              SetRasterizerState(SkyNoCull); }

technique11 CalculateCDFLevel0 { CDF_PASS(CDFLevel0PS) }
technique11 MipmapCubemap { CDF_PASS(MipmapCubemapPS) }
technique11 EvaluateCDFTotal { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateCDFTotalCS())); } }
technique11 GenerateSamplePoints { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateSamplePointsCS())); } }

// ---- rasterised shadow maps ------------------------------------------------------------------

DepthStencilState SkyWriteDepthAlways
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = ALWAYS;
};

float4 ClearShadowDepthVS(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 2 ? 3.0 : -1.0, id == 1 ? 3.0 : -1.0, 1.0, 1.0);
}

float ClearShadowDepthPS(float4 position : SV_Position) : SV_Depth
{
    return 1.0;
}

technique11 ClearShadowDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ClearShadowDepthVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ClearShadowDepthPS()));
        SetBlendState(SkyNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(SkyWriteDepthAlways, 0);
        SetRasterizerState(SkyNoCull);
    }
}

// ---- techniques ---------------------------------------------------------------------------

#define SKY_PASS(VS, PS, DEPTH) \
    pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetGeometryShader(NULL); \
              SetPixelShader(CompileShader(ps_5_0, PS())); SetBlendState(SkyNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
              SetDepthStencilState(DEPTH, 0); SetRasterizerState(SkyNoCull); }

technique11 RenderSkybox { SKY_PASS(DomeVS, DomePS, SkyDepthTest) }
technique11 RenderSkyboxGBuffer { SKY_PASS(DomeVS, DomeGBufferPS, SkyDepthTest) }
#include "SkyLightImperfect.h"
