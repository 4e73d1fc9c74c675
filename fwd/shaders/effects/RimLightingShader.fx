// Rim lighting of the materials that ask for it, over the lit layer.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
