#include "fwdfx/LoadImage.h"

#include "Core/System/Log.h"
#include "d3d11/Texture.h"
#include "fwdfx/ImageResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kModule = "LoadImage";
}

FXBase::Image* LoadImageA::CreateImageResource()
{
    return new ImageResource(this);
}

Core::BaseTexture* LoadImageA::LoadTexture(const std::string& path)
{
    auto* texture = new D3D11::Texture();
    if (!texture->CreateFromFile(path)) {
        ORV_FAIL(kModule) << "unable to load texture: " << path;
        texture->Release();
        return nullptr;
    }
    return texture;
}

} // namespace Orvane::FwdFX
