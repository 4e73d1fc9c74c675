#pragma once
// A table resource: a separated-values text file (".csv", ".txt") loaded into a
// Core::CSVTable, which nodes read cell by cell. The resource exists with or without its
// table: a file that cannot be read leaves it without one.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Core {
class CSVTable;
}

namespace Orvane::FXBase {

class CSVResource : public Resource {
public:
    static constexpr const char* kTypeId = "CC1C36B3-94B7-4683-940D-E948E1A0B3AA";

    explicit CSVResource(ResourceImporter* importer) : Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The file name without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "CSV"; }
    // "<cells> entries, using '<separator>' as the separator", then ", loaded in <s>s"
    // when the load was timed; empty without table.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return std::string(); }
    void ApplyToNode(Node* node) override;
    int32_t GetResourceKind() const override { return kResourceKindData; }

    // Replaces the table by the file's, split at the separator (and at line ends), the
    // first row skipped when asked. On success the file name becomes the path; on failure
    // the resource holds no table. False when the file cannot be opened.
    bool Load(const std::string& path, char separator, bool ignoreFirstRow);

    Core::CSVTable* GetTable() const { return m_table; }
    const std::string& GetFileName() const { return m_fileName; }
    char GetSeparator() const { return m_separator; }

protected:
    // Deletes the table.
    ~CSVResource() override;

private:
    Core::CSVTable* m_table = nullptr;
    std::string m_fileName;
    char m_separator = ',';
};

// The table nodes read, or null.
inline Core::CSVTable* GetResourceData(const CSVResource* resource)
{
    return resource ? resource->GetTable() : nullptr;
}

} // namespace Orvane::FXBase
