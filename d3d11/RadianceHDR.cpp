#include "d3d11/RadianceHDR.h"

#include "Core/Math/Half.h"
#include "Core/System/Stream.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace Orvane::D3D11 {

namespace {

// ---- header ----------------------------------------------------------------------------

bool EndsLine(char c)
{
    return c == '\n' || c == '\r' || c == '\0';
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads one header line into the buffer from position `start`. The byte that ends it (LF,
// CR or NUL) becomes the terminating zero, so a CR LF pair gives the line and then an empty
// one. A failed read also ends the line; failing to read its first byte fails, and so does
// a line longer than the buffer can hold.
bool ReadHeaderLine(Core::Stream& stream, char* buffer, uint32_t start)
{
    uint32_t position = start;
    if (stream.Read(buffer + position, 1) != 1)
        return false;
    while (!EndsLine(buffer[position])) {
        if (position + 1 >= kRadianceLineBufferSize)
            return false;
        ++position;
        if (stream.Read(buffer + position, 1) != 1)
            break;
    }
    buffer[position] = '\0';
    return true;
}

const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

// A decimal integer with an optional sign; values too large for the picture limit are
// held at a value that fails the size check, so they never wrap.
int64_t ParseInteger(const char* text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (*text == '-' || *text == '+') {
        negative = *text == '-';
        ++text;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value < (int64_t(1) << 40))
            value = value * 10 + (*text - '0');
    }
    return negative ? -value : value;
}

struct Resolution {
    uint32_t width = 0;
    uint32_t height = 0;
    bool bottomUp = false;   // the first scanline in the file is the bottom row
    bool rightToLeft = false;
};

bool ParseResolution(const char* line, Resolution& resolution)
{
    const char* x = std::strchr(line, 'X');
    if (x == nullptr)
        return false;
    const int64_t height = ParseInteger(line + 2);
    const int64_t width = ParseInteger(x + 1);
    // width x height x 16 must stay below 2^31; each side is checked first so that the
    // product cannot overflow.
    // Neither side may exceed the image toolkit's limit either.
    constexpr int64_t kLimit = int64_t(1) << 27;
    constexpr int64_t kSide = 16384;
    if (width <= 0 || height <= 0 || width >= kLimit || height >= kLimit || width * height >= kLimit ||
        width > kSide || height > kSide)
        return false;
    resolution.width = static_cast<uint32_t>(width);
    resolution.height = static_cast<uint32_t>(height);
    resolution.bottomUp = line[0] == '+';
    resolution.rightToLeft = x[-1] == '-';
    return true;
}

bool ReadHeader(Core::Stream& stream, char* line, Resolution& resolution)
{
    if (line[0] != '#' || line[1] != '?')
        return false;
    if (!ReadHeaderLine(stream, line, 2))
        return false;
    if (!StartsWith(line + 2, "RADIANCE") && !StartsWith(line + 2, "RGBE"))
        return false;
    do {
        if (!ReadHeaderLine(stream, line, 0))
            return false;
    } while (!StartsWith(line, "FORMAT"));
    if (!StartsWith(line, "FORMAT=32-bit_rle_rgbe"))
        return false;
    do {
        if (!ReadHeaderLine(stream, line, 0))
            return false;
    } while (!StartsWith(line, "-Y") && !StartsWith(line, "+Y"));
    return ParseResolution(line, resolution);
}

// ---- scanlines ---------------------------------------------------------------------------

// Reads the stream in blocks so that decoding does not call the stream per byte.
class ByteReader {
public:
    explicit ByteReader(Core::Stream& stream) : m_stream(stream) {}

    bool Read(uint8_t* out, uint32_t count)
    {
        while (count > 0) {
            if (m_position == m_size && !Refill())
                return false;
            const uint32_t take = std::min(count, m_size - m_position);
            std::memcpy(out, m_buffer + m_position, take);
            m_position += take;
            out += take;
            count -= take;
        }
        return true;
    }

    bool ReadByte(uint8_t& value) { return Read(&value, 1); }

private:
    bool Refill()
    {
        m_size = static_cast<uint32_t>(m_stream.Read(m_buffer, sizeof(m_buffer)));
        m_position = 0;
        return m_size > 0;
    }

    Core::Stream& m_stream;
    uint8_t m_buffer[16384];
    uint32_t m_size = 0;
    uint32_t m_position = 0;
};

// Where the pixels of one file scanline go in the picture.
struct ScanlineTarget {
    uint8_t* row;
    uint32_t width;
    bool rightToLeft;

    uint8_t* Pixel(uint32_t index) const
    {
        const uint32_t column = rightToLeft ? width - 1 - index : index;
        return row + static_cast<size_t>(column) * 4;
    }
};

// The run-length form: each component of the whole scanline in turn, as runs (count above
// 128: one value repeated count - 128 times) and literals (count values).
bool ReadRunLengthScanline(ByteReader& reader, const ScanlineTarget& target)
{
    for (uint32_t component = 0; component < 4; ++component) {
        uint32_t produced = 0;
        while (produced < target.width) {
            uint8_t count = 0;
            if (!reader.ReadByte(count))
                return false;
            if (count > 128) {
                const uint32_t run = count - 128u;
                uint8_t value = 0;
                if (run > target.width - produced || !reader.ReadByte(value))
                    return false;
                for (uint32_t i = 0; i < run; ++i)
                    target.Pixel(produced + i)[component] = value;
                produced += run;
            } else {
                uint8_t values[128];
                if (count > target.width - produced || !reader.Read(values, count))
                    return false;
                for (uint32_t i = 0; i < count; ++i)
                    target.Pixel(produced + i)[component] = values[i];
                produced += count;
            }
        }
    }
    return true;
}

// The flat form: whole pixels, where (1, 1, 1, n) repeats the previous pixel n times.
bool ReadFlatScanline(ByteReader& reader, const ScanlineTarget& target, const uint8_t first[4])
{
    uint8_t pixel[4] = {first[0], first[1], first[2], first[3]};
    uint8_t previous[4] = {0, 0, 0, 0};
    bool havePrevious = false;
    uint32_t column = 0;
    for (;;) {
        if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1) {
            const uint32_t repeat = pixel[3];
            const uint32_t advance = repeat > 0 ? repeat : 1;
            if (!havePrevious || advance > target.width - column)
                return false;
            for (uint32_t i = 0; i < repeat; ++i)
                std::memcpy(target.Pixel(column + i), previous, 4);
            column += advance;
        } else {
            std::memcpy(target.Pixel(column), pixel, 4);
            std::memcpy(previous, pixel, 4);
            havePrevious = true;
            ++column;
        }
        if (column >= target.width)
            return true;
        if (!reader.Read(pixel, 4))
            return false;
    }
}

bool ReadScanlines(Core::Stream& stream, const Resolution& resolution, std::vector<uint8_t>& rgbe)
{
    ByteReader reader(stream);
    const size_t rowBytes = static_cast<size_t>(resolution.width) * 4;
    // The picture grows with the scanlines read: a file that declares more than it holds
    // fails before it has cost the memory of its declared size.
    rgbe.clear();
    for (uint32_t s = 0; s < resolution.height; ++s) {
        rgbe.resize(rgbe.size() + rowBytes);
        const ScanlineTarget target{rgbe.data() + s * rowBytes, resolution.width, resolution.rightToLeft};
        uint8_t start[4];
        if (!reader.Read(start, 4))
            return false;
        const bool runLength = start[0] == 2 && start[1] == 2 && start[2] < 128;
        if (!(runLength ? ReadRunLengthScanline(reader, target) : ReadFlatScanline(reader, target, start)))
            return false;
    }
    if (resolution.bottomUp) {
        for (uint32_t s = 0; s < resolution.height / 2; ++s)
            std::swap_ranges(rgbe.begin() + static_cast<ptrdiff_t>(s * rowBytes),
                             rgbe.begin() + static_cast<ptrdiff_t>((s + 1) * rowBytes),
                             rgbe.begin() + static_cast<ptrdiff_t>((resolution.height - 1 - s) * rowBytes));
    }
    return true;
}

// ---- conversion and texture ------------------------------------------------------------------

struct Range {
    float smallest = 1.0e30f;
    float largest = 0.0f;
};

void ConvertToFloat(const std::vector<uint8_t>& rgbe, std::vector<float>& rgb, Range& range)
{
    const size_t pixels = rgbe.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* in = &rgbe[i * 4];
        float* out = &rgb[i * 3];
        if (in[3] == 0) {
            out[0] = out[1] = out[2] = 0.0f;
            continue;
        }
        // 1/256 x 2^(E - 128): the mantissas are eight-bit fractions.
        const float scale = std::ldexp(1.0f, static_cast<int>(in[3]) - 136);
        for (int c = 0; c < 3; ++c) {
            out[c] = (static_cast<float>(in[c]) + 0.5f) * scale;
            range.smallest = std::min(range.smallest, out[c]);
            range.largest = std::max(range.largest, out[c]);
        }
    }
}

