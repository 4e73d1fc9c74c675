// Radiance HDR textures through the texture loader's reader (no GPU device: the decode runs
// in full, the upload then fails).
#include "fuzz/FuzzTarget.h"

#include "Core/System/MemStream.h"
#include "d3d11/RadianceHDR.h"
#include "d3d11/Texture.h"

ORVANE_FUZZ_TARGET(image_hdr)
{
    Orvane::Core::MemStream stream;
    stream.Attach(const_cast<uint8_t*>(data), size, 0);
    char line[Orvane::D3D11::kRadianceLineBufferSize] = {};
    if (stream.Read(line, 2) != 2)
        return false;
    Orvane::D3D11::Texture texture;
    return Orvane::D3D11::ReadRadianceHDR(&texture, stream, line);
}
