#include "Core/Renderer/SaveImageFile.h"

#include "Core/Renderer/BMPLoader.h"
#include "Core/Renderer/ImagePixels.h"
#include "Core/Renderer/JPEGFile.h"
#include "Core/Renderer/PNGFile.h"
#include "Core/Renderer/StbImageIO.h"
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include "Core/Math/Half.h"

#include <openexr.h>

#include <climits>
#include <cstring>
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

// The writer's bytes, kept in memory; the library writes at offsets, not always in order.
struct ExrSink {
    std::vector<uint8_t>* out;
};

int64_t WriteExrBytes(exr_const_context_t, void* user, const void* buffer, uint64_t size, uint64_t offset,
                      exr_stream_error_func_ptr_t)
{
    std::vector<uint8_t>& out = *static_cast<ExrSink*>(user)->out;
    try {
        if (out.size() < offset + size)
            out.resize(offset + size);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(out.data() + offset, buffer, size);
    return static_cast<int64_t>(size);
}

void IgnoreExrError(exr_const_context_t, exr_result_t, const char*) {}

bool EncodeExr(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        return false;
    const uint64_t count = static_cast<uint64_t>(width) * height;
    // Planes in the order the file lists its channels: by name, A, B, G, R; half floats
    // of byte / 255.
    static const char* const kNames[4] = {"A", "B", "G", "R"};
    static const int kSourceComponent[4] = {3, 2, 1, 0};
    std::vector<uint16_t> planes[4];
    try {
        for (auto& plane : planes)
            plane.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c)
            planes[c][i] = FloatToHalf(static_cast<float>(rgba[i * 4 + kSourceComponent[c]]) / 255.0f);
    }

    out.clear();
    ExrSink sink{&out};
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.user_data = &sink;
    init.write_fn = &WriteExrBytes;
    init.error_handler_fn = &IgnoreExrError;
    exr_context_t context = nullptr;
    if (exr_start_write(&context, "memory", EXR_WRITE_FILE_DIRECTLY, &init) != EXR_ERR_SUCCESS)
        return false;
    // Small images gain nothing from compression.
    const exr_compression_t compression =
        width < 16 && height < 16 ? EXR_COMPRESSION_NONE : EXR_COMPRESSION_ZIP;
    int part = 0;
    bool ok = exr_add_part(context, "", EXR_STORAGE_SCANLINE, &part) == EXR_ERR_SUCCESS &&
              exr_initialize_required_attr_simple(context, part, static_cast<int32_t>(width),
                                                  static_cast<int32_t>(height), compression) == EXR_ERR_SUCCESS;
    for (int c = 0; ok && c < 4; ++c)
        ok = exr_add_channel(context, part, kNames[c], EXR_PIXEL_HALF, EXR_PERCEPTUALLY_LOGARITHMIC, 1, 1) ==
             EXR_ERR_SUCCESS;
    ok = ok && exr_write_header(context) == EXR_ERR_SUCCESS;
    int32_t lines = 1;
    ok = ok && exr_get_scanlines_per_chunk(context, part, &lines) == EXR_ERR_SUCCESS && lines > 0;

    exr_encode_pipeline_t encoder{}; // all zero, as the library's initializer
    bool started = false;
    for (int64_t y = 0; ok && y < static_cast<int64_t>(height); y += lines) {
        exr_chunk_info_t chunk;
        ok = exr_write_scanline_chunk_info(context, part, static_cast<int>(y), &chunk) == EXR_ERR_SUCCESS;
        if (ok && !started) {
            ok = exr_encoding_initialize(context, part, &chunk, &encoder) == EXR_ERR_SUCCESS;
            started = ok;
        } else if (ok) {
            ok = exr_encoding_update(context, part, &chunk, &encoder) == EXR_ERR_SUCCESS;
        }
        for (int c = 0; ok && c < encoder.channel_count; ++c) {
            exr_coding_channel_info_t& channel = encoder.channels[c];
            channel.encode_from_ptr = reinterpret_cast<const uint8_t*>(planes[c].data() + y * width);
            channel.user_pixel_stride = 2;
            channel.user_line_stride = static_cast<int32_t>(width * 2);
            channel.user_bytes_per_element = 2;
            channel.user_data_type = EXR_PIXEL_HALF;
        }
        ok = ok && encoder.channel_count == 4 &&
             exr_encoding_choose_default_routines(context, part, &encoder) == EXR_ERR_SUCCESS &&
             exr_encoding_run(context, part, &encoder) == EXR_ERR_SUCCESS;
    }
    if (started)
        exr_encoding_destroy(context, &encoder);
    exr_finish(&context);
    return ok && !out.empty();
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
