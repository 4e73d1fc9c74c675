#include "fwdfx/LoadFwdMDD.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdMDDResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadFwdMDDModule = "LoadFwdMDD";
} // namespace

LoadFwdMDD::LoadFwdMDD()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadFwdMDD::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] =
        "MDD Files (*.mdd; *.mddchk; *.mddopt)\0*.mdd;*.mddchk;*.mddopt\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load MDD Object", chosen);
}

bool LoadFwdMDD::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadFwdMDDModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* mdd = new FwdMDDResource(this);
    *resource = mdd;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    if (mdd->Load(path)) {
        SetLastResource(mdd);
        return true;
    }
    ORV_FAIL(kLoadFwdMDDModule) << "unable to load MDD file: " << path;
    mdd->Release();
    *resource = nullptr;
    return false;
}

void LoadFwdMDD::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadFwdMDD::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".mdd") == 0;
}

} // namespace Orvane::FwdFX
