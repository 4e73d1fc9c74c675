#include "d3d11/FormatBytesPerPixel.h"

namespace Orvane::D3D11 {

uint32_t GetFormatBytesPerPixel(uint32_t format)
{
    switch (format) {
    case 0:
        return 0;
    case 2: // R32G32B32A32_FLOAT
        return 16;
    case 10: // R16G16B16A16_FLOAT
    case 16: // R32G32_FLOAT
        return 8;
    case 54: // R16_FLOAT
        return 2;
    case 61: // R8_UNORM
        return 1;
    default:
        return 4;
    }
}

} // namespace Orvane::D3D11
