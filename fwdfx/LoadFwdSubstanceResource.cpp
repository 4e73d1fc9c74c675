#include "fwdfx/LoadFwdSubstanceResource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdSubstanceResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadFwdSubstanceResourceModule = "LoadFwdSubstanceResource";
} // namespace

LoadFwdSubstanceResource::LoadFwdSubstanceResource() { AddPropertyString("", "Filename", "", nullptr); }

bool LoadFwdSubstanceResource::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing,
                                                void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Substance Files (*.sbsar)\0*.sbsar\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Substance File", chosen);
}

bool LoadFwdSubstanceResource::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(kLoadFwdSubstanceResourceModule, 87, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* substance = new FwdSubstanceResource(this);
    *resource = substance;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    if (substance->Load(path)) {
        SetLastResource(substance);
        return true;
    }
    ORV_LOG_AT(2, kLoadFwdSubstanceResourceModule, 101, "false") << "unable to load Substance file: " << path;
    substance->Release();
    *resource = nullptr;
    return false;
}

void LoadFwdSubstanceResource::GetFiles(std::vector<std::string>& files) { ListFileName(files); }

bool LoadFwdSubstanceResource::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".sbsar") == 0;
}

} // namespace Orvane::FwdFX
