// Shadow rays of the ray-traced lights: one ray per pixel sample towards each light of a
// batch, for the scene's ray tracer.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

DeferredLight DeferredLightBatch[DEFERRED_LIGHT_BATCH_SIZE] : DEFERREDLIGHTBATCH;
uint NumLightsInBatch : NUMLIGHTSINBATCH;

StructuredBuffer<DeferredTileInfo> DeferredTileInfoBuffer : DEFERREDTILEINFOBUFFER;
