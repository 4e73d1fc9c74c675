#pragma once
// LZ4 block compression of video-frame payloads.

#include <cstdint>

namespace Orvane::Core {

// Decompresses a block; the decompressed size, negative on corrupt input, on bad
// arguments or when the result would not fit the capacity. Never reads past the
// compressed bytes nor writes past the capacity.
int32_t LZ4Decompress(const void* source, int32_t compressedSize, void* destination, int32_t capacity);

// Compresses with the default speed; the compressed size, 0 on failure (including a
// destination too small).
int32_t LZ4Compress(const void* source, int32_t size, void* destination, int32_t capacity);

} // namespace Orvane::Core
