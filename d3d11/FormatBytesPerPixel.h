#pragma once
// Bytes per pixel by DXGI format code, the measure of every memory statistic of the device
// layer: 16 for R32G32B32A32_FLOAT, 8 for R16G16B16A16_FLOAT and R32G32_FLOAT, 2 for
// R16_FLOAT, 1 for R8_UNORM, 0 for UNKNOWN and 4 for every other format.
#include <cstdint>

namespace Orvane::D3D11 {

uint32_t GetFormatBytesPerPixel(uint32_t format);

} // namespace Orvane::D3D11
