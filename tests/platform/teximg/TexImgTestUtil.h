#pragma once
// Fixtures of the image toolkit's tests: images made in code and DDS files built byte by byte,
// independently of the toolkit's own writer.
#include "platform/teximg/TexImg.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace Orvane::TexImg::Test {

constexpr uint32_t FourCC(const char* text)
{
    return uint32_t(uint8_t(text[0])) | (uint32_t(uint8_t(text[1])) << 8) | (uint32_t(uint8_t(text[2])) << 16) |
           (uint32_t(uint8_t(text[3])) << 24);
}

// Fields of a DDS file; the builder writes exactly what it is given.
struct DdsSpec {
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000; // caps, height, width, pixel format, mip count
    uint32_t width = 0, height = 0, depth = 0, mipCount = 0;
    uint32_t pfFlags = 0, fourCC = 0, bitCount = 0;
    uint32_t masks[4] = {};
    uint32_t caps = 0x1000, caps2 = 0;
    bool extended = false;
    uint32_t dxgiFormat = 0, dimension = 3, miscFlag = 0, arraySize = 1;
    uint32_t headerSize = 124, pixelFormatSize = 32;
};

inline void Put32(std::vector<uint8_t>& out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(v >> (8 * i));
}

inline std::vector<uint8_t> BuildDds(const DdsSpec& s, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out(4 + 124 + (s.extended ? 20 : 0), 0);
    Put32(out, 0, FourCC("DDS "));
    Put32(out, 4, s.headerSize);
    Put32(out, 8, s.flags);
    Put32(out, 12, s.height);
    Put32(out, 16, s.width);
    Put32(out, 24, s.depth);
    Put32(out, 28, s.mipCount);
    Put32(out, 76, s.pixelFormatSize);
    Put32(out, 80, s.extended ? 0x4u : s.pfFlags);
    Put32(out, 84, s.extended ? FourCC("DX10") : s.fourCC);
    Put32(out, 88, s.bitCount);
    for (int i = 0; i < 4; ++i)
        Put32(out, 92 + 4 * i, s.masks[i]);
    Put32(out, 108, s.caps);
    Put32(out, 112, s.caps2);
    if (s.extended) {
        Put32(out, 128, s.dxgiFormat);
        Put32(out, 132, s.dimension);
        Put32(out, 136, s.miscFlag);
        Put32(out, 140, s.arraySize);
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(rng() >> 24);
    return bytes;
}

// 8-bit RGBA images, rows packed.
struct Rgba8 {
    size_t width = 0, height = 0;
    std::vector<uint8_t> texels;
    Image AsImage(uint32_t format = 28)
    {
        Image image;
        image.width = width;
        image.height = height;
        image.format = format;
        image.rowPitch = width * 4;
        image.slicePitch = image.rowPitch * height;
        image.pixels = texels.data();
        return image;
    }
};

// Smooth: every channel a different slow ramp.
inline Rgba8 MakeGradient(size_t w, size_t h)
{
    Rgba8 img{w, h, std::vector<uint8_t>(w * h * 4)};
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            uint8_t* p = &img.texels[(y * w + x) * 4];
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = uint8_t((x + y) * 255 / (w + h - 2));
            p[3] = uint8_t(255 - (x * 128 / (w - 1)));
        }
    return img;
}

// Independent random values in every channel.
inline Rgba8 MakeNoise(size_t w, size_t h, uint32_t seed)
{
    return Rgba8{w, h, RandomBytes(w * h * 4, seed)};
}

inline std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/orvane_teximg_" + std::to_string(::getpid()) + "_" + name;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

} // namespace Orvane::TexImg::Test
