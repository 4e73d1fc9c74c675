#include "Core/Renderer/JPEGFile.h"

#include "Core/Renderer/ImagePixels.h"
#include "platform/teximg/ImageLimits.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace Orvane::Core {

namespace {

// ---- libjpeg plumbing ---------------------------------------------------------------
// libjpeg reports fatal errors through error_exit, which must not return: we jump back
// to the call that started the work. The functions holding a setjmp own no C++ objects.

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (corrupt but decodable data) are not printed.
void OutputMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& errors)
{
    jpeg_std_error(&errors.base);
    errors.base.error_exit = &ErrorExit;
    errors.base.output_message = &OutputMessage;
}

struct DecodeJob {
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    uint8_t* output = nullptr; // null: read the header only
    uint32_t outputChannels = 0;
    uint32_t expectedWidth = 0; // the size the output was made for
    uint32_t expectedHeight = 0;
    // Filled from the header.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t components = 0;
};

J_COLOR_SPACE OutputColourSpace(uint32_t channels)
{
    switch (channels) {
    case 1: return JCS_GRAYSCALE;
    case 3: return JCS_RGB;
    default: return JCS_EXT_RGBA;
    }
}

bool RunDecode(DecodeJob& job)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = &errors.base;
    InstallErrorManager(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, job.data, job.size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    job.width = info.image_width;
    job.height = info.image_height;
    job.components = static_cast<uint32_t>(info.num_components);

    bool decoded = true;
    if (job.output != nullptr && (job.width != job.expectedWidth || job.height != job.expectedHeight)) {
        decoded = false;
    } else if (job.output != nullptr) {
        info.out_color_space = OutputColourSpace(job.outputChannels);
        jpeg_start_decompress(&info);
        if (info.output_width != job.width || info.output_height != job.height ||
            static_cast<uint32_t>(info.output_components) != job.outputChannels) {
            decoded = false;
        } else {
            const uint64_t rowBytes = static_cast<uint64_t>(job.width) * job.outputChannels;
            while (info.output_scanline < info.output_height) {
                JSAMPROW row = job.output + info.output_scanline * rowBytes;
                jpeg_read_scanlines(&info, &row, 1);
            }
            jpeg_finish_decompress(&info);
        }
    }
    jpeg_destroy_decompress(&info);
    return decoded;
}

