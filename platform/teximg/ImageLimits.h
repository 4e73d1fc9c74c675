#pragma once
// Checks every image file reader makes before it decodes, so that a small file cannot make
// it allocate and fill a huge image: the largest side, and whether the file can hold the
// pixels it declares. The TGA and BMP decoders underneath read missing bytes as zeros (a
// cut or forged file would decode whole); the compressed data of a PNG, GIF or JPEG cannot
// stand for more than a bounded number of pixels.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Orvane::TexImg {

// The largest width and height of an image.
constexpr uint64_t kMaxImageSide = 16384;

namespace Detail {

inline uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint32_t Le16(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
inline uint32_t Le32(const uint8_t* p)
{
    return Le16(p) | (Le16(p + 2) << 16);
}

} // namespace Detail

// A JPEG's frame header (the first SOF marker) states its size; every 8 x 8 block then takes
// at least one bit of coded data, in every coding mode.
template <class ReadAt>
bool JpegHoldsBlocks(ReadAt&& readAt, uint64_t size)
{
    // Segments from the start; each takes at least 2 bytes, so the walk is short.
    for (uint64_t at = 2; at + 4 <= size;) {
        uint8_t marker[4];
        if (readAt(at, marker, 4) != 4 || marker[0] != 0xFF)
            return true; // left to the decoder
        const uint8_t code = marker[1];
        if (code == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
            at += 2;
            continue;
        }
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            uint8_t sof[5];
            if (readAt(at + 4, sof, 5) != 5)
                return false;
            const uint64_t height = (uint64_t(sof[1]) << 8) | sof[2];
            const uint64_t width = (uint64_t(sof[3]) << 8) | sof[4];
            if (width > kMaxImageSide || height > kMaxImageSide)
                return false;
            const uint64_t blocks = ((width + 7) / 8) * ((height + 7) / 8);
            return blocks <= size * 8;
        }
        if (code == 0xD9 || code == 0xDA)
            return true; // no frame header before the data: the decoder refuses it
        at += 2 + ((uint64_t(marker[2]) << 8) | marker[3]);
    }
    return true;
}

// True unless the file (of `size` bytes, read through `readAt(offset, buffer, count)`,
// which answers the bytes read) is a PNG, GIF, JPEG, TGA or BMP that states a side beyond
// the limit or more pixels than its data can hold. Other kinds, and files the decoders
// will refuse anyway, pass.
template <class ReadAt>
bool HoldsDeclaredPixelsAt(ReadAt&& readAt, uint64_t size)
{
    uint8_t h[34] = {};
    const size_t got = readAt(0, h, sizeof h);

    if (got >= 8 && std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0) {
        if (got < 29)
            return false;
        const uint64_t width = Detail::Be32(h + 16);
        const uint64_t height = Detail::Be32(h + 20);
        if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
            return false;
        const uint64_t depth = h[24];
        uint64_t channels = 0;
        switch (h[25]) {
        case 0: case 3: channels = 1; break;
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return true; // refused by the decoder
        }
        const uint64_t raw = ((width * channels * depth + 7) / 8 + 1) * height;
        // Sum of the IDAT chunks; each chunk takes at least 12 bytes, so the walk is short.
        // A chunk that runs past the end of the file is refused: the decoder allocates
        // for a chunk's stated length before it reads it.
        uint64_t compressed = 0;
        for (uint64_t at = 8; at + 8 <= size;) {
            uint8_t chunk[8];
            if (readAt(at, chunk, 8) != 8)
                break;
            const uint64_t length = Detail::Be32(chunk);
            if (std::memcmp(chunk + 4, "IEND", 4) == 0)
                break;
            if (at + 12 + length > size)
                return false;
            if (std::memcmp(chunk + 4, "IDAT", 4) == 0)
                compressed += length;
            at += 12 + length;
        }
        // Deflate cannot expand data more than 1032 times.
        return compressed * 1032 + 1024 >= raw;
    }

    if (got >= 2 && h[0] == 'B' && h[1] == 'M') {
        if (got < 34)
            return false; // no BMP header is this short
        const uint64_t offset = Detail::Le32(h + 10);
        const int32_t storedWidth = static_cast<int32_t>(Detail::Le32(h + 18));
        const int32_t storedHeight = static_cast<int32_t>(Detail::Le32(h + 22));
        if (Detail::Le32(h + 14) < 40)
            return true; // old headers: left to the decoder
        const uint64_t bits = Detail::Le16(h + 28);
        const uint32_t compression = Detail::Le32(h + 30);
        const uint64_t width = storedWidth < 0 ? 0 : uint64_t(storedWidth);
        const uint64_t height = storedHeight < 0 ? 0 - uint64_t(int64_t(storedHeight)) : uint64_t(storedHeight);
        if (width > kMaxImageSide || height > kMaxImageSide)
            return false;
        if (compression != 0 && compression != 3)
            return true;
        const uint64_t rowBytes = (width * bits + 31) / 32 * 4;
        return offset + rowBytes * height <= size;
    }

    if (got >= 10 && std::memcmp(h, "GIF8", 4) == 0) {
        // The decoder allocates the whole logical screen (three times). An LZW code of at
        // least 3 bits stands for at most 4096 pixels.
        const uint64_t width = Detail::Le16(h + 6);
        const uint64_t height = Detail::Le16(h + 8);
        if (width > kMaxImageSide || height > kMaxImageSide)
            return false;
        return width * height <= size * 8 / 3 * 4096;
    }

    if (got >= 4 && h[0] == 0xFF && h[1] == 0xD8)
        return JpegHoldsBlocks(readAt, size);

    // Other kinds with a signature are not TGA files.
    if (got < 3 || std::memcmp(h, "8BPS", 4) == 0 || (h[0] == '#' && h[1] == '?') ||
        (h[0] == 'P' && (h[1] == '5' || h[1] == '6')))
        return true;
    const uint32_t type = h[2];
    const bool runLength = type == 9 || type == 10 || type == 11;
    if (!(type == 1 || type == 2 || type == 3 || runLength))
        return true;
    if (got < 18)
        return false; // a TGA header cut short
    const uint64_t width = Detail::Le16(h + 12);
    const uint64_t height = Detail::Le16(h + 14);
    const uint64_t pixelBytes = (uint64_t(h[16]) + 7) / 8;
    if (width > kMaxImageSide || height > kMaxImageSide)
        return false;
    if (pixelBytes == 0)
        return true;
    const uint64_t mapBytes = h[1] == 1 ? uint64_t(Detail::Le16(h + 5)) * ((uint64_t(h[7]) + 7) / 8) : 0;
    const uint64_t start = 18 + uint64_t(h[0]) + mapBytes;
    const uint64_t pixels = width * height;
    // A run-length packet covers at most 128 pixels with a header byte and one pixel.
    const uint64_t needed = runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    return start + needed <= size;
}

// The same over bytes held in memory.
inline bool HoldsDeclaredPixels(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return HoldsDeclaredPixelsAt(
        [bytes, size](uint64_t offset, void* buffer, size_t count) -> size_t {
            if (offset >= size)
                return 0;
            const size_t n = count < size - offset ? count : size_t(size - offset);
            std::memcpy(buffer, bytes + offset, n);
            return n;
        },
        size);
}

} // namespace Orvane::TexImg
