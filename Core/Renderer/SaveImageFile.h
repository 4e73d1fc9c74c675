#pragma once
// Saving RGBA pixels as an image file chosen by extension.

#include <cstdint>
#include <string>

namespace Orvane::Core {

// Writes width x height RGBA pixels (8 bits per sample, rows top-down, tightly packed)
// to the file at path (a system path) in the format of the extension, compared without
// regard to case: ".png", ".jpg" (quality 100, 2x2 chroma subsampling, optimised
// Huffman tables), ".tga" (run-length encoded), ".bmp" (24-bit) or ".exr" (half-float
// R, G, B, A of byte / 255). Unless keepAlpha is set every alpha byte of the caller's
// pixels is first set to 255. Any other extension, an encoder failure or a file that
// cannot be written answers false; nothing is written for an unknown extension.
//
// The encoders write into a buffer that grows as needed, so no image is too large for
// the caller's scratch buffer; the scratch buffer is accepted for the callers' sake
// and left untouched.
bool SaveImageFile(const std::string& path, const std::string& extension, uint8_t* pixels, uint32_t width,
                   uint32_t height, uint8_t* scratch, uint64_t scratchCapacity, bool keepAlpha);

} // namespace Orvane::Core
