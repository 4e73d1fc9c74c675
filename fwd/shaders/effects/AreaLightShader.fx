// Area lights: quad lights lit with linearly transformed cosines, and their jittered
// shadow samples.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
#include "LTCUtilities.h"

StructuredBuffer<DeferredLight> DeferredLightBuffer;
uint NumDeferredLights : NUMDEFERREDLIGHTS;

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[NUM_DISC_SAMPLES];
};

Texture2D<float4> LTCTransformTable : LTCTRANSFORMTABLE;
Texture2D<float2> LTCMagnitudeTable : LTCMAGNITUDETABLE;

StructuredBuffer<DeferredTileInfo> DeferredTileInfoBuffer : DEFERREDTILEINFOBUFFER;
