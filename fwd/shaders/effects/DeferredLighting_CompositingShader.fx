// Composition: the lit layers, their baked light and their transparency written into the
// layers' composition targets and into the output.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
