// JPEG (and GIF) textures: the texture loader's decoder for files in memory, and the JPEG
// handler of the video and capture paths.
#include "fuzz/FuzzTarget.h"

#include "Core/Renderer/JPEGHandler.h"
#include "platform/teximg/TexImg.h"

ORVANE_FUZZ_TARGET(image_jpeg)
{
    Orvane::TexImg::ScratchImage image;
    Orvane::TexImg::TexMetadata metadata;
    const bool texture = Orvane::TexImg::LoadFromWICMemory(data, size, Orvane::TexImg::WIC_FLAGS_IGNORE_SRGB,
                                                           &metadata, image) == Orvane::TexImg::Result::Ok;
    Orvane::JPEGHandler::MemoryImageRecord record;
    const bool handler = Orvane::JPEGHandler::DecodeMemory(record, nullptr, data, size, 0);
    return texture || handler;
}
