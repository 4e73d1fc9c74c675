// Hap video frames (Snappy sections, chunked frames, every texture format) into a bounded
// frame buffer.
#include "fuzz/FuzzTarget.h"

#include "Core/Renderer/Hap.h"

#include <vector>

ORVANE_FUZZ_TARGET(hap)
{
    static std::vector<uint8_t> frame(4u << 20);
    bool any = false;
    for (uint32_t index = 0; index < 2; ++index) {
        uint64_t used = 0;
        uint32_t format = 0;
        any |= Orvane::Core::HapDecode(data, size, index, nullptr, nullptr, frame.data(), frame.size(), &used,
                                       &format) == Orvane::Core::HapResult_No_Error;
    }
    return any;
}
