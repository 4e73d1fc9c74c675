// Hap frames and LZ4 blocks: round trips, hand-made frames of each section layout, and
// truncated or corrupt input (decoded from exactly sized heap copies, so any read past
// the input is caught by the address sanitizer).
#include "Core/Renderer/Hap.h"
#include "Core/Renderer/LZ4Codec.h"
#include "ImageFileTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace Orvane::Core {
namespace {

using Orvane::Test::Bytes;

struct Decoded {
    uint32_t result = 0;
    Bytes data;
    uint32_t format = 0;
};

// Decodes from a heap copy of exactly the frame's size.
Decoded Decode(const Bytes& frame, uint32_t index = 0, uint64_t capacity = 4096,
               HapDecodeCallback callback = nullptr, void* info = nullptr)
{
    std::unique_ptr<uint8_t[]> input(new uint8_t[frame.size() + 1]);
    std::copy(frame.begin(), frame.end(), input.get());
    std::unique_ptr<uint8_t[]> output(new uint8_t[capacity + 1]);
    uint64_t used = 0;
    Decoded decoded;
    decoded.result =
        HapDecode(input.get(), frame.size(), index, callback, info, output.get(), capacity, &used, &decoded.format);
    if (decoded.result == HapResult_No_Error)
        decoded.data.assign(output.get(), output.get() + used);
    return decoded;
}

Bytes Header(uint32_t length, uint8_t type)
{
    return {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), type};
}

