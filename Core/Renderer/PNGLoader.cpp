#include "Core/Renderer/PNGLoader.h"

#include "Core/Renderer/StbImageIO.h"

namespace Orvane::Core {

bool PNGLoader::Load(Stream& stream, void* destination, uint32_t pitch, uint32_t width, uint32_t height)
{
    m_pixels.reset();
    StbImageIO::Image image;
    if (!StbImageIO::Load(stream, static_cast<uint8_t*>(destination), pitch, width, height, m_swapRedBlue,
                          "Renderer\\PNGLoader", "Unknown PNG format", image))
        return false;
    m_width = image.width;
    m_height = image.height;
    m_bitsPerPixel = image.bitsPerPixel;
    m_channels = image.channels;
    m_pixels = std::move(image.pixels);
    return true;
}

} // namespace Orvane::Core
