#include "Core/Renderer/PNGFile.h"

#include "Core/Renderer/ImagePixels.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace Orvane::Core {

namespace {

// lodepng allocates with malloc.
struct LodeBuffer {
    unsigned char* data = nullptr;
    size_t size = 0;
    ~LodeBuffer() { std::free(data); }
};

LodePNGColorType ToLodeColourType(uint32_t colourType)
{
    return colourType == 0 ? LCT_GREY : LCT_RGBA;
}

} // namespace

PNGFile::~PNGFile()
{
    ReleasePixels();
}

void PNGFile::ReleasePixels()
{
    if (m_owned)
        delete[] m_pixels;
    m_pixels = nullptr;
    m_capacity = 0;
    m_owned = false;
}

void PNGFile::SetPixels(void* pixels, uint32_t width, uint32_t height, uint32_t bitDepth, uint32_t channels)
{
    ReleasePixels();
    m_pixels = static_cast<uint8_t*>(pixels);
    m_width = width;
    m_height = height;
    m_bitDepth = bitDepth;
    m_channels = channels;
    m_colourType = channels == 1 ? 0 : 6;
    uint64_t bytes = 0;
    m_capacity = ComputeImageBytes(width, height, channels, bitDepth, bytes) ? bytes : 0;
}

bool PNGFile::Encode(void* output, uint64_t& size)
{
    if (m_pixels == nullptr || output == nullptr)
        return false;
    // The encoder reads exactly the image the colour type and depth describe.
    uint64_t bytes = 0;
    if (!ComputeImageBytes(m_width, m_height, m_colourType == 0 ? 1 : 4, m_bitDepth, bytes) || bytes > m_capacity)
        return false;
    LodeBuffer encoded;
    if (lodepng_encode_memory(&encoded.data, &encoded.size, m_pixels, m_width, m_height,
                              ToLodeColourType(m_colourType), m_bitDepth) != 0)
        return false;
    if (encoded.size > size)
        return false;
    std::memcpy(output, encoded.data, encoded.size);
    size = encoded.size;
    return true;
}

bool PNGFile::ParseHeader(const void* data, uint64_t size)
{
    if (data == nullptr)
        return false;
    unsigned width = 0, height = 0;
    LodePNGState state;
    lodepng_state_init(&state);
    const unsigned error = lodepng_inspect(&width, &height, &state, static_cast<const unsigned char*>(data), size);
    const LodePNGColorType fileType = state.info_png.color.colortype;
    const unsigned fileDepth = state.info_png.color.bitdepth;
    lodepng_state_cleanup(&state);
    if (error != 0)
        return false;

    m_width = width;
    m_height = height;
    m_bitDepth = fileDepth < 8 ? 8 : fileDepth;
    if (fileType == LCT_GREY) {
        m_colourType = 0;
        m_channels = 1;
    } else {
        m_colourType = 6;
        m_channels = 4;
    }
    return true;
}

bool PNGFile::DecodePixels(const void* data, uint64_t size)
{
    if (data == nullptr)
        return false;
    uint64_t bytes = 0;
    if (!ComputeImageBytes(m_width, m_height, m_channels, m_bitDepth, bytes))
        return false;
    // A caller's buffer must hold the whole image.
    if (m_pixels != nullptr && !m_owned && m_capacity < bytes)
        return false;

    LodeBuffer decoded;
    unsigned width = 0, height = 0;
    if (lodepng_decode_memory(&decoded.data, &width, &height, static_cast<const unsigned char*>(data), size,
                              ToLodeColourType(m_colourType), m_bitDepth) != 0)
        return false;
    if (width != m_width || height != m_height)
        return false;

    // Our own buffer is made (or remade) only now that the data proved to be an image of
    // this size.
    if (m_pixels == nullptr || (m_owned && m_capacity < bytes)) {
        ReleasePixels();
        m_pixels = new (std::nothrow) uint8_t[bytes];
        if (m_pixels == nullptr)
            return false;
        m_capacity = bytes;
        m_owned = true;
    }
    std::memcpy(m_pixels, decoded.data, bytes);
    return true;
}

bool PNGFile::Decode(const void* data, uint64_t size)
{
    return ParseHeader(data, size) && DecodePixels(data, size);
}

bool PNGFile::DecodeInto(const void* data, uint64_t size, void* destination, uint64_t capacity)
{
    if (!ParseHeader(data, size))
        return false;
    ReleasePixels();
    m_pixels = static_cast<uint8_t*>(destination);
    m_capacity = destination != nullptr ? capacity : 0;
    return DecodePixels(data, size);
}

} // namespace Orvane::Core
