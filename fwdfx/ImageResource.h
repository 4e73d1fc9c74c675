#pragma once
// The renderer's image resource: an FXBase::Image whose texture is a D3D11::Texture. It
// describes the texture in one line, draws it as a preview at its pixel size, makes the
// 64 x 64 thumbnail, builds the texture's mip chain once the project has loaded, wraps
// textures from outside the resource system, and offers to replace the picture by a
// block-compressed copy kept as a DDS file beside the project.

#include "FXBase/Resource/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::D3D11 {
class DrawTexturedQuad;
}

namespace Orvane::FwdFX {

class ImageResource : public FXBase::Image {
public:
    static constexpr uint32_t kThumbnailSize = 64;

    explicit ImageResource(FXBase::ResourceImporter* importer) : FXBase::Image(importer) {}

    // "<width> x <height>, <format>;\t <size> <unit>", then ", loaded in <s>s" when the
    // load was timed; empty without texture.
    std::string GetInfo() const override;
    // Draws the texture at its pixel size into the top-left corner of the bound target
    // (scaled against the render device's output size). True, also without texture or
    // device, when nothing is drawn.
    bool DrawPreview() override;
    // A 64 x 64 picture of the texture (BGRA), top row first, and its bitmap. Nothing
    // without a texture.
    void MakeThumbnail() override;
    // The full mip chain of the texture.
    void FinishLoading() override;
    // The three compression actions, for a texture not yet in one of the BC1 to BC5 formats.
    void GetActions(std::vector<FXBase::ResourceAction>& actions) override;
    // "Compress to DXT1 (RGB)", "Compress to DXT5 (RGBA)", "Compress to BC4 (Greyscale)" or
    // "Compress to BC7": replaces the texture by a block-compressed copy (size rounded up
    // to multiples of 4) written as "<name>_dxt.dds" into the project folder under the
    // texture's directory, and points "Filename" at it. Other names do nothing.
    void ExecuteAction(const std::string& action, void* ownerWindow) override;
    // Wraps an outside GPU texture (a Gpu::Texture2D, one reference taken) and its view
    // (a Gpu::ShaderResourceView or null: views of its own) in a texture of the image;
    // Detach lets it go.
    void AttachExternalTexture(void* texture, void* view) override;
    void DetachExternalTexture() override;

    // The DXGI format name without its prefix for the codes 1 to 115, "FORCE_UINT" for -1
    // and "UNKNOWN" for everything else.
    static std::string GetFormatName(int32_t format);

protected:
    ~ImageResource() override;

private:
    D3D11::DrawTexturedQuad* m_quad = nullptr;
};

} // namespace Orvane::FwdFX
