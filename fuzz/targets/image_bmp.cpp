// BMP textures through the texture loader's BMP reader.
#include "fuzz/FuzzTarget.h"

#include "Core/Renderer/BMPLoader.h"
#include "Core/System/MemStream.h"

ORVANE_FUZZ_TARGET(image_bmp)
{
    Orvane::Core::MemStream stream;
    stream.Attach(const_cast<uint8_t*>(data), size, 0);
    Orvane::Core::BMPLoader loader;
    return loader.Load(stream) && loader.GetPixels() != nullptr;
}
