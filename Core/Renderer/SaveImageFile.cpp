#include "Core/Renderer/SaveImageFile.h"

#include "Core/Renderer/BMPLoader.h"
#include "Core/Renderer/ImagePixels.h"
#include "Core/Renderer/JPEGFile.h"
#include "Core/Renderer/PNGFile.h"
#include "Core/Renderer/StbImageIO.h"
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include <tinyexr.h>

#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

namespace Orvane::Core {

namespace {

// PNG and JPEG encode into a caller's buffer of fixed size: try a generous first guess
// and grow it until the encoded image fits.
template <typename Encoder>
bool EncodeGrowing(Encoder encode, uint64_t rawBytes, std::vector<uint8_t>& out)
{
    uint64_t capacity = rawBytes + rawBytes / 2 + 4096;
    for (int attempt = 0; attempt < 4; ++attempt, capacity *= 2) {
        try {
            out.resize(capacity);
        } catch (const std::bad_alloc&) {
            return false;
        }
        uint64_t size = capacity;
        if (encode(out.data(), size)) {
            out.resize(size);
            return true;
        }
    }
    return false;
}

bool EncodeExr(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    if (width > INT_MAX || height > INT_MAX)
        return false;
    const uint64_t count = static_cast<uint64_t>(width) * height;
    // Planes in the order the file lists its channels: by name, A, B, G, R.
    static const char* const kNames[4] = {"A", "B", "G", "R"};
    static const int kSourceComponent[4] = {3, 2, 1, 0};
    std::vector<float> planes[4];
    try {
        for (auto& plane : planes)
            plane.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c)
            planes[c][i] = static_cast<float>(rgba[i * 4 + kSourceComponent[c]]) / 255.0f;
    }

    unsigned char* planePointers[4] = {};
    EXRChannelInfo channels[4] = {};
    int pixelTypes[4] = {};
    int requestedTypes[4] = {};
    for (int c = 0; c < 4; ++c) {
        planePointers[c] = reinterpret_cast<unsigned char*>(planes[c].data());
        channels[c].name[0] = kNames[c][0];
        pixelTypes[c] = TINYEXR_PIXELTYPE_FLOAT;    // what we hand over
        requestedTypes[c] = TINYEXR_PIXELTYPE_HALF; // what the file stores
    }

    EXRImage image;
    InitEXRImage(&image);
    image.images = planePointers;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.num_channels = 4;

    EXRHeader header;
    InitEXRHeader(&header);
    header.num_channels = 4;
    header.channels = channels;
    header.pixel_types = pixelTypes;
    header.requested_pixel_types = requestedTypes;
    // Small images gain nothing from compression.
    header.compression_type =
        width < 16 && height < 16 ? TINYEXR_COMPRESSIONTYPE_NONE : TINYEXR_COMPRESSIONTYPE_ZIP;

    unsigned char* encoded = nullptr;
    const char* error = nullptr;
    const size_t size = SaveEXRImageToMemory(&image, &header, &encoded, &error);
    if (error != nullptr)
        FreeEXRErrorMessage(error);
    bool saved = false;
    if (size > 0 && encoded != nullptr) {
        try {
            out.assign(encoded, encoded + size);
            saved = true;
        } catch (const std::bad_alloc&) {
        }
    }
    std::free(encoded);
    return saved;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FileStream file;
    if (!file.Create(path))
        return false;
    const bool written = file.Write(bytes.data(), bytes.size()) == bytes.size();
    file.Close();
    return written;
}

} // namespace

bool SaveImageFile(const std::string& path, const std::string& extension, uint8_t* pixels, uint32_t width,
                   uint32_t height, uint8_t* /*scratch*/, uint64_t /*scratchCapacity*/, bool keepAlpha)
{
    uint64_t rawBytes = 0;
    if (pixels == nullptr || width == 0 || height == 0 || !ComputeImageBytes(width, height, 4, 8, rawBytes))
        return false;

    if (!keepAlpha) {
        for (uint64_t i = 3; i < rawBytes; i += 4)
            pixels[i] = 255;
    }

    std::vector<uint8_t> encoded;
    bool ok = false;
    if (StrICmp(extension, ".png") == 0) {
        PNGFile png;
        png.SetPixels(pixels, width, height, 8, 4);
        ok = EncodeGrowing([&png](uint8_t* out, uint64_t& size) { return png.Encode(out, size); }, rawBytes, encoded);
    } else if (StrICmp(extension, ".jpg") == 0) {
        JPEGFile jpeg;
        jpeg.SetPixels(pixels, width, height, 8, 4);
        ok = EncodeGrowing(
            [&jpeg](uint8_t* out, uint64_t& size) {
                return jpeg.Encode(out, size, 100, JPEGFile::SUBSAMPLING_H2V2, true);
            },
            rawBytes, encoded);
    } else if (StrICmp(extension, ".tga") == 0) {
        ok = StbImageIO::WriteTga(pixels, width, height, encoded);
    } else if (StrICmp(extension, ".bmp") == 0) {
        FileStream file;
        if (!file.Create(path))
            return false;
        const bool saved = BMPLoader::Save(pixels, width, height, file);
        file.Close();
        return saved;
    } else if (StrICmp(extension, ".exr") == 0) {
        ok = EncodeExr(pixels, width, height, encoded);
    } else {
        return false;
    }
    return ok && !encoded.empty() && WriteFile(path, encoded);
}

} // namespace Orvane::Core
