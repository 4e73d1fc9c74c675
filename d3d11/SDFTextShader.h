#pragma once
// The effect source of the distance-field text, carried inside the program.
#include <cstddef>

namespace Orvane::D3D11 {

extern const char kSDFTextShaderSource[];
extern const size_t kSDFTextShaderSourceSize; // without the terminating zero

} // namespace Orvane::D3D11
