#pragma once
// The renderer's image importer ("Image"): the framework's image importer with the two
// operations that need the render device. Images become ImageResource objects and their
// textures are read with D3D11::Texture::CreateFromFile.

#include "FXBase/Resource/LoadImage.h"

namespace Orvane::FwdFX {

class LoadImageA : public FXBase::LoadImageA {
public:
    static constexpr const char* kClassId = "8EF34C74-3114-42db-B535-9D071B2EC65E";

    LoadImageA() = default;

    FXBase::Image* CreateImageResource() override;
    // A D3D11::Texture read from the file; null (reported) when it cannot be loaded.
    Core::BaseTexture* LoadTexture(const std::string& path) override;

protected:
    ~LoadImageA() override = default;
};

} // namespace Orvane::FwdFX