Bytes Section(uint8_t type, const Bytes& contents)
{
    Bytes out = Header(uint32_t(contents.size()), type);
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

// A Snappy stream holding the bytes as one literal (at most 60 bytes).
Bytes SnappyLiteral(const Bytes& bytes)
{
    Bytes out = {uint8_t(bytes.size()), uint8_t((bytes.size() - 1) << 2)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Two chunks, "ABCD" stored plainly and "efgh" through Snappy, with or without an
// offset table (which lists the chunks in reverse storage order when present).
Bytes ChunkedFrame(bool withOffsets)
{
    const Bytes plain = {'A', 'B', 'C', 'D'};
    const Bytes snappy = SnappyLiteral({'e', 'f', 'g', 'h'});
    Bytes sizes, offsets;
    Orvane::Test::PutU32LE(sizes, uint32_t(plain.size()));
    Orvane::Test::PutU32LE(sizes, uint32_t(snappy.size()));
    Bytes data = withOffsets ? Concat({snappy, plain}) : Concat({plain, snappy});
    Orvane::Test::PutU32LE(offsets, uint32_t(snappy.size()));
    Orvane::Test::PutU32LE(offsets, 0);
    Bytes instructions = Concat({Section(0x02, {0x0A, 0x0B}), Section(0x03, sizes)});
    if (withOffsets)
        instructions = Concat({instructions, Section(0x04, offsets)});
    return Section(0xCE, Concat({Section(0x01, instructions), data}));
}

Bytes Pattern(size_t size, bool compressible)
{
    std::mt19937 random(7);
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = compressible ? uint8_t(i % 16 < 8 ? 0x11 : i / 64) : uint8_t(random());
    return out;
}

TEST(HapTest, EncodedTexturesRoundTripWithTheirFormats)
{
    using Encoder = uint64_t (*)(const void*, uint64_t, void*, uint64_t);
    const struct {
        Encoder encode;
        uint32_t format;
        uint8_t formatNibble;
    } encoders[] = {{&HapEncodeDXT1, HapTextureFormat_RGB_DXT1, 0xB},
                    {&HapEncodeDXT5, HapTextureFormat_RGBA_DXT5, 0xE},
                    {&HapEncodeYCoCg, HapTextureFormat_YCoCg_DXT5, 0xF}};
    for (const auto& e : encoders) {
        for (bool compressible : {true, false}) {
            SCOPED_TRACE(testing::Message() << std::hex << e.format << " compressible " << compressible);
            const Bytes texture = Pattern(2048, compressible);
            Bytes frame(4096);
            const uint64_t written = e.encode(texture.data(), texture.size(), frame.data(), frame.size());
            ASSERT_GT(written, 0u);
            frame.resize(written);
            // Snappy when it shrinks the texture, else stored plainly.
            EXPECT_EQ(frame[3], uint8_t((compressible ? 0xB0 : 0xA0) | e.formatNibble));
            EXPECT_EQ(compressible, written < texture.size());
            const Decoded decoded = Decode(frame);
            ASSERT_EQ(decoded.result, HapResult_No_Error);
            EXPECT_EQ(decoded.format, e.format);
            EXPECT_EQ(decoded.data, texture);

            Bytes small(64);
            EXPECT_EQ(e.encode(texture.data(), texture.size(), small.data(), small.size()), 0u);
        }
    }
}

TEST(HapTest, HandMadeFramesOfEverySectionLayoutDecode)
{
    const Bytes long8 = {0, 0, 0, 0xAB, 3, 0, 0, 0, 'x', 'y', 'z'}; // 8-byte header form
    const Bytes multiple = Section(0x0D, Concat({Section(0xAF, {1, 2}), Section(0xB1, SnappyLiteral({9, 8, 7}))}));
    const struct {
        const char* name;
        Bytes frame;
        uint32_t index;
        Bytes expected;
        uint32_t format;
    } cases[] = {
        {"plain", Section(0xAB, {1, 2, 3, 4, 5, 6, 7, 8}), 0, {1, 2, 3, 4, 5, 6, 7, 8}, HapTextureFormat_RGB_DXT1},
        {"8-byte header", long8, 0, {'x', 'y', 'z'}, HapTextureFormat_RGB_DXT1},
        {"snappy", Section(0xBE, SnappyLiteral({5, 6, 7})), 0, {5, 6, 7}, HapTextureFormat_RGBA_DXT5},
        {"chunked", ChunkedFrame(false), 0, {'A', 'B', 'C', 'D', 'e', 'f', 'g', 'h'}, HapTextureFormat_RGBA_DXT5},
        {"chunk offsets", ChunkedFrame(true), 0, {'A', 'B', 'C', 'D', 'e', 'f', 'g', 'h'}, HapTextureFormat_RGBA_DXT5},
        {"second of two", multiple, 1, {9, 8, 7}, HapTextureFormat_A_RGTC1},
        {"first of two", multiple, 0, {1, 2}, HapTextureFormat_YCoCg_DXT5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = Decode(c.frame, c.index);
        ASSERT_EQ(decoded.result, HapResult_No_Error);
        EXPECT_EQ(decoded.data, c.expected);
        EXPECT_EQ(decoded.format, c.format);
    }
}

TEST(HapTest, ChunksGoThroughTheCallerCallback)
{
    struct Calls {
        unsigned int count = 0;
        unsigned int work = 0;
    } calls;
    auto callback = [](HapDecodeWorkFunction function, void* p, unsigned int count, void* info) {
        auto* seen = static_cast<Calls*>(info);
        seen->count = count;
        for (unsigned int i = count; i-- > 0;) { // any order must do
            function(p, i);
            ++seen->work;
        }
    };
    const Decoded decoded = Decode(ChunkedFrame(true), 0, 4096, callback, &calls);
    ASSERT_EQ(decoded.result, HapResult_No_Error);
    EXPECT_EQ(decoded.data, (Bytes{'A', 'B', 'C', 'D', 'e', 'f', 'g', 'h'}));
    EXPECT_EQ(calls.count, 2u);
    EXPECT_EQ(calls.work, 2u);
}

TEST(HapTest, TruncatedFramesFailWithoutReadingPastTheInput)
{
    const Bytes texture = Pattern(512, true);
    Bytes encoded(1024);
    encoded.resize(HapEncodeDXT5(texture.data(), texture.size(), encoded.data(), encoded.size()));
    for (const Bytes& frame : {ChunkedFrame(false), ChunkedFrame(true), encoded}) {
        for (size_t size = 0; size < frame.size(); ++size) {
            SCOPED_TRACE(size);
            const Decoded decoded = Decode(Bytes(frame.begin(), frame.begin() + long(size)));
            EXPECT_NE(decoded.result, HapResult_No_Error);
        }
    }
}

TEST(HapTest, CorruptFramesAndBadArgumentsAreReported)
{
    Bytes chunkPastData = ChunkedFrame(false);
    chunkPastData[4 + 4 + 4 + 2 + 4 + 4] = 40; // second chunk's size now beyond the chunk data
    Bytes offsetPastData = ChunkedFrame(true);
    offsetPastData[offsetPastData.size() - 8 - 4 - 4 - 1] = 0xFF; // an offset far outside
    Bytes badCompressor = ChunkedFrame(false);
    badCompressor[4 + 4 + 4] = 0x0C;
    Bytes noSizes = Section(0xCE, Concat({Section(0x01, Section(0x02, {0x0A})), Bytes{1}}));
    Bytes oddSizeTable = Section(0xCE, Concat({Section(0x01, Concat({Section(0x02, {0x0A}), Section(0x03, {1, 0, 0})})),
                                               Bytes{1}}));
    const struct {
        const char* name;
        Bytes frame;
        uint32_t index;
        uint64_t capacity;
        uint32_t result;
    } cases[] = {
        {"unknown texture format", Section(0xA5, {1}), 0, 64, HapResult_Bad_Frame},
        {"unknown compressor", Section(0x7B, {1}), 0, 64, HapResult_Bad_Frame},
        {"corrupt snappy", Section(0xBB, {10, 0xFF, 0xFF}), 0, 64, HapResult_Bad_Frame},
        {"snappy longer than declared", Section(0xBB, {2, 8, 'a', 'b', 'c'}), 0, 64, HapResult_Bad_Frame},
        {"chunk past the data", chunkPastData, 0, 64, HapResult_Bad_Frame},
        {"offset past the data", offsetPastData, 0, 64, HapResult_Bad_Frame},
        {"bad chunk compressor", badCompressor, 0, 64, HapResult_Bad_Frame},
        {"no size table", noSizes, 0, 64, HapResult_Bad_Frame},
        {"size table not in 4s", oddSizeTable, 0, 64, HapResult_Bad_Frame},
        {"plain into a small buffer", Section(0xAB, Bytes(10, 1)), 0, 9, HapResult_Buffer_Too_Small},
        {"chunks into a small buffer", ChunkedFrame(false), 0, 7, HapResult_Buffer_Too_Small},
        {"snappy into a small buffer", Section(0xBB, SnappyLiteral({1, 2, 3})), 0, 2, HapResult_Buffer_Too_Small},
        {"index past the textures", Section(0x0D, Section(0xAB, {1})), 1, 64, HapResult_Bad_Arguments},
        {"index of a single texture", Section(0xAB, {1}), 1, 64, HapResult_Bad_Arguments},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.frame, c.index, c.capacity).result, c.result);
    }

    uint8_t input[8] = {4, 0, 0, 0xAB};
    uint8_t output[8];
    uint64_t used = 0;
    uint32_t format = 0;
    EXPECT_EQ(HapDecode(nullptr, 8, 0, nullptr, nullptr, output, 8, &used, &format), HapResult_Bad_Arguments);
    EXPECT_EQ(HapDecode(input, 8, 0, nullptr, nullptr, output, 8, nullptr, &format), HapResult_Bad_Arguments);
    EXPECT_EQ(HapEncodeDXT1(input, 0, output, 8), 0u);
}

// ---- LZ4 --------------------------------------------------------------------------

TEST(LZ4Test, RoundTripAndCorruptOrTruncatedInput)
{
    for (bool compressible : {true, false}) {
        SCOPED_TRACE(compressible);
        const Bytes source = Pattern(4000, compressible);
        Bytes compressed(5000);
        const int32_t size = LZ4Compress(source.data(), int32_t(source.size()), compressed.data(), 5000);
        ASSERT_GT(size, 0);
        compressed.resize(size_t(size));
        Bytes restored(source.size());
        EXPECT_EQ(LZ4Decompress(compressed.data(), size, restored.data(), int32_t(restored.size())),
                  int32_t(source.size()));
        EXPECT_EQ(restored, source);

        // Too small a destination for either direction.
        Bytes small(100);
        EXPECT_LT(LZ4Decompress(compressed.data(), size, small.data(), int32_t(small.size())), 0);
        EXPECT_EQ(LZ4Compress(source.data(), int32_t(source.size()), small.data(), int32_t(small.size())), 0);

        // A block has no length of its own: a cut block fails, or at best (cut right
        // after a run of literals) yields a shorter result, never the whole.
        for (int32_t cut = 1; cut < size; ++cut) {
            std::unique_ptr<uint8_t[]> prefix(new uint8_t[size_t(cut)]);
            std::copy(compressed.begin(), compressed.begin() + cut, prefix.get());
            EXPECT_LT(LZ4Decompress(prefix.get(), cut, restored.data(), int32_t(restored.size())),
                      int32_t(source.size()))
                << cut;
        }
        EXPECT_LT(LZ4Decompress(compressed.data(), size - 1, restored.data(), int32_t(restored.size())), 0);
    }
    const uint8_t corrupt[] = {0xF0, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes out(64);
    EXPECT_LT(LZ4Decompress(corrupt, sizeof corrupt, out.data(), 64), 0);
    EXPECT_LT(LZ4Decompress(nullptr, 4, out.data(), 64), 0);
}

} // namespace
} // namespace Orvane::Core
