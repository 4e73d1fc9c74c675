#pragma once
// Internal to the image file readers: decoding through stb_image over a Core::Stream or
// memory, with the rules the PNG loader and the JPEG handler share, and TGA writing
// through stb_image_write.

#include "Core/Renderer/ImagePixels.h"

#include <cstdint>
#include <vector>

namespace Orvane::Core {

class Stream;

namespace StbImageIO {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t channels = 0;
    DecodedPixels pixels; // only when the caller gave no destination
};

// Decodes the stream's image (1 and 2 channels kept, 3 and 4 delivered as 4, 16-bit
// samples kept). With a destination, rows go there at the pitch (red and blue swapped
// for 8-bit 4-channel images when asked), or zeros when a non-zero expected size
// differs from the image's; without one the decoded pixels are kept in the record.
// Other channel counts log the assertion "0" with unknownFormatText.
bool Load(Stream& stream, uint8_t* destination, uint32_t pitch, uint32_t width, uint32_t height, bool swapRedBlue,
          const char* module, const char* unknownFormatText, Image& image);

// Decodes an image held in memory with the same channel rules, copying the rows to the
// destination at the pitch when one is given; the decoded pixels are not kept.
bool LoadMemory(const void* data, uint64_t size, uint8_t* destination, uint32_t pitch, const char* module,
                const char* unknownFormatText, Image& image);

// Run-length-encoded 4-component TGA of tightly packed RGBA pixels, appended to out.
bool WriteTga(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out);

} // namespace StbImageIO
} // namespace Orvane::Core
