// The deferred lighting pass: lights each tile of a layer with the batches of deferred lights,
// the unshadowed directional lights and the area lights.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
#include "LTCUtilities.h"

StructuredBuffer<DeferredLight> DeferredLightBuffer;
uint NumDeferredLights : NUMDEFERREDLIGHTS;

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

DeferredLight DeferredLightBatch[DEFERRED_LIGHT_BATCH_SIZE] : DEFERREDLIGHTBATCH;
uint NumLightsInBatch : NUMLIGHTSINBATCH;

cbuffer DirectionalLightBuffer
{
    DirectionalLightBufferStruct DirectionalLights;
};

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[NUM_DISC_SAMPLES];
};

Texture2D<float4> LTCTransformTable : LTCTRANSFORMTABLE;
Texture2D<float2> LTCMagnitudeTable : LTCMAGNITUDETABLE;

StructuredBuffer<DeferredTileInfo> DeferredTileInfoBuffer : DEFERREDTILEINFOBUFFER;
