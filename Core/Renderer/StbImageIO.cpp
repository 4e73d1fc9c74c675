#include "Core/Renderer/StbImageIO.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "platform/teximg/ImageLimits.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Orvane::Core {

void DecodedPixelsDeleter::operator()(uint8_t* pixels) const
{
    // stb_image, lodepng and our own copies all allocate with malloc.
    std::free(pixels);
}

bool ComputeImageBytes(uint64_t width, uint64_t height, uint64_t channels, uint64_t bitDepth, uint64_t& bytes)
{
    uint64_t bits = 0;
    if (__builtin_mul_overflow(width, height, &bits) || __builtin_mul_overflow(bits, channels, &bits) ||
        __builtin_mul_overflow(bits, bitDepth, &bits))
        return false;
    bytes = bits / 8 + (bits % 8 != 0 ? 1 : 0);
    return bytes <= static_cast<uint64_t>(PTRDIFF_MAX);
}

namespace StbImageIO {

namespace {

// ---- Stream callbacks ------------------------------------------------------------

int ReadCallback(void* user, char* data, int size)
{
    if (size <= 0)
        return 0;
    return static_cast<int>(static_cast<Stream*>(user)->Read(data, static_cast<uint64_t>(size)));
}

void SkipCallback(void* user, int n)
{
    static_cast<Stream*>(user)->Seek(n, SEEK_ORIGIN_CURRENT);
}

int EofCallback(void* user)
{
    return static_cast<Stream*>(user)->IsEOF() ? 1 : 0;
}

const stbi_io_callbacks kStreamCallbacks = {&ReadCallback, &SkipCallback, &EofCallback};

// 1 and 2 channels stay, 3 and 4 become 4; 0 for anything else.
int DeliveredChannels(int channels)
{
    switch (channels) {
    case 1: return 1;
    case 2: return 2;
    case 3:
    case 4: return 4;
    default: return 0;
    }
}

void ZeroRows(uint8_t* destination, uint32_t pitch, uint64_t rowBytes, uint32_t rows)
{
    for (uint32_t y = 0; y < rows; ++y)
        std::memset(destination + static_cast<uint64_t>(y) * pitch, 0, rowBytes);
}

void CopyRows(uint8_t* destination, uint32_t pitch, const uint8_t* pixels, uint64_t rowBytes, uint32_t rows,
              bool swapRedBlue)
{
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* out = destination + static_cast<uint64_t>(y) * pitch;
        const uint8_t* in = pixels + y * rowBytes;
        if (!swapRedBlue) {
            std::memcpy(out, in, rowBytes);
            continue;
        }
        for (uint64_t x = 0; x < rowBytes; x += 4) {
            out[x + 0] = in[x + 2];
            out[x + 1] = in[x + 1];
            out[x + 2] = in[x + 0];
            out[x + 3] = in[x + 3];
        }
    }
}

// An image larger than the limit, or than its file can hold: refused before decoding.
bool RefuseSize(const char* module)
{
    ORV_LOG(1, module) << "image size out of range or larger than its file holds";
    return false;
}

} // namespace

