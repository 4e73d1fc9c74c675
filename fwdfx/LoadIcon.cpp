#include "fwdfx/LoadIcon.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdIconResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kIconModule = "LoadIcon";
} // namespace

LoadIconA::LoadIconA()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadIconA::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Icons (*.ico)\0*.ico\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Icon", chosen);
}

bool LoadIconA::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kIconModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* icon = new FwdIconResource(this);
    *resource = icon;
    SetLastResource(icon);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty() || icon->Load(path))
        return true;
    ORV_FAIL(kIconModule) << "unable to load icon: " << path;
    icon->Release();
    *resource = nullptr;
    return false;
}

void LoadIconA::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadIconA::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".ico") == 0;
}

} // namespace Orvane::FwdFX
