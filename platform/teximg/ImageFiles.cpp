// Decoding of JPEG, PNG, BMP, TGA and GIF files held in memory (stb_image) and PNG
// encoding (lodepng).
#include "platform/teximg/TexImg.h"
#include "platform/teximg/ImageChain.h"
#include "platform/teximg/ImageLimits.h"

#include <lodepng.h>
#include <stb_image.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Orvane::TexImg {

namespace {

constexpr uint32_t kR8G8B8A8_UNORM = 28;
constexpr uint32_t kR8_UNORM = 61;
constexpr uint32_t kR16_UNORM = 56;
constexpr uint32_t kR16G16B16A16_UNORM = 11;

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length)
{
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// stb_image also reads PSD, HDR, PIC and PNM files, which the platform decoder this replaces
// does not; they are refused here. TGA has no signature and is left to the decoder.
bool IsRefusedKind(const uint8_t* data, size_t size)
{
    return StartsWith(data, size, "8BPS", 4) || StartsWith(data, size, "#?RADIANCE", 10) ||
           StartsWith(data, size, "#?RGBE", 6) || StartsWith(data, size, "\x53\x80\xF6\x34", 4) ||
           StartsWith(data, size, "P5", 2) || StartsWith(data, size, "P6", 2) ||
           StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4);
}

struct StbFree {
    void operator()(void* p) const { stbi_image_free(p); }
};

void SwapBytes16(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i + 1 < count; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

} // namespace

Result LoadFromWICMemory(const void* data, size_t size, uint32_t /*flags*/, TexMetadata* metadata,
                         ScratchImage& image)
{
    image.Release();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size == 0)
        return Result::InvalidArg;
    if (size > size_t(INT_MAX) || IsRefusedKind(bytes, size))
        return Result::NotSupported;
    // The decoder reads missing bytes as zeros: a file must hold the pixels it declares.
    if (!HoldsDeclaredPixels(data, size))
        return Result::InvalidData;

    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, int(size), &width, &height, &channels))
        return Result::NotSupported;
    if (width <= 0 || height <= 0 || size_t(width) > Detail::kMaxDimension || size_t(height) > Detail::kMaxDimension)
        return Result::NotSupported;

    const bool grey = channels == 1;
    const bool wide = stbi_is_16_bit_from_memory(bytes, int(size)) != 0;
    const int wanted = grey ? 1 : 4;
    std::unique_ptr<void, StbFree> pixels;
    if (wide)
        pixels.reset(stbi_load_16_from_memory(bytes, int(size), &width, &height, &channels, wanted));
    else
        pixels.reset(stbi_load_from_memory(bytes, int(size), &width, &height, &channels, wanted));
    if (!pixels)
        return Result::InvalidData;

    const uint32_t format = grey ? (wide ? kR16_UNORM : kR8_UNORM) : (wide ? kR16G16B16A16_UNORM : kR8G8B8A8_UNORM);
    if (Result r = image.Initialize2D(format, size_t(width), size_t(height), 1, 1); r != Result::Ok)
        return r;
    const Image* target = image.GetImage(0, 0, 0);
    std::memcpy(target->pixels, pixels.get(), target->slicePitch);
    if (metadata)
        *metadata = image.GetMetadata();
    return Result::Ok;
}

Result SaveToPNGMemory(const Image& image, std::vector<uint8_t>& blob)
{
    blob.clear();
    if (!image.pixels || image.width == 0 || image.height == 0)
        return Result::InvalidArg;
    if (Result r = Detail::ValidateChain(&image, 1, Detail::MetadataOf(image)); r != Result::Ok)
        return r;

    // Formats PNG holds as they are; everything else becomes RGBA8.
    LodePNGColorType colorType = LCT_RGBA;
    unsigned bitDepth = 8;
    size_t outBytesPerTexel = 4;
    switch (image.format) {
    case 28: case 29: break;
    case 87: case 91: break;
    case 88: case 93: colorType = LCT_RGB; outBytesPerTexel = 3; break;
    case 61: colorType = LCT_GREY; outBytesPerTexel = 1; break;
    case 56: colorType = LCT_GREY; bitDepth = 16; outBytesPerTexel = 2; break;
    case 11: bitDepth = 16; outBytesPerTexel = 8; break;
    default: {
        ScratchImage decoded, converted;
        const Image* source = &image;
        if (IsCompressed(image.format)) {
            if (Result r = Decompress(image, 0, decoded); r != Result::Ok)
                return r;
            source = decoded.GetImage(0, 0, 0);
        }
        if (source->format != kR8G8B8A8_UNORM) {
            if (Result r = Convert(*source, kR8G8B8A8_UNORM, TEX_FILTER_DEFAULT, TEX_THRESHOLD_DEFAULT, converted);
                r != Result::Ok)
                return r;
            source = converted.GetImage(0, 0, 0);
        }
        return SaveToPNGMemory(*source, blob);
    }
    }

    const size_t w = image.width, h = image.height;
    std::vector<uint8_t> raw(w * h * outBytesPerTexel);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = image.pixels + y * image.rowPitch;
        uint8_t* dst = raw.data() + y * w * outBytesPerTexel;
        switch (image.format) {
        case 87: case 91:
            for (size_t x = 0; x < w; ++x) {
                dst[4 * x + 0] = src[4 * x + 2];
                dst[4 * x + 1] = src[4 * x + 1];
                dst[4 * x + 2] = src[4 * x + 0];
                dst[4 * x + 3] = src[4 * x + 3];
            }
            break;
        case 88: case 93:
            for (size_t x = 0; x < w; ++x) {
                dst[3 * x + 0] = src[4 * x + 2];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x + 0];
            }
            break;
        default:
            std::memcpy(dst, src, w * outBytesPerTexel);
            if (bitDepth == 16)
                SwapBytes16(dst, w * outBytesPerTexel); // PNG stores 16-bit samples big-endian
            break;
        }
    }

    unsigned char* encoded = nullptr;
    size_t encodedSize = 0;
    const unsigned error = lodepng_encode_memory(&encoded, &encodedSize, raw.data(), unsigned(w), unsigned(h),
                                                 colorType, bitDepth);
    std::unique_ptr<unsigned char, decltype(&std::free)> owner(encoded, &std::free);
    if (error || !encoded)
        return error == 83 ? Result::OutOfMemory : Result::InvalidArg;
    blob.assign(encoded, encoded + encodedSize);
    return Result::Ok;
}

Result SaveToPNGFile(const Image& image, const char* path)
{
    if (!path || !*path)
        return Result::InvalidArg;
    std::vector<uint8_t> blob;
    if (Result r = SaveToPNGMemory(image, blob); r != Result::Ok)
        return r;
    return Detail::WriteWholeFile(path, blob);
}

} // namespace Orvane::TexImg
