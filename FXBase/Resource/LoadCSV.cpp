#include "FXBase/Resource/LoadCSV.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/CSVResource.h"
#include "FXBase/Resource/ImportDialogService.h"
#include "FXBase/Resource/ImportFileDialog.h"

#include <cstdlib>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\LoadCSV";

// The options as the properties hold them; a missing "Separator" reads as `fallback`.
LoadCSV::TableOptions ReadOptions(const ResourceImporter& importer, const std::string& fallback)
{
    LoadCSV::TableOptions options;
    const Property* separator = importer.FindProperty("", "Separator");
    options.m_separator = separator ? separator->GetValueString() : fallback;
    const Property* ignore = importer.FindProperty("", "Ignore First Row");
    options.m_ignoreFirstRow = ignore && std::atoi(ignore->GetValueString().c_str()) != 0;
    return options;
}

void SetIgnoreFirstRow(ResourceImporter& importer, bool ignore)
{
    if (Property* property = importer.FindProperty("", "Ignore First Row"))
        property->SetValueText(ignore ? "1" : "0");
}
} // namespace

LoadCSV::LoadCSV()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyString("", "Separator", ",", nullptr);
    AddPropertyInt("", "Ignore First Row", "0", nullptr);
}

LoadCSV::~LoadCSV() = default;

bool LoadCSV::ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService)
{
    static constexpr char kFilter[] = "CSV Files (*.csv;*.txt)\0*.csv;*.txt\0All Files (*,*)\0*.*\0";
    std::string chosen;
    if (!ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load CSV", chosen))
        return false;

    auto* service = static_cast<ImportDialogService*>(dialogService);
    if (!service || !FindProperty("", "Separator"))
        return true;
    TableOptions options = ReadOptions(*this, ",");
    if (service->ShowImportOptions(this, &options, ImportDialogService::kTableOptions) != 1)
        return false;
    if (!options.m_separator.empty())
        FindProperty("", "Separator")->SetValueText(options.m_separator.c_str());
    SetIgnoreFirstRow(*this, options.m_ignoreFirstRow);
    return true;
}

bool LoadCSV::ShowOptionsDialog(void* dialogService)
{
    m_options = ReadOptions(*this, ",");
    auto* service = static_cast<ImportDialogService*>(dialogService);
    const int32_t answer = service ? service->ShowImportOptions(this, &m_options, ImportDialogService::kTableOptions) : 0;
    if (Property* separator = FindProperty("", "Separator"))
        separator->SetValueText(m_options.m_separator.c_str());
    SetIgnoreFirstRow(*this, m_options.m_ignoreFirstRow);
    return answer == 1;
}

bool LoadCSV::CreateResource(Resource** resource)
{
    ORV_ASSERT(kModule, Document::GetCurrent() != 0) << "invalid doc";
    if (!resource)
        return false;

    const Property* separatorProperty = FindProperty("", "Separator");
    char separator = ',';
    if (separatorProperty) {
        const std::string text = separatorProperty->GetValueString();
        separator = text.empty() ? '\0' : text[0];
    }
    const bool ignoreFirstRow = ReadOptions(*this, ",").m_ignoreFirstRow;

    auto* table = new CSVResource(this);
    *resource = table;
    SetLastResource(table);

    const Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (!path.empty() && !table->Load(path, separator, ignoreFirstRow))
        ORV_LOG(1, kModule) << "unable to load CSV file: " << path;
    return true;
}

void LoadCSV::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadCSV::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".csv") == 0 || Core::StrICmp(extension, ".txt") == 0;
}

} // namespace Orvane::FXBase
