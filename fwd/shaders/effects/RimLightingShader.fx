// Rim lighting of the materials that ask for it (MATERIAL_FLAG_RIMLIGHTING), over the lit
// layer: "AnalyseRimLightingTiles" appends a light tile job for every listed tile with such
// a pixel (none while the layer's specular scale is 0), "GenerateRimLighting" adds
// rim colour x intensity x (1 - N.V)^falloff to their lit samples, the rim colour taken
// times the albedo under MATERIAL_FLAG_RIMLIGHTING_USE_MATERIAL_COLOUR.
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

bool RimMaterialOf(LightingSample s, out MaterialProperties m)
{
    uint count, stride;
    LightingMaterials.GetDimensions(count, stride);
    if (!s.m_lit || s.m_materialIndex >= count) {
        m = LightingMaterials[0];
        return false;
    }
    m = LightingMaterials[s.m_materialIndex];
    return MaterialHasFlag(m, MATERIAL_FLAG_RIMLIGHTING);
}

[numthreads(64, 1, 1)]
void AnalyseRimLightingTilesCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    uint index;
    DeferredTileInfo tile;
    if (LightingSpecularScale <= 0.0 || !GetCullingTile(group, thread, index, tile))
        return;
    uint position = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    uint count, stride;
    LightingMaterials.GetDimensions(count, stride);
    for (uint i = 0; i < TILE_SIZE * TILE_SIZE; ++i) {
        uint2 pixel;
        uint pixelIndex;
        if (!GetTilePixel(position, uint2(i % TILE_SIZE, i / TILE_SIZE), pixel, pixelIndex))
            continue;
        uint samples = GetLitSampleMask(pixelIndex);
        for (uint sample = 0; sample < 16 && samples != 0; ++sample) {
            if ((samples & (1u << sample)) == 0)
                continue;
            samples &= ~(1u << sample);
            MaterialProperties m;
            if (RimMaterialOf(LoadLightingSample(pixel, sample), m)) {
                AppendLightTileJob(index, 1, tile);
                return;
            }
        }
    }
}

[numthreads(8, 8, 1)]
void GenerateRimLightingCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    LightTileJob job;
    if (LightingSpecularScale <= 0.0 || !GetLightTileJob(group, job))
        return;
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(job.m_pixelPosition, thread.xy, pixel, pixelIndex))
        return;
    uint samples = GetLitSampleMask(pixelIndex);
    uint pixelCount = LightingPixelCount();
    for (uint sample = 0; sample < 16 && samples != 0; ++sample) {
        if ((samples & (1u << sample)) == 0)
            continue;
        samples &= ~(1u << sample);
        LightingSample s = LoadLightingSample(pixel, sample);
        MaterialProperties m;
        if (!RimMaterialOf(s, m))
            continue;
        float3 colour = GetMaterialRimColour(m).rgb;
        if (MaterialHasFlag(m, MATERIAL_FLAG_RIMLIGHTING_USE_MATERIAL_COLOUR))
            colour *= s.m_input.m_albedo;
        AddLighting(sample * pixelCount + pixelIndex,
                    DeferredRimLight(colour, m.m_rimLightingIntensity, m.m_rimLightingFalloff, s.m_input.m_normal, s.m_input.m_view));
    }
}

technique11 AnalyseRimLightingTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseRimLightingTilesCS())); } }
technique11 GenerateRimLighting { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateRimLightingCS())); } }