bool IsPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

bool HasTwoBits(uint32_t value)
{
    return __builtin_popcount(value) == 2;
}

// Cube maps laid out as a vertical (3a x 4a) or horizontal (4a x 3a) cross.
bool IsCubeCross(uint32_t width, uint32_t height)
{
    if (width < height && height >= 4 && IsPowerOfTwo(height) && HasTwoBits(width)) {
        const uint32_t a = height / 4;
        return width == 3 * a && height == 4 * a;
    }
    if (width > height && width >= 4 && IsPowerOfTwo(width) && width % 4 == 0 && HasTwoBits(height)) {
        const uint32_t a = width / 4;
        return height == 3 * a;
    }
    return false;
}

bool CreateTexture(Texture* texture, const Resolution& resolution, const std::vector<float>& rgb, const Range& range)
{
    const size_t pixels = static_cast<size_t>(resolution.width) * resolution.height;
    if (range.smallest > -32767.0f && range.largest < 32767.0f) {
        std::vector<uint16_t> data(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            for (int c = 0; c < 3; ++c)
                data[i * 4 + c] = Core::FloatToHalf(rgb[i * 3 + c]);
            data[i * 4 + 3] = 0x3C00; // 1.0
        }
        return texture->Create(resolution.width, resolution.height, 1, Gpu::FORMAT_R16G16B16A16_FLOAT, false,
                               data.data(), resolution.width * 8, 0, false, 0);
    }
    std::vector<float> data(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c)
            data[i * 4 + c] = rgb[i * 3 + c];
        data[i * 4 + 3] = 1.0f;
    }
    return texture->Create(resolution.width, resolution.height, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, data.data(),
                           resolution.width * 16, 0, false, 0);
}

} // namespace

bool ReadRadianceHDR(Texture* texture, Core::Stream& stream, char* lineBuffer)
{
    if (texture == nullptr || lineBuffer == nullptr)
        return false;
    Resolution resolution;
    if (!ReadHeader(stream, lineBuffer, resolution))
        return false;
    try {
        const size_t pixels = static_cast<size_t>(resolution.width) * resolution.height;
        std::vector<float> rgb;
        Range range;
        {
            std::vector<uint8_t> rgbe;
            if (!ReadScanlines(stream, resolution, rgbe))
                return false;
            rgb.resize(pixels * 3);
            ConvertToFloat(rgbe, rgb, range);
        }
        if (IsCubeCross(resolution.width, resolution.height))
            return true;
        return CreateTexture(texture, resolution, rgb, range);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace Orvane::D3D11
