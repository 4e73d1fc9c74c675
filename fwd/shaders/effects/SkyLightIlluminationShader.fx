// Sky-light illumination: the sky lights' shadow-map atlas (or a point cache's imperfect
// shadow-map atlas) applied to the tiles of a layer, one 8 x 8 group per listed tile, added
// into the layer's lighting buffer.
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
#include "SkyLightFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

void SkyLightTile(uint3 group, uint2 thread, bool imperfect)
{
    uint tileIndex = FoldedGroupIndex(group, DispatchFoldWidth);
    if (tileIndex >= LightingTileCount())
        return;
    DeferredTileInfo tile = DeferredTileInfoBuffer[tileIndex];
    uint2 pixel;
    uint pixelIndex;
    uint position = (tile.m_tilePixelPosition[0] & 0xFFFFu) | (tile.m_tilePixelPosition[1] << 16);
    if (!GetTilePixel(position, thread, pixel, pixelIndex))
        return;
    uint samples = GetLitSampleMask(pixelIndex);
    uint pixelCount = LightingPixelCount();
    for (uint sample = 0; sample < 16 && samples != 0; ++sample) {
        if ((samples & (1u << sample)) == 0)
            continue;
        samples &= ~(1u << sample);
        LightingSample s = LoadLightingSample(pixel, sample);
        if (!s.m_lit)
            continue;
        AddLighting(sample * pixelCount + pixelIndex,
                    EvaluateSkyShadowMaps(s.m_input, s.m_position, s.m_input.m_normal, 0xFFFFFFFFu, imperfect));
    }
}

[numthreads(8, 8, 1)]
void EvaluateSkyLightCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) { SkyLightTile(group, thread.xy, false); }
[numthreads(8, 8, 1)]
void EvaluateSkyLightPointCacheCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) { SkyLightTile(group, thread.xy, true); }

technique11 EvaluateSkyLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateSkyLightCS())); } }
technique11 EvaluateSkyLightPointCache { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateSkyLightPointCacheCS())); } }
