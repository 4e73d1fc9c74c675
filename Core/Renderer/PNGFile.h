#pragma once
// PNG encoding of a pixel buffer (lodepng) and decoding of PNG data held in memory into
// pixels the object allocates or into a caller's buffer.

#include <cstdint>

namespace Orvane::Core {

class PNGFile {
public:
    PNGFile() = default;
    ~PNGFile();
    PNGFile(const PNGFile&) = delete;
    PNGFile& operator=(const PNGFile&) = delete;

    // The pixels to encode (not owned): colour type 0 (grey) for 1 channel, else 6 (RGBA).
    void SetPixels(void* pixels, uint32_t width, uint32_t height, uint32_t bitDepth, uint32_t channels);
    // Encodes the pixels into output; size holds the output's capacity on entry and the
    // encoded size on return. False on an encoder error or when the result does not fit.
    bool Encode(void* output, uint64_t& size);

    // Reads the header: width, height, bit depth (raised to 8 when below), colour type 0
    // with 1 channel for grey files and 6 with 4 channels for every other kind. False,
    // with nothing changed, when the data is no PNG.
    bool ParseHeader(const void* data, uint64_t size);
    // Decodes into the pixels: allocated (and owned) when none are set, else the buffer
    // set must hold width x height x channels x bit depth / 8 bytes.
    bool DecodePixels(const void* data, uint64_t size);
    bool Decode(const void* data, uint64_t size);
    // Decodes into the caller's buffer of `capacity` bytes; a larger image is refused.
    bool DecodeInto(const void* data, uint64_t size, void* destination, uint64_t capacity);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetChannels() const { return m_channels; }
    uint32_t GetBitDepth() const { return m_bitDepth; }
    uint32_t GetColourType() const { return m_colourType; }
    uint8_t* GetPixels() const { return m_pixels; }
    bool OwnsPixels() const { return m_owned; }

private:
    void ReleasePixels();

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_channels = 0;
    uint32_t m_bitDepth = 8;
    uint32_t m_colourType = 0;
    uint8_t* m_pixels = nullptr;
    uint64_t m_capacity = 0; // bytes the pixel buffer holds
    bool m_owned = false;
};

} // namespace Orvane::Core
