#include "fwdfx/LoadIESLightProfile.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdIESProfileResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadIESLightProfileModule = "LoadIESLightProfile";
} // namespace

LoadIESLightProfile::LoadIESLightProfile()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadIESLightProfile::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "IES Light Profiles (*.ies)\0*.ies\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load IES Light Profile", chosen);
}

bool LoadIESLightProfile::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadIESLightProfileModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* made = new FwdIESProfileResource(this);
    *resource = made;
    SetLastResource(made);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty() || made->Load(path))
        return true;
    ORV_FAIL(kLoadIESLightProfileModule) << "unable to load IES Light profile: " << path;
    made->Release();
    *resource = nullptr;
    return false;
}

void LoadIESLightProfile::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadIESLightProfile::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".ies") == 0;
}

} // namespace Orvane::FwdFX
