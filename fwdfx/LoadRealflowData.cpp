#include "fwdfx/LoadRealflowData.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdRealflowResource.h"

#include <cstdlib>
#include <string>

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadRealflowDataModule = "LoadRealflowData";
// Shared by every importer of the process; imports run on the loading thread only.
int32_t g_realflowLastChoice = 1;
} // namespace

LoadRealflowData::LoadRealflowData()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Spline Optimisation Enabled", "1", nullptr);
}

int32_t LoadRealflowData::GetLastChoice() { return g_realflowLastChoice; }

void LoadRealflowData::SetLastChoice(int32_t choice) { g_realflowLastChoice = choice; }

bool LoadRealflowData::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Realflow Data Files (*.bin)\0*.bin\0All Files (*.*)\0*.*\0";
    std::string chosen;
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Realflow Data", chosen))
        return false;
    // The options dialog does not exist in this build: the last choice stands.
    m_optimise = g_realflowLastChoice;
    if (FXBase::Property* option = FindProperty("", "Spline Optimisation Enabled"))
        option->SetValueString(std::to_string(m_optimise));
    g_realflowLastChoice = m_optimise;
    return true;
}

bool LoadRealflowData::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(kLoadRealflowDataModule, 155, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    const FXBase::Property* option = FindProperty("", "Spline Optimisation Enabled");
    const bool optimise = option && std::strtol(option->GetValueString().c_str(), nullptr, 10) != 0;
    auto* data = new FwdRealflowResource(this);
    *resource = data;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    if (data->Load(path, optimise)) {
        SetLastResource(data);
        return true;
    }
    ORV_LOG_AT(2, kLoadRealflowDataModule, 174, "false") << "unable to load realflow data: " << path;
    data->Release();
    *resource = nullptr;
    return false;
}

void LoadRealflowData::GetFiles(std::vector<std::string>& files)
{
    if (const auto* last = dynamic_cast<const FwdRealflowResource*>(GetLastResource()))
        ListResourcePath(files, last->GetCachePath(), false);
}

bool LoadRealflowData::AcceptsExtension(const std::string& /*extension*/) { return false; }

} // namespace Orvane::FwdFX
