// The lighting denoiser's passes. Until the ray tracer's filter arrives the results of one
// kind are added to the layer's lighting buffer as they are: diffuse results carry the
// light before the surface's diffuse colour, which is applied here; glossy results carry
// the reflected light itself.
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

StructuredBuffer<uint2> RayResultLighting : RAYRESULTLIGHTINGBUFFER;
uint AOVOffset : AOVOFFSET = 0;
uint ApplyDiffuseColour : APPLYDIFFUSECOLOUR = 0;
uint GroupsX : GROUPSX = 1;

[numthreads(64, 1, 1)]
void AccumulateRayResultsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint i = (group.y * GroupsX + group.x) * 64 + thread;
    uint elements, results, stride;
    RWLightingBuffer.GetDimensions(elements, stride);
    RayResultLighting.GetDimensions(results, stride);
    if (i >= elements || AOVOffset + i >= results)
        return;
    float4 r = UnpackLightingElement(RayResultLighting[AOVOffset + i]);
    if (all(r.rgb == 0.0))
        return;
    if (ApplyDiffuseColour != 0) {
        uint pixelCount = max(LightingPixelCount(), 1u);
        uint pixelIndex = i % pixelCount;
        uint tile = pixelIndex / (TILE_SIZE * TILE_SIZE);
        uint within = pixelIndex % (TILE_SIZE * TILE_SIZE);
        uint2 pixel = uint2((tile % max(LightingNumTilesX, 1u)) * TILE_SIZE + within % TILE_SIZE,
                            (tile / max(LightingNumTilesX, 1u)) * TILE_SIZE + within / TILE_SIZE);
        float2 size = LightingGBufferSize();
        if (pixel.x >= (uint)size.x || pixel.y >= (uint)size.y)
            return;
        LightingSample s = LoadLightingSample(pixel, min(i / pixelCount, max(LightingNumSamples, 1u) - 1u));
        if (!s.m_lit)
            return;
        r.rgb *= s.m_input.m_albedo * (1.0 - s.m_input.m_metallicness);
    }
    AddLighting(i, r.rgb);
}

technique11 AccumulateRayResults { pass P0 { SetComputeShader(CompileShader(cs_5_0, AccumulateRayResultsCS())); } }
