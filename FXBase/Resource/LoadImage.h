#pragma once
// The framework's image importer: makes an Image from the file named by its "Filename"
// property. The renderer side derives the registered importer from it and supplies the
// two operations that need the render device: making an empty image of its own and
// loading a texture from a file.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::FXBase {

class Image;

class LoadImageA : public ResourceImporter {
public:
    // "Filename" (empty) in the unnamed group.
    LoadImageA();

    // The file dialog.
    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    // An image with the file's texture. An empty "Filename" gives an image without
    // texture; a file that cannot be opened or loaded gives false (reported), nothing
    // handed back.
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
    // ".jpg", ".jpeg", ".png", ".tga", ".bmp", ".dds", ".hdr", ".pfm", ".ppm", ".exr",
    // ".tif", ".gif", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

    // A new empty image of the renderer side made with this importer (one reference for
    // the caller); null here.
    virtual Image* CreateImageResource();
    // A new texture loaded from the file (one reference for the caller) or null; null here.
    virtual Core::BaseTexture* LoadTexture(const std::string& path);

protected:
    ~LoadImageA() override;
};

} // namespace Orvane::FXBase
