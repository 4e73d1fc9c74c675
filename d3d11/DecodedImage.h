#pragma once
// Hands an 8-bit RGBA image fresh from the image decoder to its destinations: a texture,
// a caller's pixel buffer with its own row pitch, or both.
#include <cstdint>

namespace Orvane::D3D11 {

class Texture;

// An image as the decoder returns it: RGBA, 4 bytes per pixel, rows of width x 4 bytes
// without gaps, allocated with the C allocator; pixels are null when decoding failed.
struct DecodedImage {
    int32_t height = 0;
    int32_t width = 0;
    uint8_t* pixels = nullptr;
};

// sizeOut receives (height, width) of the decoded image. A texture, when given, is created
// from the pixels (one level, R8G8B8A8_UNORM). A buffer, when given, holds bufferCapacity
// bytes with rows pitch bytes apart: it receives the image when the size matches the
// expected one (0 accepts any size on that axis), the pitch is at least width x 4 and every
// row fits; otherwise it is cleared instead (expectedHeight rows of expectedWidth x 4 bytes
// on a size mismatch, the image's rows otherwise), as far as the capacity reaches. The
// decoded pixels are freed with the C allocator and set to null. Always true.
bool DeliverDecodedImage(int32_t sizeOut[2], Texture* texture, void* buffer, uint64_t bufferCapacity, uint32_t pitch,
                         uint32_t expectedWidth, uint32_t expectedHeight, DecodedImage& image);

} // namespace Orvane::D3D11
