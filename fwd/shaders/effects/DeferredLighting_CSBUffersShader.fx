// The compute buffers of the lighting path: ray-hit lighting of traced rays with the
// deferred and directional lights; a scene may put its own "Shader" in its place.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

StructuredBuffer<DeferredLight> DeferredLightBuffer;
uint NumDeferredLights : NUMDEFERREDLIGHTS;

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

cbuffer DirectionalLightBuffer
{
    DirectionalLightBufferStruct DirectionalLights;
};

StructuredBuffer<DeferredTileInfo> DeferredTileInfoBuffer : DEFERREDTILEINFOBUFFER;
