#pragma once
// Decoding of JPEG files (through stb_image) from a stream or from memory into a
// caller's buffer at its row pitch.

#include "Core/Renderer/ImagePixels.h"

#include <cstdint>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::JPEGHandler {

// The decoded image: channels 1, 2 or 4 (three-component files arrive as RGBA).
struct ImageRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t channels = 0;
    Core::DecodedPixels pixels; // kept only when no destination was given
};

// What a decode from memory reports.
struct MemoryImageRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    bool colour = false; // the decoded image has more than 2 channels
};

// As Core::PNGLoader::Load without the red/blue swap; other channel counts log the
// assertion "Unknown JPEG format".
bool Decode(ImageRecord& image, Core::Stream& stream, void* destination, uint32_t pitch, uint32_t width,
            uint32_t height);

// Decodes a JPEG held in memory; with a destination the rows are copied there at the
// pitch. The decoded pixels are never kept.
bool DecodeMemory(MemoryImageRecord& image, void* destination, const void* data, uint64_t size, uint32_t pitch);

} // namespace Orvane::JPEGHandler
