#pragma once
// The effect source of the textured-quad drawer, carried inside the program.
#include <cstddef>

namespace Orvane::D3D11 {

extern const char kDrawTexturedQuadShaderSource[];
extern const size_t kDrawTexturedQuadShaderSourceSize; // without the terminating zero

} // namespace Orvane::D3D11
