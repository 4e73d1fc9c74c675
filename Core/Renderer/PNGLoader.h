#pragma once
// Decoding of PNG files (and any other image stb_image reads) from a stream, straight
// into a caller's buffer at its row pitch, or into pixels the loader keeps.

#include "Core/Renderer/ImagePixels.h"

#include <cstdint>

namespace Orvane::Core {

class Stream;

class PNGLoader {
public:
    PNGLoader() = default;
    ~PNGLoader() = default;
    PNGLoader(const PNGLoader&) = delete;
    PNGLoader& operator=(const PNGLoader&) = delete;

    // Decodes the stream's image. Channels: 1 and 2 stay, 3 and 4 arrive as 4 (opaque
    // alpha added); 16-bit samples stay 16-bit. With a destination the rows are written
    // at the pitch: 8-bit RGBA becomes BGRA while the swap flag is on; when a non-zero
    // expected width or height differs from the image's, `height` rows of zeros are
    // written instead and the result is still true. Without a destination the loader
    // keeps the decoded pixels. The image's own size is stored either way.
    bool Load(Stream& stream, void* destination, uint32_t pitch, uint32_t width, uint32_t height);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    uint32_t GetChannels() const { return m_channels; }
    // Decoded pixels, rows top-down and tightly packed; null after a load into a destination.
    const uint8_t* GetPixels() const { return m_pixels.get(); }
    uint8_t* GetPixels() { return m_pixels.get(); }

    bool m_swapRedBlue = true;

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bitsPerPixel = 0;
    uint32_t m_channels = 0;
    DecodedPixels m_pixels;
};

} // namespace Orvane::Core
