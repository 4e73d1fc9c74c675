#pragma once
// The effect source of the immediate draw context, carried inside the program.
#include <cstddef>

namespace Orvane::D3D11 {

extern const char kDrawContextShaderSource[];
extern const size_t kDrawContextShaderSourceSize; // without the terminating zero

} // namespace Orvane::D3D11
