#include "Core/Renderer/LZ4Codec.h"

#include <lz4.h>

namespace Orvane::Core {

int32_t LZ4Decompress(const void* source, int32_t compressedSize, void* destination, int32_t capacity)
{
    if (source == nullptr || destination == nullptr || compressedSize <= 0 || capacity < 0)
        return -1;
    return LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination), compressedSize,
                               capacity);
}

int32_t LZ4Compress(const void* source, int32_t size, void* destination, int32_t capacity)
{
    if (source == nullptr || destination == nullptr || size < 0 || capacity <= 0)
        return 0;
    return LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination), size, capacity);
}

} // namespace Orvane::Core
