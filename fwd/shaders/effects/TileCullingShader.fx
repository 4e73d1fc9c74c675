// Tile lists: the depth range and world bounds of each 8 x 8 tile of a layer, and the
// classification of tiles with multi-sampled edges.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

StructuredBuffer<DeferredLight> DeferredLightBuffer;
uint NumDeferredLights : NUMDEFERREDLIGHTS;

StructuredBuffer<DeferredTileInfo> DeferredTileInfoBuffer : DEFERREDTILEINFOBUFFER;
