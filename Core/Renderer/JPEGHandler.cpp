#include "Core/Renderer/JPEGHandler.h"

#include "Core/Renderer/StbImageIO.h"

namespace Orvane::JPEGHandler {

namespace {
const char* const kModule = "Renderer\\JPEGHandler";
const char* const kUnknownFormat = "Unknown JPEG format";
} // namespace

bool Decode(ImageRecord& image, Core::Stream& stream, void* destination, uint32_t pitch, uint32_t width,
            uint32_t height)
{
    image.pixels.reset();
    Core::StbImageIO::Image decoded;
    if (!Core::StbImageIO::Load(stream, static_cast<uint8_t*>(destination), pitch, width, height, false, kModule,
                                kUnknownFormat, decoded))
        return false;
    image.width = decoded.width;
    image.height = decoded.height;
    image.bitsPerPixel = decoded.bitsPerPixel;
    image.channels = decoded.channels;
    image.pixels = std::move(decoded.pixels);
    return true;
}

bool DecodeMemory(MemoryImageRecord& image, void* destination, const void* data, uint64_t size, uint32_t pitch)
{
    Core::StbImageIO::Image decoded;
    if (!Core::StbImageIO::LoadMemory(data, size, static_cast<uint8_t*>(destination), pitch, kModule,
                                      kUnknownFormat, decoded))
        return false;
    image.width = decoded.width;
    image.height = decoded.height;
    image.colour = decoded.channels > 2;
    return true;
}

} // namespace Orvane::JPEGHandler
