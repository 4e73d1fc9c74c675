#pragma once
// Hand-made image files for the image reader tests: PNG (stored deflate blocks),
// uncompressed BMP and uncompressed scanline EXR, each built byte by byte so the
// readers are checked against files no code under test produced.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::Test {

using Bytes = std::vector<uint8_t>;

inline void PutU32BE(Bytes& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

inline void PutU16LE(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void PutU32LE(Bytes& out, uint32_t v)
{
    for (int s = 0; s < 32; s += 8)
        out.push_back(uint8_t(v >> s));
}

inline void PutU64LE(Bytes& out, uint64_t v)
{
    for (int s = 0; s < 64; s += 8)
        out.push_back(uint8_t(v >> s));
}

inline void PutBytes(Bytes& out, const void* data, size_t size)
{
    out.insert(out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

// ---- PNG --------------------------------------------------------------------------

inline uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void PutPngChunk(Bytes& out, const char type[4], const Bytes& data)
{
    PutU32BE(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutU32BE(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
inline Bytes ZlibStored(const Bytes& raw)
{
    Bytes out = {0x78, 0x01};
    size_t offset = 0;
    do {
        const size_t n = raw.size() - offset < 65535 ? raw.size() - offset : 65535;
        out.push_back(offset + n == raw.size() ? 1 : 0);
        PutU16LE(out, uint16_t(n));
        PutU16LE(out, uint16_t(~n));
        out.insert(out.end(), raw.begin() + long(offset), raw.begin() + long(offset + n));
        offset += n;
    } while (offset < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutU32BE(out, b << 16 | a);
    return out;
}

// rows: the packed samples of each row (filter bytes are added, filter 0).
// colourType: 0 grey, 2 RGB, 3 palette, 4 grey-alpha, 6 RGBA. palette: RGB triples.
inline Bytes MakePng(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                     const std::vector<Bytes>& rows, const Bytes& palette = {})
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutU32BE(ihdr, width);
    PutU32BE(ihdr, height);
    ihdr.insert(ihdr.end(), {bitDepth, colourType, 0, 0, 0});
    PutPngChunk(png, "IHDR", ihdr);
    if (!palette.empty())
        PutPngChunk(png, "PLTE", palette);
    if (!rows.empty()) {
        Bytes raw;
        for (const Bytes& row : rows) {
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        }
        PutPngChunk(png, "IDAT", ZlibStored(raw));
    }
    PutPngChunk(png, "IEND", {});
    return png;
}

// ---- BMP --------------------------------------------------------------------------

// A 54-byte-header bitmap; rows as stored (already padded), palette as B, G, R, 0 entries.
inline Bytes MakeBmp(int32_t width, int32_t height, uint16_t bitsPerPixel, const Bytes& storedRows,
                     const Bytes& palette = {}, uint32_t coloursUsed = 0)
{
    Bytes bmp = {'B', 'M'};
    PutU32LE(bmp, uint32_t(54 + palette.size() + storedRows.size()));
    PutU32LE(bmp, 0);
    PutU32LE(bmp, uint32_t(54 + palette.size()));
    PutU32LE(bmp, 40);
    PutU32LE(bmp, uint32_t(width));
    PutU32LE(bmp, uint32_t(height));
    PutU16LE(bmp, 1);
    PutU16LE(bmp, bitsPerPixel);
    PutU32LE(bmp, 0);
    PutU32LE(bmp, uint32_t(storedRows.size()));
    PutU32LE(bmp, 2835);
    PutU32LE(bmp, 2835);
    PutU32LE(bmp, coloursUsed);
    PutU32LE(bmp, 0);
    bmp.insert(bmp.end(), palette.begin(), palette.end());
    bmp.insert(bmp.end(), storedRows.begin(), storedRows.end());
    return bmp;
}

// ---- EXR --------------------------------------------------------------------------

struct ExrChannel {
    std::string name;
    int32_t pixelType; // 0 uint, 1 half, 2 float
    // One value per pixel, row-major, stored as raw bytes of the channel's type.
    Bytes samples;
};

inline void PutExrAttribute(Bytes& out, const char* name, const char* type, const Bytes& value)
{
    PutBytes(out, name, std::strlen(name) + 1);
    PutBytes(out, type, std::strlen(type) + 1);
    PutU32LE(out, uint32_t(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

// Uncompressed scanline EXR; the channels must be given in name order.
inline Bytes MakeExr(int32_t width, int32_t height, const std::vector<ExrChannel>& channels)
{
    Bytes exr = {0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0};
    Bytes list;
    for (const ExrChannel& c : channels) {
        PutBytes(list, c.name.c_str(), c.name.size() + 1);
        PutU32LE(list, uint32_t(c.pixelType));
        PutU32LE(list, 0); // pLinear and reserved
        PutU32LE(list, 1);
        PutU32LE(list, 1);
    }
    list.push_back(0);
    PutExrAttribute(exr, "channels", "chlist", list);
    PutExrAttribute(exr, "compression", "compression", {0});
    Bytes window;
    for (int32_t v : {0, 0, width - 1, height - 1})
        PutU32LE(window, uint32_t(v));
    PutExrAttribute(exr, "dataWindow", "box2i", window);
    PutExrAttribute(exr, "displayWindow", "box2i", window);
    PutExrAttribute(exr, "lineOrder", "lineOrder", {0});
    const float one = 1.0f, zero[2] = {0.0f, 0.0f};
    Bytes aspect, centre, windowWidth;
    PutBytes(aspect, &one, 4);
    PutBytes(centre, zero, 8);
    PutBytes(windowWidth, &one, 4);
    PutExrAttribute(exr, "pixelAspectRatio", "float", aspect);
    PutExrAttribute(exr, "screenWindowCenter", "v2f", centre);
    PutExrAttribute(exr, "screenWindowWidth", "float", windowWidth);
    exr.push_back(0);

    // One scanline per block: y, byte count, then each channel's samples of the line.
    std::vector<Bytes> blocks;
    for (int32_t y = 0; y < height; ++y) {
        Bytes line;
        for (const ExrChannel& c : channels) {
            const size_t size = c.pixelType == 1 ? 2 : 4;
            line.insert(line.end(), c.samples.begin() + long(size * width * y),
                        c.samples.begin() + long(size * width * (y + 1)));
        }
        Bytes block;
        PutU32LE(block, uint32_t(y));
        PutU32LE(block, uint32_t(line.size()));
        block.insert(block.end(), line.begin(), line.end());
        blocks.push_back(block);
    }
    uint64_t offset = exr.size() + 8 * blocks.size();
    for (const Bytes& block : blocks) {
        PutU64LE(exr, offset);
        offset += block.size();
    }
    for (const Bytes& block : blocks)
        exr.insert(exr.end(), block.begin(), block.end());
    return exr;
}

// Half float from its bits (normal and zero values suffice for these tests).
inline float HalfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h >> 15) << 31;
    const uint32_t exponent = (h >> 10) & 0x1F;
    const uint32_t mantissa = h & 0x3FF;
    uint32_t bits = sign;
    if (exponent != 0)
        bits |= (exponent + 112) << 23 | mantissa << 13;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace Orvane::Test
