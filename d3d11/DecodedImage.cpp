#include "d3d11/DecodedImage.h"

#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Orvane::D3D11 {

namespace {

// Zeroes `rows` rows of rowBytes bytes, pitch bytes apart, as far as the capacity reaches.
void ClearRows(uint8_t* buffer, uint64_t capacity, uint64_t pitch, uint64_t rowBytes, uint64_t rows)
{
    for (uint64_t y = 0; y < rows; ++y) {
        const uint64_t start = y * pitch;
        if (start >= capacity)
            break;
        std::memset(buffer + start, 0, std::min(rowBytes, capacity - start));
        if (pitch == 0)
            break;
    }
}

void FillBuffer(uint8_t* buffer, uint64_t capacity, uint64_t pitch, uint32_t expectedWidth, uint32_t expectedHeight,
                const DecodedImage& image)
{
    const uint64_t width = static_cast<uint64_t>(image.width);
    const uint64_t height = static_cast<uint64_t>(image.height);
    if ((expectedWidth != 0 && expectedWidth != width) || (expectedHeight != 0 && expectedHeight != height)) {
        // Never leave the caller an image of the wrong size.
        ClearRows(buffer, capacity, pitch, static_cast<uint64_t>(expectedWidth) * 4, expectedHeight);
        return;
    }
    const uint64_t rowBytes = width * 4;
    // Rows closer than a row's bytes would overlap, and rows past the capacity would
    // write outside the caller's buffer: such a buffer is cleared instead.
    if (pitch < rowBytes || (height - 1) * pitch + rowBytes > capacity) {
        ClearRows(buffer, capacity, pitch, rowBytes, height);
        return;
    }
    if (pitch == rowBytes) {
        std::memcpy(buffer, image.pixels, rowBytes * height);
        return;
    }
    for (uint64_t y = 0; y < height; ++y)
        std::memcpy(buffer + y * pitch, image.pixels + y * rowBytes, rowBytes);
}

} // namespace

bool DeliverDecodedImage(int32_t sizeOut[2], Texture* texture, void* buffer, uint64_t bufferCapacity, uint32_t pitch,
                         uint32_t expectedWidth, uint32_t expectedHeight, DecodedImage& image)
{
    if (sizeOut != nullptr) {
        sizeOut[0] = image.height;
        sizeOut[1] = image.width;
    }
    if (image.pixels == nullptr)
        return true;
    if (image.width > 0 && image.height > 0) {
        if (texture != nullptr)
            texture->Create(static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), 1,
                            Gpu::FORMAT_R8G8B8A8_UNORM, false, image.pixels, static_cast<uint32_t>(image.width) * 4,
                            0, false, 0);
        if (buffer != nullptr)
            FillBuffer(static_cast<uint8_t*>(buffer), bufferCapacity, pitch, expectedWidth, expectedHeight, image);
    }
    std::free(image.pixels);
    image.pixels = nullptr;
    return true;
}

} // namespace Orvane::D3D11
