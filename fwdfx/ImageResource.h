#pragma once
// The renderer's image resource: an FXBase::Image whose texture is a D3D11::Texture. It
// makes the 64 x 64 thumbnail from the texture, builds the texture's mip chain once the
// project has loaded, and can wrap a texture from outside the resource system.

#include "FXBase/Resource/Image.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class ImageResource : public FXBase::Image {
public:
    static constexpr uint32_t kThumbnailSize = 64;

    explicit ImageResource(FXBase::ResourceImporter* importer) : FXBase::Image(importer) {}

    // A 64 x 64 picture of the texture (BGRA), top row first, and its bitmap. Nothing
    // without a texture.
    void MakeThumbnail() override;
    // The full mip chain of the texture.
    void FinishLoading() override;
    void GetActions(std::vector<FXBase::ResourceAction>& actions) override;
    // Wraps an outside GPU texture (a Gpu::Texture2D, one reference taken) and its view
    // (a Gpu::ShaderResourceView or null) in a texture of the image; Detach lets it go.
    void AttachExternalTexture(void* texture, void* view) override;
    void DetachExternalTexture() override;

protected:
    ~ImageResource() override = default;
};

} // namespace Orvane::FwdFX
