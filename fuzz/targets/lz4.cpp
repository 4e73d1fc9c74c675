// LZ4 blocks of the video path, decompressed into a bounded frame buffer.
#include "fuzz/FuzzTarget.h"

#include "Core/Renderer/LZ4Codec.h"

#include <climits>
#include <vector>

ORVANE_FUZZ_TARGET(lz4)
{
    if (size < 2 || size > INT_MAX)
        return false;
    // The first two bytes choose the capacity, as a frame of that size would.
    static std::vector<uint8_t> frame(1u << 20);
    const int32_t capacity = static_cast<int32_t>(((data[0] << 8) | data[1]) * 16u);
    return Orvane::Core::LZ4Decompress(data + 2, static_cast<int32_t>(size - 2), frame.data(), capacity) >= 0;
}
