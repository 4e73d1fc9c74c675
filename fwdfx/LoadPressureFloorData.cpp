#include "fwdfx/LoadPressureFloorData.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdPressureFloorDataResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadPressureFloorDataModule = "LoadPressureFloorData";
} // namespace

LoadPressureFloorData::LoadPressureFloorData()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
}

bool LoadPressureFloorData::ShowImportDialog(void* ownerWindow, FXBase::Resource* /*replacing*/,
                                             void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Pressure Floor Data Files (*.fr)\0*.fr\0All Files (*.*)\0*.*\0";
    std::string chosen;
    // Only the document's last folder is offered; a replaced resource is not consulted.
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, nullptr, kFilter, "Load Pressure Floor Data", chosen))
        return false;
    // A skeleton recording chosen here is kept in the project; anything else keeps the flag.
    if (Core::StrICmp(Core::GetExtension(chosen), ".kskel") == 0)
        if (FXBase::Property* offline = FindProperty("", "Resource Offline"))
            offline->SetValueString("0");
    return true;
}

bool LoadPressureFloorData::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadPressureFloorDataModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* stream = new FwdPressureFloorDataResource(this);
    *resource = stream;
    SetLastResource(stream);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    // The load always succeeds: a file that does not open leaves an empty resource.
    stream->Load(path);
    return true;
}

void LoadPressureFloorData::GetFiles(std::vector<std::string>& files)
{
    if (GetLastResource() && GetLastResource()->IsOffline())
        return;
    if (const auto* last = dynamic_cast<const FwdPressureFloorDataResource*>(GetLastResource()))
        ListResourcePath(files, last->GetPath(), false);
}

bool LoadPressureFloorData::AcceptsExtension(const std::string& /*extension*/) { return false; }

} // namespace Orvane::FwdFX
