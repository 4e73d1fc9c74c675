#pragma once
// Sizes of the tile data the deferred renderer builds for a layer, and the layout the
// classification kernel and every later per-tile pass share:
// - the pixel index p is tile-major: (tile y * tilesX + tile x) * 64 + (y % 8) * 8 + x % 8,
//   over P = tilesX * tilesY * 64 pixels;
// - the lighting element of sample s of pixel p is s * P + p; it holds the four channels
//   as 16-bit floats, red and blue in the first word, green and alpha in the second (low
//   half first);
// - composition sorts the listed tiles into three lists whose entries pack tile x in the
//   low and tile y in the high 16 bits.

#include "Core/Math/Half.h"

#include <cstdint>

namespace Orvane::Fwd {

struct TileListLayout {
    uint32_t m_tilesX = 0;
    uint32_t m_tilesY = 0;
    uint32_t m_pixelCount = 0;         // P
    uint32_t m_samples = 1;            // n
    uint32_t m_tileInfoElements = 0;   // tilesX * tilesY records of 56 bytes
    uint32_t m_sampleElements = 0;     // n * P: per-sample counts and lighting
    const char* m_technique = nullptr; // classification technique of the compositing effect
};

// The classification technique for a sample count; layers of UV cameras (world positions
// in the G-buffer) always take the one-sample world-position variant.
const char* GetTileListTechniqueName(uint32_t samples, bool worldPositions);

// The layout of a colour target of width x height with `samples` samples.
TileListLayout ComputeTileListLayout(uint32_t width, uint32_t height, uint32_t samples, bool worldPositions);

// Pixel index and lighting element of the shared layout.
inline uint32_t GetTilePixelIndex(uint32_t x, uint32_t y, uint32_t tilesX)
{
    return ((y >> 3) * tilesX + (x >> 3)) * 64 + (y & 7) * 8 + (x & 7);
}
inline uint32_t GetLightingElement(uint32_t sample, uint32_t pixelIndex, uint32_t pixelCount)
{
    return sample * pixelCount + pixelIndex;
}

// A lighting element of the colour (r, g, b, a).
inline void PackLightingElement(float r, float g, float b, float a, uint32_t element[2])
{
    element[0] = uint32_t(Core::FloatToHalf(r)) | (uint32_t(Core::FloatToHalf(b)) << 16);
    element[1] = uint32_t(Core::FloatToHalf(g)) | (uint32_t(Core::FloatToHalf(a)) << 16);
}

} // namespace Orvane::Fwd
