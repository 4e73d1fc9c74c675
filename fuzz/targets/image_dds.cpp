// DDS textures through the texture loader's decoder (every level, array slice and format).
#include "fuzz/FuzzTarget.h"

#include "platform/teximg/TexImg.h"

ORVANE_FUZZ_TARGET(image_dds)
{
    Orvane::TexImg::ScratchImage image;
    Orvane::TexImg::TexMetadata metadata;
    return Orvane::TexImg::LoadFromDDSMemory(data, size, Orvane::TexImg::DDS_FLAGS_NONE, &metadata, image) ==
           Orvane::TexImg::Result::Ok;
}
