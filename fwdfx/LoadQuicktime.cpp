#include "fwdfx/LoadQuicktime.h"

#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/VideoResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kModule = "LoadQuicktime";
}

LoadQuicktime::LoadQuicktime()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
}

bool LoadQuicktime::ShowImportDialog(void* ownerWindow, FXBase::Resource* /*replacing*/, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Quicktime Files (*.mov;*.mp4)\0*.mov;*.mp4\0All Files (*,*)\0*.*\0";
    std::string chosen;
    // This dialog does not open in the replaced resource's folder.
    return FXBase::ShowImportFileDialog(this, ownerWindow, nullptr, kFilter, "Load Quicktime Movie", chosen);
}

bool LoadQuicktime::CreateResource(FXBase::Resource** resource)
{
    return CreateVideoResource(this, kModule, "unable to load video file: ", nullptr, resource);
}

void LoadQuicktime::GetFiles(std::vector<std::string>& files)
{
    ListFileNameUnlessOffline(files);
}

} // namespace Orvane::FwdFX
