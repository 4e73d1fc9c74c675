#pragma once
// Helpers shared by the files of the run-time effect.
#include "platform/fx/EffectReflection.h"

#include <vector>

namespace Orvane::Fx::Detail {

const Annotation* AnnotationAt(const std::vector<Annotation>& annotations, uint32_t index);
const Annotation* AnnotationNamed(const std::vector<Annotation>& annotations, const char* name);

} // namespace Orvane::Fx::Detail
