// TGA textures: the texture loader's TGA reader, and the decoder for files in memory.
#include "fuzz/FuzzTarget.h"

#include "Core/Renderer/StbImageIO.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "platform/teximg/TexImg.h"

ORVANE_FUZZ_TARGET(image_tga)
{
    Orvane::Core::MemStream stream;
    stream.Attach(const_cast<uint8_t*>(data), size, 0);
    Orvane::Core::StbImageIO::Image image;
    const bool loaded =
        Orvane::Core::StbImageIO::Load(stream, nullptr, 0, 0, 0, false, "Fuzz", "Unknown TGA format", image) &&
        image.pixels;
    Orvane::TexImg::ScratchImage scratch;
    Orvane::TexImg::TexMetadata metadata;
    const bool memory = Orvane::TexImg::LoadFromWICMemory(data, size, Orvane::TexImg::WIC_FLAGS_IGNORE_SRGB,
                                                          &metadata, scratch) == Orvane::TexImg::Result::Ok;
    if (!loaded && !memory)
        ORV_LOG(1, "Fuzz") << "image refused";
    return loaded || memory;
}
