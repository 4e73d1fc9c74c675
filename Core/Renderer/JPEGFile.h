#pragma once
// JPEG encoding of a pixel buffer and decoding of JPEG data held in memory into pixels
// the object allocates or into a caller's buffer (libjpeg underneath).

#include <cstdint>

namespace Orvane::Core {

class JPEGFile {
public:
    // Chroma subsampling choices of Encode.
    enum Subsampling : int32_t {
        SUBSAMPLING_CHOOSE = 0, // luminance only for 1 channel, else 2x2
        SUBSAMPLING_H1V1 = 1,   // none
        SUBSAMPLING_H2V1 = 2,   // horizontal halving
        SUBSAMPLING_H2V2 = 3,   // 2x2
    };

    JPEGFile() = default;
    ~JPEGFile();
    JPEGFile(const JPEGFile&) = delete;
    JPEGFile& operator=(const JPEGFile&) = delete;

    // The pixels to encode (not owned): 1 (grey), 3 (RGB) or 4 (RGBA, alpha ignored) channels.
    void SetPixels(void* pixels, uint32_t width, uint32_t height, uint32_t bitDepth, uint32_t channels);
    // Compresses into output; size holds the output's capacity on entry and the encoded
    // size on return. quality 1-100; twoPass computes optimised Huffman tables. False on
    // bad arguments, an encoder error or when the result does not fit.
    bool Encode(void* output, uint64_t& size, int32_t quality, int32_t subsampling, bool twoPass);

    // Reads the header: width, height, the file's component count (1 or 3) as channels
    // and bit depth 8. False, with nothing changed, when the data is no JPEG we decode.
    bool ParseHeader(const void* data, uint64_t size);
    // Decodes with the object's channel count as output components, into pixels
    // allocated (and owned) when none are set, else into the buffer set, which must hold
    // width x height x channels bytes.
    bool DecodePixels(const void* data, uint64_t size);
    bool Decode(const void* data, uint64_t size);
    // Decodes into the caller's buffer of `capacity` bytes; a larger image is refused.
    bool DecodeInto(const void* data, uint64_t size, void* destination, uint64_t capacity);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetChannels() const { return m_channels; }
    uint32_t GetBitDepth() const { return m_bitDepth; }
    uint8_t* GetPixels() const { return m_pixels; }
    bool OwnsPixels() const { return m_owned; }

private:
    void ReleasePixels();

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_channels = 0;
    uint32_t m_bitDepth = 8;
    uint8_t* m_pixels = nullptr;
    uint64_t m_capacity = 0; // bytes the pixel buffer holds
    bool m_owned = false;
};

} // namespace Orvane::Core