struct EncodeJob {
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    int quality = 0;
    int horizontalSampling = 1; // luminance sampling factors
    int verticalSampling = 1;
    bool optimise = false;
    // The compressed bytes, allocated by libjpeg with malloc.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool RunEncode(EncodeJob& job)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = &errors.base;
    InstallErrorManager(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job.buffer, &job.size);
    info.image_width = job.width;
    info.image_height = job.height;
    info.input_components = static_cast<int>(job.channels);
    info.in_color_space = job.channels == 1 ? JCS_GRAYSCALE : job.channels == 3 ? JCS_RGB : JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job.quality, TRUE);
    if (job.channels != 1) {
        info.comp_info[0].h_samp_factor = job.horizontalSampling;
        info.comp_info[0].v_samp_factor = job.verticalSampling;
        for (int c = 1; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    info.optimize_coding = job.optimise ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    const uint64_t rowBytes = static_cast<uint64_t>(job.width) * job.channels;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(job.pixels) + info.next_scanline * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

// ---- JPEGFile -----------------------------------------------------------------------

JPEGFile::~JPEGFile()
{
    ReleasePixels();
}

void JPEGFile::ReleasePixels()
{
    if (m_owned)
        delete[] m_pixels;
    m_pixels = nullptr;
    m_capacity = 0;
    m_owned = false;
}

void JPEGFile::SetPixels(void* pixels, uint32_t width, uint32_t height, uint32_t bitDepth, uint32_t channels)
{
    ReleasePixels();
    m_pixels = static_cast<uint8_t*>(pixels);
    m_width = width;
    m_height = height;
    m_bitDepth = bitDepth;
    m_channels = channels;
    uint64_t bytes = 0;
    m_capacity = ComputeImageBytes(width, height, channels, bitDepth, bytes) ? bytes : 0;
}

bool JPEGFile::Encode(void* output, uint64_t& size, int32_t quality, int32_t subsampling, bool twoPass)
{
    if (m_pixels == nullptr || output == nullptr || m_bitDepth != 8 || m_width == 0 || m_height == 0)
        return false;
    if (m_channels != 1 && m_channels != 3 && m_channels != 4)
        return false;
    if (quality < 1 || quality > 100 || subsampling < SUBSAMPLING_CHOOSE || subsampling > SUBSAMPLING_H2V2)
        return false;
    uint64_t bytes = 0;
    if (!ComputeImageBytes(m_width, m_height, m_channels, 8, bytes) || bytes > m_capacity)
        return false;

    EncodeJob job;
    job.pixels = m_pixels;
    job.width = m_width;
    job.height = m_height;
    job.channels = m_channels;
    job.quality = quality;
    job.optimise = twoPass;
    if (subsampling == SUBSAMPLING_CHOOSE || subsampling == SUBSAMPLING_H2V2) {
        job.horizontalSampling = 2;
        job.verticalSampling = 2;
    } else if (subsampling == SUBSAMPLING_H2V1) {
        job.horizontalSampling = 2;
    }
    const bool encoded = RunEncode(job);
    const bool fits = encoded && job.size <= size;
    if (fits) {
        std::memcpy(output, job.buffer, job.size);
        size = job.size;
    }
    std::free(job.buffer);
    return fits;
}

bool JPEGFile::ParseHeader(const void* data, uint64_t size)
{
    if (data == nullptr || size == 0)
        return false;
    DecodeJob job;
    job.data = static_cast<const unsigned char*>(data);
    job.size = size;
    if (!RunDecode(job) || (job.components != 1 && job.components != 3) || job.width > TexImg::kMaxImageSide ||
        job.height > TexImg::kMaxImageSide)
        return false;
    m_width = job.width;
    m_height = job.height;
    m_channels = job.components;
    m_bitDepth = 8;
    return true;
}

bool JPEGFile::DecodePixels(const void* data, uint64_t size)
{
    if (data == nullptr || size == 0 || m_bitDepth != 8)
        return false;
    if (m_channels != 1 && m_channels != 3 && m_channels != 4)
        return false;
    uint64_t bytes = 0;
    if (!ComputeImageBytes(m_width, m_height, m_channels, 8, bytes) || bytes == 0)
        return false;
    if (m_pixels != nullptr && !m_owned && m_capacity < bytes)
        return false;
    if (m_pixels == nullptr || (m_owned && m_capacity < bytes)) {
        ReleasePixels();
        m_pixels = new (std::nothrow) uint8_t[bytes];
        if (m_pixels == nullptr)
            return false;
        m_capacity = bytes;
        m_owned = true;
    }

    DecodeJob job;
    job.data = static_cast<const unsigned char*>(data);
    job.size = size;
    job.output = m_pixels;
    job.outputChannels = m_channels;
    job.expectedWidth = m_width;
    job.expectedHeight = m_height;
    if (!RunDecode(job))
        return false;
    m_width = job.width;
    m_height = job.height;
    m_channels = job.components;
    return true;
}

bool JPEGFile::Decode(const void* data, uint64_t size)
{
    return ParseHeader(data, size) && DecodePixels(data, size);
}

bool JPEGFile::DecodeInto(const void* data, uint64_t size, void* destination, uint64_t capacity)
{
    if (!ParseHeader(data, size))
        return false;
    ReleasePixels();
    m_pixels = static_cast<uint8_t*>(destination);
    m_capacity = destination != nullptr ? capacity : 0;
    return DecodePixels(data, size);
}

} // namespace Orvane::Core
