#pragma once
// Pixel buffers handed out by the image decoders, and the size arithmetic every image
// reader and writer shares.

#include <cstdint>
#include <memory>

namespace Orvane::Core {

// Frees pixels that a decoder library allocated.
struct DecodedPixelsDeleter {
    void operator()(uint8_t* pixels) const;
};
using DecodedPixels = std::unique_ptr<uint8_t[], DecodedPixelsDeleter>;

// Bytes of an image of width x height pixels of `channels` samples of `bitDepth` bits,
// computed in 64 bits. False when the size does not fit in 64 bits or in the address
// space, so a forged header can never make a buffer smaller than the image.
bool ComputeImageBytes(uint64_t width, uint64_t height, uint64_t channels, uint64_t bitDepth, uint64_t& bytes);

} // namespace Orvane::Core
