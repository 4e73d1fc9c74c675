#include "Core/Renderer/Hap.h"

#include <snappy-c.h>

#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace Orvane::Core {

namespace {

// ---- Frame layout -------------------------------------------------------------------

// Texture formats in the low nibble of a texture section's type.
enum : uint8_t {
    kFormatRGBDXT1 = 0xB,
    kFormatRGBADXT5 = 0xE,
    kFormatYCoCgDXT5 = 0xF,
    kFormatARGTC1 = 0x1,
    kFormatRGBABPTC = 0xC,
    kFormatRGBBPTCUnsignedFloat = 0x2,
    kFormatRGBBPTCSignedFloat = 0x3,
};

// Second-stage compressors in the high nibble (and in the chunk compressor table).
enum : uint8_t {
    kCompressorNone = 0xA,
    kCompressorSnappy = 0xB,
    kCompressorComplex = 0xC,
};

// Other section types.
enum : uint8_t {
    kSectionDecodeInstructions = 0x01,
    kSectionChunkCompressorTable = 0x02,
    kSectionChunkSizeTable = 0x03,
    kSectionChunkOffsetTable = 0x04,
    kSectionMultipleImages = 0x0D,
};

constexpr uint32_t kMaxShortLength = 0xFFFFFF;

uint32_t ReadU24(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

uint32_t ReadHapU32(const uint8_t* p)
{
    return ReadU24(p) | uint32_t(p[3]) << 24;
}

struct Section {
    const uint8_t* data = nullptr; // the section's contents, after its header
    uint64_t length = 0;           // of the contents
    uint64_t total = 0;            // header and contents
    uint8_t type = 0;
};

// Reads the section that starts at `data`, which holds `available` bytes; the section
// must lie entirely inside them.
bool ReadSection(const uint8_t* data, uint64_t available, Section& section)
{
    if (available < 4)
        return false;
    uint64_t headerLength = 4;
    uint64_t length = ReadU24(data);
    if (length == 0) {
        if (available < 8)
            return false;
        length = ReadHapU32(data + 4);
        headerLength = 8;
    }
    if (length > available - headerLength)
        return false;
    section.data = data + headerLength;
    section.length = length;
    section.total = headerLength + length;
    section.type = data[3];
    return true;
}

uint32_t TextureFormatOf(uint8_t format)
{
    switch (format) {
    case kFormatRGBDXT1: return HapTextureFormat_RGB_DXT1;
    case kFormatRGBADXT5: return HapTextureFormat_RGBA_DXT5;
    case kFormatYCoCgDXT5: return HapTextureFormat_YCoCg_DXT5;
    case kFormatARGTC1: return HapTextureFormat_A_RGTC1;
    case kFormatRGBABPTC: return HapTextureFormat_RGBA_BPTC_UNORM;
    case kFormatRGBBPTCUnsignedFloat: return HapTextureFormat_RGB_BPTC_UNSIGNED_FLOAT;
    case kFormatRGBBPTCSignedFloat: return HapTextureFormat_RGB_BPTC_SIGNED_FLOAT;
    default: return 0;
    }
}

// The texture section of the given index: the frame's one section, or one of the
// sections inside a multiple-image section.
uint32_t FindTexture(const uint8_t* frame, uint64_t frameBytes, uint32_t index, Section& texture)
{
    Section top;
    if (!ReadSection(frame, frameBytes, top))
        return HapResult_Bad_Frame;
    if (top.type != kSectionMultipleImages) {
        if (index != 0)
            return HapResult_Bad_Arguments;
        texture = top;
        return HapResult_No_Error;
    }
    uint64_t offset = 0;
    for (uint32_t i = 0; offset < top.length; ++i) {
        Section inner;
        if (!ReadSection(top.data + offset, top.length - offset, inner))
            return HapResult_Bad_Frame;
        if (i == index) {
            texture = inner;
            return HapResult_No_Error;
        }
        offset += inner.total;
    }
    return HapResult_Bad_Arguments;
}

// ---- Chunk decoding -----------------------------------------------------------------

struct Chunk {
    const uint8_t* input = nullptr;
    uint64_t inputBytes = 0;
    uint8_t* output = nullptr;
    uint64_t outputBytes = 0; // the decompressed size the chunk must yield
    uint8_t compressor = 0;
    uint32_t result = HapResult_Internal_Error;
};

// Decompressed size of a chunk, or false when its data cannot be a chunk of that kind.
bool DecompressedSize(uint8_t compressor, const uint8_t* data, uint64_t bytes, uint64_t& size)
{
    if (compressor == kCompressorNone) {
        size = bytes;
        return true;
    }
    if (compressor != kCompressorSnappy)
        return false;
    size_t length = 0;
    if (snappy_uncompressed_length(reinterpret_cast<const char*>(data), bytes, &length) != SNAPPY_OK)
        return false;
    size = length;
    return true;
}

uint32_t DecodeChunk(Chunk& chunk)
{
    if (chunk.compressor == kCompressorNone) {
        if (chunk.inputBytes > 0)
            std::memcpy(chunk.output, chunk.input, chunk.inputBytes);
        return HapResult_No_Error;
    }
    size_t length = chunk.outputBytes;
    if (snappy_uncompress(reinterpret_cast<const char*>(chunk.input), chunk.inputBytes,
                          reinterpret_cast<char*>(chunk.output), &length) != SNAPPY_OK ||
        length != chunk.outputBytes)
        return HapResult_Bad_Frame;
    return HapResult_No_Error;
}

void DecodeChunkWork(void* p, unsigned int index)
{
    Chunk& chunk = static_cast<Chunk*>(p)[index];
    chunk.result = DecodeChunk(chunk);
}

// A texture section of the complex kind: a decode-instructions section, then the
// chunks' data; chunk offsets count from the end of the instructions.
uint32_t DecodeChunked(const Section& texture, HapDecodeCallback callback, void* info, uint8_t* output,
                       uint64_t outputBytes, uint64_t& used)
{
    Section instructions;
    if (!ReadSection(texture.data, texture.length, instructions) || instructions.type != kSectionDecodeInstructions)
        return HapResult_Bad_Frame;
    const uint8_t* chunkData = texture.data + instructions.total;
    const uint64_t chunkDataBytes = texture.length - instructions.total;

    const uint8_t* compressors = nullptr;
    const uint8_t* sizes = nullptr;
    const uint8_t* offsets = nullptr;
    uint64_t chunkCount = 0;
    for (uint64_t offset = 0; offset < instructions.length;) {
        Section entry;
        if (!ReadSection(instructions.data + offset, instructions.length - offset, entry))
            return HapResult_Bad_Frame;
        offset += entry.total;
        uint64_t count = 0;
        switch (entry.type) {
        case kSectionChunkCompressorTable:
            compressors = entry.data;
            count = entry.length;
            break;
        case kSectionChunkSizeTable:
        case kSectionChunkOffsetTable:
            if (entry.length % 4 != 0)
                return HapResult_Bad_Frame;
            (entry.type == kSectionChunkSizeTable ? sizes : offsets) = entry.data;
            count = entry.length / 4;
            break;
        default: continue; // sections of later format versions are skipped
        }
        if (chunkCount != 0 && count != chunkCount)
            return HapResult_Bad_Frame;
        chunkCount = count;
    }
    if (compressors == nullptr || sizes == nullptr || chunkCount == 0 || chunkCount > UINT32_MAX)
        return HapResult_Bad_Frame;

    std::vector<Chunk> chunks;
    try {
        chunks.resize(chunkCount);
    } catch (const std::exception&) {
        return HapResult_Internal_Error;
    }
    uint64_t runningInput = 0;
    uint64_t runningOutput = 0;
    for (uint64_t i = 0; i < chunkCount; ++i) {
        Chunk& chunk = chunks[i];
        chunk.compressor = compressors[i];
        chunk.inputBytes = ReadHapU32(sizes + i * 4);
        const uint64_t start = offsets != nullptr ? ReadHapU32(offsets + i * 4) : runningInput;
        if (start > chunkDataBytes || chunk.inputBytes > chunkDataBytes - start)
            return HapResult_Bad_Frame;
        chunk.input = chunkData + start;
        runningInput = start + chunk.inputBytes;
        if (!DecompressedSize(chunk.compressor, chunk.input, chunk.inputBytes, chunk.outputBytes))
            return HapResult_Bad_Frame;
        if (chunk.outputBytes > outputBytes - runningOutput)
            return HapResult_Buffer_Too_Small;
        chunk.output = output + runningOutput;
        runningOutput += chunk.outputBytes;
    }

    if (callback != nullptr) {
        callback(&DecodeChunkWork, chunks.data(), static_cast<unsigned int>(chunkCount), info);
    } else {
        for (uint64_t i = 0; i < chunkCount; ++i)
            DecodeChunkWork(chunks.data(), static_cast<unsigned int>(i));
    }
    for (const Chunk& chunk : chunks) {
        if (chunk.result != HapResult_No_Error)
            return chunk.result;
    }
    used = runningOutput;
    return HapResult_No_Error;
}

// ---- Encoding -----------------------------------------------------------------------

uint64_t HeaderLength(uint64_t length)
{
    return length == 0 || length > kMaxShortLength ? 8 : 4;
}

void WriteHeader(uint8_t* out, uint64_t length, uint8_t type)
{
    if (HeaderLength(length) == 4) {
        out[0] = uint8_t(length);
        out[1] = uint8_t(length >> 8);
        out[2] = uint8_t(length >> 16);
        out[3] = type;
        return;
    }
    out[0] = out[1] = out[2] = 0;
    out[3] = type;
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(length >> (8 * i));
}

uint64_t EncodeTexture(uint8_t format, const void* input, uint64_t inputBytes, void* output, uint64_t outputBytes)
{
    if (input == nullptr || output == nullptr || inputBytes == 0 || inputBytes > UINT32_MAX)
        return 0;
    std::vector<char> compressed;
    try {
        compressed.resize(snappy_max_compressed_length(inputBytes));
    } catch (const std::exception&) {
        return 0;
    }
    size_t compressedBytes = compressed.size();
    const bool shrunk = snappy_compress(static_cast<const char*>(input), inputBytes, compressed.data(),
                                        &compressedBytes) == SNAPPY_OK &&
                        compressedBytes < inputBytes;
    const uint8_t compressor = shrunk ? kCompressorSnappy : kCompressorNone;
    const void* payload = shrunk ? static_cast<const void*>(compressed.data()) : input;
    const uint64_t payloadBytes = shrunk ? compressedBytes : inputBytes;

    const uint64_t headerBytes = HeaderLength(payloadBytes);
    if (outputBytes < headerBytes || payloadBytes > outputBytes - headerBytes)
        return 0;
    auto* out = static_cast<uint8_t*>(output);
    WriteHeader(out, payloadBytes, uint8_t(compressor << 4 | format));
    std::memcpy(out + headerBytes, payload, payloadBytes);
    return headerBytes + payloadBytes;
}

} // namespace

uint32_t HapDecode(const void* input, uint64_t inputBytes, uint32_t index, HapDecodeCallback callback, void* info,
                   void* output, uint64_t outputBytes, uint64_t* outputBytesUsed, uint32_t* outputTextureFormat)
{
    if (input == nullptr || output == nullptr || outputBytesUsed == nullptr || outputTextureFormat == nullptr)
        return HapResult_Bad_Arguments;

    Section texture;
    const uint32_t found = FindTexture(static_cast<const uint8_t*>(input), inputBytes, index, texture);
    if (found != HapResult_No_Error)
        return found;

    const uint32_t format = TextureFormatOf(texture.type & 0x0F);
    if (format == 0)
        return HapResult_Bad_Frame;

    auto* out = static_cast<uint8_t*>(output);
    uint64_t used = 0;
    switch (texture.type >> 4) {
    case kCompressorNone:
        if (texture.length > outputBytes)
            return HapResult_Buffer_Too_Small;
        if (texture.length > 0)
            std::memcpy(out, texture.data, texture.length);
        used = texture.length;
        break;
    case kCompressorSnappy: {
        Chunk chunk;
        chunk.compressor = kCompressorSnappy;
        chunk.input = texture.data;
        chunk.inputBytes = texture.length;
        chunk.output = out;
        if (!DecompressedSize(kCompressorSnappy, chunk.input, chunk.inputBytes, chunk.outputBytes))
            return HapResult_Bad_Frame;
        if (chunk.outputBytes > outputBytes)
            return HapResult_Buffer_Too_Small;
        const uint32_t result = DecodeChunk(chunk);
        if (result != HapResult_No_Error)
            return result;
        used = chunk.outputBytes;
        break;
    }
    case kCompressorComplex: {
        const uint32_t result = DecodeChunked(texture, callback, info, out, outputBytes, used);
        if (result != HapResult_No_Error)
            return result;
        break;
    }
    default: return HapResult_Bad_Frame;
    }
    *outputBytesUsed = used;
    *outputTextureFormat = format;
    return HapResult_No_Error;
}

uint64_t HapEncodeDXT1(const void* input, uint64_t inputBytes, void* output, uint64_t outputBytes)
{
    return EncodeTexture(kFormatRGBDXT1, input, inputBytes, output, outputBytes);
}

uint64_t HapEncodeDXT5(const void* input, uint64_t inputBytes, void* output, uint64_t outputBytes)
{
    return EncodeTexture(kFormatRGBADXT5, input, inputBytes, output, outputBytes);
}

uint64_t HapEncodeYCoCg(const void* input, uint64_t inputBytes, void* output, uint64_t outputBytes)
{
    return EncodeTexture(kFormatYCoCgDXT5, input, inputBytes, output, outputBytes);
}

} // namespace Orvane::Core
