// OpenEXR textures the way the texture loader reads them: the header, the R, G, B and A
// channels in the largest of their types into an image of the header's size.
#include "fuzz/FuzzTarget.h"

#include "Core/Renderer/EXRLoader.h"
#include "Core/System/MemStream.h"

#include <algorithm>
#include <vector>

ORVANE_FUZZ_TARGET(image_exr)
{
    Orvane::Core::MemStream stream;
    stream.Attach(const_cast<uint8_t*>(data), size, 0);
    Orvane::Core::EXRLoader loader;
    if (!loader.ParseHeader(stream))
        return false;
    int32_t channelOf[4] = {-1, -1, -1, -1};
    int32_t pixelType = -1;
    for (uint32_t c = 0; c < loader.GetNumChannels(); ++c) {
        const char* name = loader.GetChannelName(c);
        const int component = name[0] == 'R' ? 0 : name[0] == 'G' ? 1 : name[0] == 'B' ? 2 : name[0] == 'A' ? 3 : -1;
        if (component >= 0 && channelOf[component] < 0) {
            channelOf[component] = static_cast<int32_t>(c);
            pixelType = std::max(pixelType, loader.GetChannelPixelType(c));
        }
    }
    if (pixelType < 0)
        channelOf[0] = 0, pixelType = loader.GetChannelPixelType(0);
    const uint32_t elementSize = pixelType == Orvane::Core::EXRLoader::PIXEL_TYPE_HALF ? 2 : 4;
    std::vector<uint8_t> pixels(size_t(loader.GetWidth()) * loader.GetHeight() * 4 * elementSize);
    return loader.LoadChannelsInto(stream, channelOf, pixelType, pixels.data(), loader.GetWidth() * 4 * elementSize);
}
