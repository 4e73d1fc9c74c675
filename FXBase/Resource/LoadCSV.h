#pragma once
// The table importer ("CSV/Table File"): makes a CSVResource from the file named by its
// "Filename" property, split at the first character of "Separator" ("," by default), the
// first row skipped when "Ignore First Row" is not 0. It never fails: a file that cannot
// be read gives a resource without table and a warning naming the file.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>

namespace Orvane::FXBase {

class CSVResource;

class LoadCSV : public ResourceImporter {
public:
    static constexpr const char* kClassId = "6B320F1F-48BB-4214-99B5-FF01DEDA59BA";

    // The record the options dialog edits.
    struct TableOptions {
        std::string m_separator;
        bool m_ignoreFirstRow = false;
    };

    // "Filename" (empty), "Separator" (","), "Ignore First Row" (0), all in the unnamed group.
    LoadCSV();

    // The file dialog; then, with a dialog service, the table options (not confirmed:
    // false, with "Filename" already set).
    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    // The table options over the importer's own record, written back to the properties
    // whatever the answer; true when confirmed (never without a service).
    bool ShowOptionsDialog(void* dialogService) override;
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
    // ".csv" and ".txt", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

    const TableOptions& GetOptions() const { return m_options; }

protected:
    ~LoadCSV() override;

private:
    TableOptions m_options;
};

} // namespace Orvane::FXBase
