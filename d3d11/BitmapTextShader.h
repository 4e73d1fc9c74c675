#pragma once
// The effect source of the bitmap text, carried inside the program.
#include <cstddef>

namespace Orvane::D3D11 {

extern const char kBitmapTextShaderSource[];
extern const size_t kBitmapTextShaderSourceSize; // without the terminating zero

} // namespace Orvane::D3D11
