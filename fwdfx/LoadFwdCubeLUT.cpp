#include "fwdfx/LoadFwdCubeLUT.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdCubeLUTResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadFwdCubeLUTModule = "LoadFwdCubeLUT";
} // namespace

LoadFwdCubeLUT::LoadFwdCubeLUT()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadFwdCubeLUT::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = ".Cube LUT Files (*.cube)\0*.cube\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load .Cube LUT File", chosen);
}

bool LoadFwdCubeLUT::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadFwdCubeLUTModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* made = new FwdCubeLUTResource(this);
    *resource = made;
    SetLastResource(made);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty() || made->Load(path))
        return true;
    ORV_FAIL(kLoadFwdCubeLUTModule) << "unable to load Cube LUT file: " << path;
    made->Release();
    *resource = nullptr;
    return false;
}

void LoadFwdCubeLUT::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadFwdCubeLUT::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".cube") == 0;
}

} // namespace Orvane::FwdFX
