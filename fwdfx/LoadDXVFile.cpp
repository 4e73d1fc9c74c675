#include "fwdfx/LoadDXVFile.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/VideoResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kModule = "LoadDXVFile";
}

LoadDXVFile::LoadDXVFile()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
}

bool LoadDXVFile::ShowImportDialog(void* ownerWindow, FXBase::Resource* /*replacing*/, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "DXV Files (*.dxv)\0*.dxv\0All Files (*,*)\0*.*\0";
    std::string chosen;
    // This dialog does not open in the replaced resource's folder.
    return FXBase::ShowImportFileDialog(this, ownerWindow, nullptr, kFilter, "Load DXV Movie", chosen);
}

bool LoadDXVFile::CreateResource(FXBase::Resource** resource)
{
    return CreateVideoResource(this, kModule, "unable to load video file: ", nullptr, resource);
}

void LoadDXVFile::GetFiles(std::vector<std::string>& files)
{
    ListFileNameUnlessOffline(files);
}

bool LoadDXVFile::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".dxv") == 0;
}

} // namespace Orvane::FwdFX
