// Shadow maps of the deferred lights; a scene may put its own "Shadow Shader" in its place.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[NUM_DISC_SAMPLES];
};
