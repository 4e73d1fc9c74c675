#include "fwdfx/LoadFont.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdFontResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kFontModule = "LoadFont";
} // namespace

LoadFont::LoadFont()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadFont::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "TrueType Font Files (*.ttf;*.otf)\0*.ttf;*.otf\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load TrueType Font", chosen);
}

bool LoadFont::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kFontModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* font = new FwdFontResource(this);
    *resource = font;
    SetLastResource(font);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty() || font->Load(path))
        return true;
    ORV_FAIL(kFontModule) << "unable to load font data: " << path;
    font->Release();
    *resource = nullptr;
    return false;
}

void LoadFont::GetFiles(std::vector<std::string>& files)
{
    if (const auto* font = dynamic_cast<const FwdFontResource*>(GetLastResource()))
        ListResourcePath(files, font->GetPath(), true);
}

bool LoadFont::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".ttf") == 0 || Core::StrICmp(extension, ".otf") == 0;
}

} // namespace Orvane::FwdFX