bool Load(Stream& stream, uint8_t* destination, uint32_t pitch, uint32_t width, uint32_t height, bool swapRedBlue,
          const char* module, const char* unknownFormatText, Image& image)
{
    image.pixels.reset();

    const uint64_t streamSize = stream.GetSize();
    const bool holds = TexImg::HoldsDeclaredPixelsAt(
        [&stream](uint64_t offset, void* buffer, size_t count) -> size_t {
            if (stream.Seek(static_cast<int64_t>(offset), SEEK_ORIGIN_BEGIN) != offset)
                return 0;
            return static_cast<size_t>(stream.Read(buffer, count));
        },
        streamSize);
    stream.Seek(0, SEEK_ORIGIN_BEGIN);
    if (!holds)
        return RefuseSize(module);

    int imageWidth = 0, imageHeight = 0, fileChannels = 0;
    const int infoFound = stbi_info_from_callbacks(&kStreamCallbacks, &stream, &imageWidth, &imageHeight, &fileChannels);
    stream.Seek(0, SEEK_ORIGIN_BEGIN);
    if (!infoFound)
        return false;
    if (imageWidth <= 0 || imageHeight <= 0 || uint64_t(imageWidth) > TexImg::kMaxImageSide ||
        uint64_t(imageHeight) > TexImg::kMaxImageSide)
        return RefuseSize(module);

    const int channels = DeliveredChannels(fileChannels);
    if (channels == 0) {
        ORV_LOG(2, module) << unknownFormatText;
        return false;
    }

    const bool wide = stbi_is_16_bit_from_callbacks(&kStreamCallbacks, &stream) != 0;
    stream.Seek(0, SEEK_ORIGIN_BEGIN);

    int decodedChannels = 0;
    DecodedPixels pixels(wide ? reinterpret_cast<uint8_t*>(stbi_load_16_from_callbacks(
                                    &kStreamCallbacks, &stream, &imageWidth, &imageHeight, &decodedChannels, channels))
                              : stbi_load_from_callbacks(&kStreamCallbacks, &stream, &imageWidth, &imageHeight,
                                                         &decodedChannels, channels));
    if (!pixels || imageWidth <= 0 || imageHeight <= 0)
        return false;

    const uint32_t bytesPerPixel = static_cast<uint32_t>(channels) * (wide ? 2u : 1u);
    if (destination != nullptr) {
        if ((width != 0 && width != static_cast<uint32_t>(imageWidth)) ||
            (height != 0 && height != static_cast<uint32_t>(imageHeight))) {
            ZeroRows(destination, pitch, static_cast<uint64_t>(width) * bytesPerPixel, height);
        } else {
            const bool swap = swapRedBlue && !wide && channels == 4;
            CopyRows(destination, pitch, pixels.get(), static_cast<uint64_t>(imageWidth) * bytesPerPixel,
                     static_cast<uint32_t>(imageHeight), swap);
        }
        pixels.reset();
    }

    image.width = static_cast<uint32_t>(imageWidth);
    image.height = static_cast<uint32_t>(imageHeight);
    image.bitsPerPixel = bytesPerPixel * 8;
    image.channels = static_cast<uint32_t>(channels);
    image.pixels = std::move(pixels);
    return true;
}

bool LoadMemory(const void* data, uint64_t size, uint8_t* destination, uint32_t pitch, const char* module,
                const char* unknownFormatText, Image& image)
{
    image.pixels.reset();
    if (data == nullptr || size == 0 || size > static_cast<uint64_t>(INT_MAX))
        return false;
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int length = static_cast<int>(size);

    if (!TexImg::HoldsDeclaredPixels(data, static_cast<size_t>(size)))
        return RefuseSize(module);
    int imageWidth = 0, imageHeight = 0, fileChannels = 0;
    if (!stbi_info_from_memory(bytes, length, &imageWidth, &imageHeight, &fileChannels))
        return false;
    if (imageWidth <= 0 || imageHeight <= 0 || uint64_t(imageWidth) > TexImg::kMaxImageSide ||
        uint64_t(imageHeight) > TexImg::kMaxImageSide)
        return RefuseSize(module);
    const int channels = DeliveredChannels(fileChannels);
    if (channels == 0) {
        ORV_LOG(2, module) << unknownFormatText;
        return false;
    }

    int decodedChannels = 0;
    DecodedPixels pixels(stbi_load_from_memory(bytes, length, &imageWidth, &imageHeight, &decodedChannels, channels));
    if (!pixels || imageWidth <= 0 || imageHeight <= 0)
        return false;

    if (destination != nullptr)
        CopyRows(destination, pitch, pixels.get(), static_cast<uint64_t>(imageWidth) * static_cast<uint32_t>(channels),
                 static_cast<uint32_t>(imageHeight), false);

    image.width = static_cast<uint32_t>(imageWidth);
    image.height = static_cast<uint32_t>(imageHeight);
    image.bitsPerPixel = static_cast<uint32_t>(channels) * 8;
    image.channels = static_cast<uint32_t>(channels);
    return true;
}

namespace {

void AppendCallback(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    if (size > 0)
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

} // namespace

bool WriteTga(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    if (rgba == nullptr || width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX)
        return false;
    // stb_image_write compresses TGA with run lengths (image type 10) unless its global
    // switch was turned off; nothing in the system turns it off.
    return stbi_write_tga_to_func(&AppendCallback, &out, static_cast<int>(width), static_cast<int>(height), 4, rgba) !=
           0;
}

} // namespace StbImageIO
} // namespace Orvane::Core
