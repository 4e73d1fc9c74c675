// OpenEXR layouts other tools write: data windows away from the origin, compressed line
// blocks and tiles. The files are written here with the OpenEXR library itself.
#include "Core/Renderer/EXRLoader.h"
#include "Core/System/MemStream.h"

#include <gtest/gtest.h>
#include <openexr.h>

#include <cstring>
#include <vector>

namespace Orvane::Core {
namespace {

struct Sink {
    std::vector<uint8_t> bytes;
};

int64_t WriteBytes(exr_const_context_t, void* user, const void* buffer, uint64_t size, uint64_t offset,
                   exr_stream_error_func_ptr_t)
{
    auto& out = static_cast<Sink*>(user)->bytes;
    if (out.size() < offset + size)
        out.resize(offset + size);
    std::memcpy(out.data() + offset, buffer, size);
    return static_cast<int64_t>(size);
}

// One float channel "Y" of width x height, value = 10 x row + column, with the data window
// starting at (x0, y0); tiled in tiles of 2 x 2 when asked.
std::vector<uint8_t> WriteExr(int32_t x0, int32_t y0, int32_t width, int32_t height, exr_compression_t compression,
                              bool tiled)
{
    std::vector<float> plane(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            plane[size_t(y) * width + x] = float(10 * y + x);
    Sink sink;
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.user_data = &sink;
    init.write_fn = &WriteBytes;
    exr_context_t context = nullptr;
    EXPECT_EQ(exr_start_write(&context, "test", EXR_WRITE_FILE_DIRECTLY, &init), EXR_ERR_SUCCESS);
    int part = 0;
    EXPECT_EQ(exr_add_part(context, "", tiled ? EXR_STORAGE_TILED : EXR_STORAGE_SCANLINE, &part), EXR_ERR_SUCCESS);
    EXPECT_EQ(exr_initialize_required_attr_simple(context, part, width, height, compression), EXR_ERR_SUCCESS);
    const exr_attr_box2i_t window = {{x0, y0}, {x0 + width - 1, y0 + height - 1}};
    EXPECT_EQ(exr_set_data_window(context, part, &window), EXR_ERR_SUCCESS);
    EXPECT_EQ(exr_add_channel(context, part, "Y", EXR_PIXEL_FLOAT, EXR_PERCEPTUALLY_LINEAR, 1, 1), EXR_ERR_SUCCESS);
    if (tiled) {
        EXPECT_EQ(exr_set_tile_descriptor(context, part, 2, 2, EXR_TILE_ONE_LEVEL, EXR_TILE_ROUND_DOWN),
                  EXR_ERR_SUCCESS);
    }
    EXPECT_EQ(exr_write_header(context), EXR_ERR_SUCCESS);

    exr_encode_pipeline_t encoder{};
    bool started = false;
    auto encode = [&](exr_chunk_info_t& chunk, int32_t x, int32_t y) {
        if (!started)
            EXPECT_EQ(exr_encoding_initialize(context, part, &chunk, &encoder), EXR_ERR_SUCCESS);
        else
            EXPECT_EQ(exr_encoding_update(context, part, &chunk, &encoder), EXR_ERR_SUCCESS);
        started = true;
        encoder.channels[0].encode_from_ptr = reinterpret_cast<const uint8_t*>(&plane[size_t(y) * width + x]);
        encoder.channels[0].user_pixel_stride = 4;
        encoder.channels[0].user_line_stride = width * 4;
        encoder.channels[0].user_bytes_per_element = 4;
        encoder.channels[0].user_data_type = EXR_PIXEL_FLOAT;
        EXPECT_EQ(exr_encoding_choose_default_routines(context, part, &encoder), EXR_ERR_SUCCESS);
        EXPECT_EQ(exr_encoding_run(context, part, &encoder), EXR_ERR_SUCCESS);
    };
    if (tiled) {
        for (int32_t ty = 0; ty < (height + 1) / 2; ++ty) {
            for (int32_t tx = 0; tx < (width + 1) / 2; ++tx) {
                exr_chunk_info_t chunk;
                EXPECT_EQ(exr_write_tile_chunk_info(context, part, tx, ty, 0, 0, &chunk), EXR_ERR_SUCCESS);
                encode(chunk, tx * 2, ty * 2);
            }
        }
    } else {
        int32_t lines = 1;
        EXPECT_EQ(exr_get_scanlines_per_chunk(context, part, &lines), EXR_ERR_SUCCESS);
        for (int32_t y = 0; y < height; y += lines) {
            exr_chunk_info_t chunk;
            EXPECT_EQ(exr_write_scanline_chunk_info(context, part, y0 + y, &chunk), EXR_ERR_SUCCESS);
            encode(chunk, 0, y);
        }
    }
    if (started)
        exr_encoding_destroy(context, &encoder);
    EXPECT_EQ(exr_finish(&context), EXR_ERR_SUCCESS);
    return sink.bytes;
}

TEST(EXRLayoutTest, WindowsAwayFromTheOriginCompressedBlocksAndTilesDecode)
{
    const struct {
        const char* name;
        int32_t x0, y0, width, height;
        exr_compression_t compression;
        bool tiled;
    } cases[] = {
        {"scan lines from the origin", 0, 0, 5, 3, EXR_COMPRESSION_NONE, false},
        {"scan lines from (-7, 1000)", -7, 1000, 5, 3, EXR_COMPRESSION_NONE, false},
        {"zip blocks of 16 lines", 3, -20, 9, 40, EXR_COMPRESSION_ZIP, false},
        {"run-length lines", 0, 0, 6, 4, EXR_COMPRESSION_RLE, false},
        {"piz blocks", -2, -2, 7, 33, EXR_COMPRESSION_PIZ, false},
        {"tiles of 2 x 2", 0, 0, 5, 3, EXR_COMPRESSION_NONE, true},
        {"zip tiles from (4, -9)", 4, -9, 7, 5, EXR_COMPRESSION_ZIP, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = WriteExr(c.x0, c.y0, c.width, c.height, c.compression, c.tiled);
        MemStream stream;
        stream.Attach(file.data(), file.size(), 0);
        EXRLoader loader;
        ASSERT_TRUE(loader.ParseHeader(stream));
        ASSERT_EQ(loader.GetWidth(), uint32_t(c.width));
        ASSERT_EQ(loader.GetHeight(), uint32_t(c.height));
        std::vector<float> pixels(size_t(c.width) * c.height * 4, -1.0f);
        const int32_t channels[4] = {0, -1, -1, -1};
        ASSERT_TRUE(loader.LoadChannelsInto(stream, channels, EXRLoader::PIXEL_TYPE_FLOAT, pixels.data(),
                                            uint32_t(c.width) * 16));
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(pixels[(size_t(y) * c.width + x) * 4], float(10 * y + x)) << x << ", " << y;
    }
}

TEST(EXRLayoutTest, ChunksTooSmallForTheirPixelsAreRefusedAtTheHeader)
{
    // Uncompressed lines whose blocks hold fewer bytes than their pixels: the size field of
    // every block is lowered, the table still points at them.
    std::vector<uint8_t> file = WriteExr(0, 0, 4, 2, EXR_COMPRESSION_NONE, false);
    // Each block: y (4 bytes), size (4 bytes), 16 bytes of pixels; the last two blocks end the file.
    for (size_t block = 0; block < 2; ++block) {
        const size_t at = file.size() - (2 - block) * 24 + 4;
        const int32_t size = 2;
        std::memcpy(&file[at], &size, 4);
    }
    MemStream stream;
    stream.Attach(file.data(), file.size(), 0);
    EXRLoader loader;
    EXPECT_FALSE(loader.ParseHeader(stream));
}

} // namespace
} // namespace Orvane::Core
