#pragma once
// The GPU form of a material's parameters: one element of the material-parameters buffer
// and the standard semantics "CURRENTMATERIALPARAMETERS" and "CURRENTMATERIALPARAMETERS2".
// The record (MaterialProperties) and its flag bits are those the effects share through
// "ShaderSharedStructures.h".

#include "fwd/ShaderSharedStructures.h"

namespace Orvane::Fwd {

struct MaterialParameters;

// Packs the record: the shadow-catcher colour replaces the colour when the shadow catcher
// is on; absorption as saturate(1 - rgb) and alpha; specularity squared; density not below
// 0; transparent diffuse clamped to 0..1; cull modes 1 and 2 exchanged under flip-culling;
// the switches as flags and the three ray-depth limits (at most 15, 31, 31) in the top bits.
void PackMaterialGPUData(MaterialProperties& destination, const MaterialParameters& parameters);

} // namespace Orvane::Fwd
