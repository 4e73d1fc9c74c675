#include "Core/Renderer/BMPLoader.h"

#include "Core/Renderer/ImagePixels.h"
#include "Core/System/Log.h"
#include "Core/System/Stream.h"

#include <cstdint>
#include <exception>
#include <new>

namespace Orvane::Core {

namespace {

const char* const kModule = "Renderer\\BMPLoader";
constexpr uint32_t kHeaderSize = 54;

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

uint64_t Remaining(Stream& stream)
{
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.Tell();
    return position < size ? size - position : 0;
}

} // namespace

uint32_t BMPRowPadding(uint32_t width)
{
    return (4 - (3 * width) % 4) % 4;
}

bool BMPLoader::Load(Stream& stream)
{
    uint8_t header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize || header[0] != 'B' || header[1] != 'M') {
        ORV_LOG(1, kModule) << "Invalid BMP header";
        return false;
    }

    const int32_t storedWidth = static_cast<int32_t>(ReadU32(header + 18));
    const int32_t storedHeight = static_cast<int32_t>(ReadU32(header + 22));
    const uint16_t bitsPerPixel = ReadU16(header + 28);
    const uint32_t coloursUsed = ReadU32(header + 46);

    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        ORV_LOG(1, kModule) << "Unsupported BMP bit depth: " << bitsPerPixel;
        return false;
    }
    // A negative height stores the rows top-down; INT32_MIN has no positive counterpart.
    if (storedWidth <= 0 || storedHeight == 0 || storedHeight == INT32_MIN) {
        ORV_LOG(1, kModule) << "Invalid BMP size: " << storedWidth << " x " << storedHeight;
        return false;
    }
    const uint32_t width = static_cast<uint32_t>(storedWidth);
    const bool bottomUp = storedHeight > 0;
    const uint32_t height = bottomUp ? static_cast<uint32_t>(storedHeight) : 0u - static_cast<uint32_t>(storedHeight);

    // The palette of 8-bit images: entries B, G, R, reserved. Indices past the stored
    // entries read black, so no index can leave the table.
    uint8_t palette[256 * 4] = {};
    if (bitsPerPixel == 8) {
        const uint32_t entries = coloursUsed == 0 ? 256 : coloursUsed;
        if (entries > 256) {
            ORV_LOG(1, kModule) << "Invalid BMP palette size: " << entries;
            return false;
        }
        if (stream.Read(palette, entries * 4) != entries * 4) {
            ORV_LOG(1, kModule) << "BMP data truncated";
            return false;
        }
    }

    // Each stored row is padded to a multiple of 4 bytes.
    const uint64_t bytesPerPixel = bitsPerPixel / 8;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bytesPerPixel + 3) & ~uint64_t(3);
    uint64_t outputBytes = 0;
    if (!ComputeImageBytes(width, height, 4, 8, outputBytes) || rowBytes > Remaining(stream) / height) {
        ORV_LOG(1, kModule) << "BMP data truncated";
        return false;
    }

    std::vector<uint8_t> rows;
    std::vector<uint8_t> pixels;
    try {
        rows.resize(rowBytes * height);
        pixels.resize(outputBytes);
    } catch (const std::exception&) {
        ORV_LOG(1, kModule) << "Out of memory for a BMP of " << width << " x " << height;
        return false;
    }
    if (stream.Read(rows.data(), rows.size()) != rows.size()) {
        ORV_LOG(1, kModule) << "BMP data truncated";
        return false;
    }

    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = rows.data() + static_cast<uint64_t>(y) * rowBytes;
        const uint32_t targetRow = bottomUp ? height - 1 - y : y;
        uint8_t* out = pixels.data() + static_cast<uint64_t>(targetRow) * width * 4;
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            const uint8_t* bgr = bitsPerPixel == 8 ? palette + in[x] * 4 : in + x * bytesPerPixel;
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
            out[3] = 255;
        }
    }

    m_width = width;
    m_height = height;
    m_bitsPerPixel = 32;
    m_pixels = std::move(pixels);
    return true;
}

bool BMPLoader::Save(const uint8_t* pixels, uint32_t width, uint32_t height, Stream& stream)
{
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 3 + BMPRowPadding(width);
    const uint64_t fileSize = kHeaderSize + rowBytes * height;
    // Width and height are stored signed, the file size in 32 bits.
    if (pixels == nullptr || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
        rowBytes > (UINT32_MAX - kHeaderSize) / height)
        return false;

    uint8_t header[kHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    WriteU32(header + 2, static_cast<uint32_t>(fileSize));
    WriteU32(header + 10, kHeaderSize);
    WriteU32(header + 14, 40);
    WriteU32(header + 18, width);
    WriteU32(header + 22, height);
    WriteU16(header + 26, 1);
    WriteU16(header + 28, 24);
    bool complete = stream.Write(header, kHeaderSize) == kHeaderSize;

    std::vector<uint8_t> row(rowBytes, 0);
    for (uint32_t y = height; complete && y-- > 0;) {
        const uint8_t* in = pixels + static_cast<uint64_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, in += 4) {
            row[x * 3 + 0] = in[2];
            row[x * 3 + 1] = in[1];
            row[x * 3 + 2] = in[0];
        }
        complete = stream.Write(row.data(), rowBytes) == rowBytes;
    }
    return complete;
}

} // namespace Orvane::Core
