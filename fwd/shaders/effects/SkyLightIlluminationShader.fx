// Sky-light illumination: the sky lights' shadow maps and ambient occlusion applied to a
// layer.
// Its techniques arrive with the stages that run them.
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;
