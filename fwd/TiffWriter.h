#pragma once
// Writes 8-bit RGBA rows (top first, tightly packed) as an LZW-compressed TIFF file with
// unassociated alpha. Used for saved frames and image strips.
#include <cstdint>
#include <string>

namespace Orvane::Fwd {

// The path is a native path. False when the file cannot be created or a row fails to write.
bool WriteTiff(const std::string& nativePath, const uint8_t* rgba, uint32_t width, uint32_t height);

} // namespace Orvane::Fwd
