#pragma once
// The small picture of an image resource: 32-bit pixels, top row first, and the bitmap a
// user interface draws, made from them.
//
// The bitmap is a device-independent bitmap of our own: the 40-byte bitmap-info header
// (positive height, so its rows run from the bottom up; one plane; 32 bits per pixel;
// no compression) and its rows of bits, bottom row first. A rebuild replaces the old
// bitmap; the thumbnail releases its bitmap when it is destroyed.

#include <cstdint>
#include <memory>

namespace Orvane::FXBase {

// The fields of the 40-byte bitmap-info header, in order.
struct BitmapInfoHeader {
    uint32_t m_size = 40;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint16_t m_planes = 1;
    uint16_t m_bitCount = 32;
    uint32_t m_compression = 0;
    uint32_t m_sizeImage = 0;
    int32_t m_xPelsPerMeter = 0;
    int32_t m_yPelsPerMeter = 0;
    uint32_t m_clrUsed = 0;
    uint32_t m_clrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the bitmap-info header has 40 bytes");

struct ThumbnailBitmap {
    BitmapInfoHeader m_header;
    // Height rows of width pixels, the bottom row of the picture first.
    std::unique_ptr<uint32_t[]> m_bits;

    // The pixel shown at (x, y), y counted from the top; the caller keeps both in range.
    uint32_t GetDisplayPixel(uint32_t x, uint32_t y) const
    {
        const uint32_t width = static_cast<uint32_t>(m_header.m_width);
        const uint32_t height = static_cast<uint32_t>(m_header.m_height);
        return m_bits[(height - 1 - y) * width + x];
    }
};

class ImageThumbnail {
public:
    ImageThumbnail() = default;
    ~ImageThumbnail() = default;

    ImageThumbnail(const ImageThumbnail&) = delete;
    ImageThumbnail& operator=(const ImageThumbnail&) = delete;

    // Every field back to zero: no pixels, no bitmap.
    void Init();
    // Deletes the pixels; the bitmap stays.
    void FreePixels();
    // Replaces the pixels by width x height pixels set to 0.
    void Allocate(uint32_t width, uint32_t height);
    // Copies the picture from rows of 32-bit pixels `rowPitch` bytes apart (the pitch of
    // a locked texture), top row first: height rows of width x 4 bytes. False when there
    // are no pixels or the pitch is shorter than a row.
    bool CopyFromRows(const void* rows, uint32_t rowPitch);
    // Builds the bitmap from the pixels (replacing the one held), rows turned bottom-up
    // so the picture stands upright. Nothing without pixels.
    void MakeBitmap();
    // Releases the bitmap.
    void ReleaseBitmap() { m_bitmap.reset(); }

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t* GetPixels() const { return m_pixels.get(); }
    const ThumbnailBitmap* GetBitmap() const { return m_bitmap.get(); }

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::unique_ptr<uint32_t[]> m_pixels;
    std::unique_ptr<ThumbnailBitmap> m_bitmap;
};

} // namespace Orvane::FXBase
