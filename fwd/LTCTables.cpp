#include "fwd/LTCTables.h"

#include "d3d11/Texture.h"

namespace Orvane::Fwd {

extern const unsigned char kLTCTransformTableImage[];
extern const uint32_t kLTCTransformTableImageSize;
extern const unsigned char kLTCMagnitudeTableImage[];
extern const uint32_t kLTCMagnitudeTableImageSize;

namespace LTCTables {

D3D11::Texture* CreateFromImage(const uint8_t* data, uint32_t size)
{
    auto* texture = new D3D11::Texture();
    if (!texture->CreateFromMemory(data, size, ".dds")) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

} // namespace LTCTables

void GetLTCTransformTableImage(const uint8_t** data, uint32_t* size)
{
    *data = kLTCTransformTableImage;
    *size = kLTCTransformTableImageSize;
}

void GetLTCMagnitudeTableImage(const uint8_t** data, uint32_t* size)
{
    *data = kLTCMagnitudeTableImage;
    *size = kLTCMagnitudeTableImageSize;
}

D3D11::Texture* CreateLTCTransformTable()
{
    return LTCTables::CreateFromImage(kLTCTransformTableImage, kLTCTransformTableImageSize);
}

D3D11::Texture* CreateLTCMagnitudeTable()
{
    return LTCTables::CreateFromImage(kLTCMagnitudeTableImage, kLTCMagnitudeTableImageSize);
}

} // namespace Orvane::Fwd
