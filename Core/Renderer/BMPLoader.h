#pragma once
// Our own reader and writer of uncompressed Windows bitmaps (54-byte header).
// Reading gives top-down RGBA, 8 bits per sample; writing stores 24-bit bottom-up rows.

#include <cstdint>
#include <vector>

namespace Orvane::Core {

class Stream;

// Padding bytes after a 24-bit row of `width` pixels.
uint32_t BMPRowPadding(uint32_t width);

class BMPLoader {
public:
    // Reads an 8-bit (palette), 24-bit or 32-bit bitmap. A missing signature logs the
    // warning "Invalid BMP header"; other depths, sizes the stream cannot hold and
    // palettes of more than 256 colours are refused (false, the loader unchanged).
    bool Load(Stream& stream);

    // Writes RGBA pixels (top row first) as a 24-bit bottom-up bitmap; false for an empty
    // image, a size the format cannot store, or a stream that takes fewer bytes than given.
    static bool Save(const uint8_t* pixels, uint32_t width, uint32_t height, Stream& stream);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    const uint8_t* GetPixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bitsPerPixel = 0;
    std::vector<uint8_t> m_pixels;
};

} // namespace Orvane::Core
