#pragma once
// Reader of Radiance RGBE pictures (".hdr": "#?RADIANCE" or "#?RGBE", flat or run-length
// encoded scanlines) into a floating-point texture: R16G16B16A16_FLOAT when every value
// fits a half float, R32G32B32A32_FLOAT otherwise, alpha 1.
#include <cstdint>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::D3D11 {

class Texture;

// Size of the header line buffer the caller hands over.
constexpr uint32_t kRadianceLineBufferSize = 1024;

// The stream stands just after the first two bytes of the file, which the caller has put
// at the start of lineBuffer (kRadianceLineBufferSize bytes). True when the picture was
// decoded and the texture made from it; a cube cross (vertical 3a x 4a or horizontal
// 4a x 3a) decodes but makes no texture and is still true. False, logging nothing, on a
// malformed or truncated file.
bool ReadRadianceHDR(Texture* texture, Core::Stream& stream, char* lineBuffer);

} // namespace Orvane::D3D11
