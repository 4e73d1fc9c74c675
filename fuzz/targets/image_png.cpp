// PNG textures through the texture loader's PNG reader.
#include "fuzz/FuzzTarget.h"

#include "Core/Renderer/PNGLoader.h"
#include "Core/System/MemStream.h"

ORVANE_FUZZ_TARGET(image_png)
{
    Orvane::Core::MemStream stream;
    stream.Attach(const_cast<uint8_t*>(data), size, 0);
    Orvane::Core::PNGLoader loader;
    return loader.Load(stream, nullptr, 0, 0, 0) && loader.GetPixels() != nullptr;
}
