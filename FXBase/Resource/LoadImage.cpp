#include "FXBase/Resource/LoadImage.h"

#include "Core/Renderer/BaseTexture.h"
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/ImportFileDialog.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\LoadImage";
}

LoadImageA::LoadImageA()
{
    AddPropertyString("", "Filename", "", nullptr);
}

LoadImageA::~LoadImageA() = default;

bool LoadImageA::ShowImportDialog(void* ownerWindow, Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] =
        "Image Files (*.jpg;*.png;*.tga;*.tif;*.bmp;*.dds;*.gif;*.hdr;*.pfm;*.ppm;*.exr;*.jpeg)\0"
        "*.jpg;*.png;*.tga;*.tif;*.bmp;*.dds;*.gif;*.hdr;*.pfm;*.ppm;*.exr;*.jpeg\0"
        "All Files (*.*)\0*.*\0";
    std::string chosen;
    return ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Image", chosen);
}

bool LoadImageA::CreateResource(Resource** resource)
{
    ORV_ASSERT(kModule, Document::GetCurrent() != 0) << "invalid doc";
    if (!resource)
        return false;
    const Property* fileName = FindProperty("", "Filename");
    Image* image = CreateImageResource();
    *resource = image;
    if (!image)
        return false;
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;

    // The file may come from the mounted project archive: FileStream looks there too.
    Core::FileStream file;
    const bool opened = file.Open(path);
    file.Close();
    if (!opened) {
        ORV_FAIL(kModule) << "unable to open texure: " << path;
        image->Release();
        *resource = nullptr;
        return false;
    }
    Core::BaseTexture* texture = LoadTexture(path);
    if (!texture) {
        ORV_FAIL(kModule) << "unable to load texture: " << path;
        image->Release();
        *resource = nullptr;
        return false;
    }
    image->SetTexture(texture);
    texture->Release();
    return true;
}

void LoadImageA::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadImageA::AcceptsExtension(const std::string& extension)
{
    static constexpr const char* kExtensions[] = {".jpg", ".jpeg", ".png", ".tga", ".bmp", ".dds",
                                                  ".hdr", ".pfm",  ".ppm", ".exr", ".tif", ".gif"};
    for (const char* known : kExtensions) {
        if (Core::StrICmp(extension, known) == 0)
            return true;
    }
    return false;
}

Image* LoadImageA::CreateImageResource()
{
    return nullptr;
}

Core::BaseTexture* LoadImageA::LoadTexture(const std::string& /*path*/)
{
    return nullptr;
}

} // namespace Orvane::FXBase
