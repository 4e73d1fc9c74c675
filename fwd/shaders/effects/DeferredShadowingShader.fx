// Shadow buffers: the shadows of the shadow-mapped lights of a layer evaluated per pixel
// into the packed tile shadow buffer, one byte a light (bits SHADOWINTSHIFT..+7 of an R32
// view of the RGBA8 buffer), with the pixel's distance from the eye for the edge-aware
// blur. One 8 x 8 group per light tile job.
//   PCF          16 taps of the Poisson disc, scaled by the light's shadow softness
//   variance     Chebyshev's bound on both warps of the exponential variance moments
//   sharp        the captured triangles over the pixel's shadow-map texel, hit by the
//                segment from the surface to the light
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[NUM_DISC_SAMPLES];
};

RWTexture2D<uint> RWTileShadowBuffer : RWTILESHADOWBUFFER;
RWTexture2D<float> RWTileShadowDepthBuffer : RWTILESHADOWDEPTHBUFFER;
float ShadowIntScale : SHADOWINTSCALE = 255.0;
uint ShadowIntShift : SHADOWINTSHIFT = 0;
#include "ShadowMapEvaluation.h"

void EvaluateShadowTile(uint3 group, uint2 thread, bool isPoint, uint kind)
{
    LightTileJob job;
    if (!GetLightTileJob(group, job))
        return;
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(job.m_pixelPosition, thread, pixel, pixelIndex))
        return;
    LightingSample s = LoadLightingSample(pixel, 0);
    if (!s.m_lit)
        return;
    DeferredLight light = CurrentDeferredLight;
    float shadow = isPoint ? PointShadow(light, s.m_position, s.m_input.m_normal, kind)
                         : SpotShadow(light, s.m_position, s.m_input.m_normal, kind);
    uint value = min((uint)(saturate(shadow) * ShadowIntScale + 0.5), 255u);
    InterlockedOr(RWTileShadowBuffer[pixel], value << ShadowIntShift);
    RWTileShadowDepthBuffer[pixel] = length(s.m_position - DeferredEyePosition);
}

[numthreads(8, 8, 1)] void SpotPCFCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, false, SHADOW_PCF); }
[numthreads(8, 8, 1)] void SpotVarianceCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, false, SHADOW_VARIANCE); }
[numthreads(8, 8, 1)] void SpotSharpCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, false, SHADOW_SHARP); }
[numthreads(8, 8, 1)] void PointPCFCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, true, SHADOW_PCF); }
[numthreads(8, 8, 1)] void PointVarianceCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, true, SHADOW_VARIANCE); }
[numthreads(8, 8, 1)] void PointSharpCS(uint3 g : SV_GroupID, uint3 t : SV_GroupThreadID) { EvaluateShadowTile(g, t.xy, true, SHADOW_SHARP); }

technique11 EvaluateSpotLightShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotPCFCS())); } }
technique11 EvaluateSpotLightVarianceShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotVarianceCS())); } }
technique11 EvaluateSpotLightRaytracedShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotSharpCS())); } }
technique11 EvaluatePointLightShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, PointPCFCS())); } }
technique11 EvaluatePointLightVarianceShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, PointVarianceCS())); } }
technique11 EvaluatePointLightRaytracedShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, PointSharpCS())); } }
