// Shadow buffers: the shadows of the shadow-mapped lights of a layer, one light or a batch
// of four at a time, packed into the tile shadow buffer.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

DeferredLight DeferredLightBatch[DEFERRED_LIGHT_BATCH_SIZE] : DEFERREDLIGHTBATCH;
uint NumLightsInBatch : NUMLIGHTSINBATCH;

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[NUM_DISC_SAMPLES];
};

StructuredBuffer<DeferredTileInfo> DeferredTileInfoBuffer : DEFERREDTILEINFOBUFFER;
