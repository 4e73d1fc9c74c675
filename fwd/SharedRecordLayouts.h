#pragma once
// The check that an effect's view of the shared GPU records matches the program's: every
// buffer or variable through which the renderer hands over a record of
// fwd/ShaderSharedStructures.h must have the mirror's element stride or size, otherwise the
// program and the effect would read each other's data at the wrong offsets.
#include <cstdint>
#include <string>

namespace Orvane::Fx {
struct EffectReflection;
}

namespace Orvane::Fwd {

// True when every record-carrying variable that the effect declares has the mirror's stride
// or size; variables it lacks are not checked. On a mismatch `problem` names the first one.
bool CheckSharedRecordLayouts(const Fx::EffectReflection& reflection, std::string& problem);

} // namespace Orvane::Fwd
