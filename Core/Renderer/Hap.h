#pragma once
// Hap video frames: decoding of any single-texture or multi-texture frame (plain,
// Snappy-compressed or chunked) and encoding of one texture into one Snappy chunk.
//
// A frame is a tree of sections. Each section starts with a 4-byte header: a 24-bit
// little-endian length and a type byte; a length field of 0 means an 8-byte header
// whose last four bytes hold the 32-bit length. A texture section's type carries the
// second-stage compressor in its high nibble and the texture format in its low nibble.

#include <cstdint>

namespace Orvane::Core {

enum HapResult : uint32_t {
    HapResult_No_Error = 0,
    HapResult_Bad_Arguments = 1,
    HapResult_Buffer_Too_Small = 2,
    HapResult_Bad_Frame = 3,
    HapResult_Internal_Error = 4,
};

// Texture formats reported by HapDecode (OpenGL enumerants, YCoCg our own 1).
enum HapTextureFormat : uint32_t {
    HapTextureFormat_RGB_DXT1 = 0x83F0,
    HapTextureFormat_RGBA_DXT5 = 0x83F3,
    HapTextureFormat_YCoCg_DXT5 = 0x01,
    HapTextureFormat_A_RGTC1 = 0x8DBB,
    HapTextureFormat_RGBA_BPTC_UNORM = 0x8E8C,
    HapTextureFormat_RGB_BPTC_UNSIGNED_FLOAT = 0x8E8F,
    HapTextureFormat_RGB_BPTC_SIGNED_FLOAT = 0x8E8E,
};

// A chunked frame's chunks are decoded by calling function(p, i) for every i below
// count; the callback may spread the calls over threads and returns when all are done.
using HapDecodeWorkFunction = void (*)(void* p, unsigned int index);
using HapDecodeCallback = void (*)(HapDecodeWorkFunction function, void* p, unsigned int count, void* info);

// Decodes texture `index` of the frame into output (capacity outputBytes). Reports the
// bytes written and the texture format. A null callback decodes the chunks in turn on
// the calling thread. Nothing outside the input is read and nothing past the capacity
// written; corrupt frames answer HapResult_Bad_Frame.
uint32_t HapDecode(const void* input, uint64_t inputBytes, uint32_t index, HapDecodeCallback callback, void* info,
                   void* output, uint64_t outputBytes, uint64_t* outputBytesUsed, uint32_t* outputTextureFormat);

// One texture in one Snappy-compressed section (stored plain when Snappy does not
// shrink it); bytes written, 0 on an error or when the frame does not fit.
uint64_t HapEncodeDXT1(const void* input, uint64_t inputBytes, void* output, uint64_t outputBytes);
uint64_t HapEncodeDXT5(const void* input, uint64_t inputBytes, void* output, uint64_t outputBytes);
uint64_t HapEncodeYCoCg(const void* input, uint64_t inputBytes, void* output, uint64_t outputBytes);

} // namespace Orvane::Core
