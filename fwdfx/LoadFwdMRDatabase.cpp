#include "fwdfx/LoadFwdMRDatabase.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdMRDatabaseResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadFwdMRDatabaseModule = "LoadFwdMRDatabase";
} // namespace

LoadFwdMRDatabase::LoadFwdMRDatabase()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
}

bool LoadFwdMRDatabase::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Training Database Files (*.dat)\0*.dat\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Training Database File", chosen);
}

bool LoadFwdMRDatabase::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadFwdMRDatabaseModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* stream = new FwdMRDatabaseResource(this);
    *resource = stream;
    SetLastResource(stream);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    const bool offline = stream->IsOffline();
    if (!stream->Load(path, offline))
        ORV_WARNING(kLoadFwdMRDatabaseModule) << "unable to load face database file: " << path;
    return true;
}

void LoadFwdMRDatabase::GetFiles(std::vector<std::string>& files)
{
    ListFileNameUnlessOffline(files);
}

void LoadFwdMRDatabase::GetDocumentFileList(std::vector<std::string>& files) { ListFileName(files); }

bool LoadFwdMRDatabase::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".dat") == 0;
}

} // namespace Orvane::FwdFX
