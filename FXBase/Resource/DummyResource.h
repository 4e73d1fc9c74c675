#pragma once
// The placeholder resource: it holds the place, id, settings (through its importer) and
// file name of a resource whose importer is missing or failed, so that saving the project
// writes them back unchanged. Resource properties resolve a placeholder to no resource.
// A placeholder sub-resource without an importer keeps the file name of a stored
// SubResource entry.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::FXBase {

class DummyResource : public Resource {
public:
    static constexpr const char* kTypeId = "9C0D50C5-7F5B-456B-A8FE-A756B98A8585";

    // Empty file and display names.
    explicit DummyResource(ResourceImporter* importer = nullptr) : Resource(importer) {}
    // Without an importer, carrying the id.
    explicit DummyResource(uint32_t id) : Resource(id) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The display name.
    std::string GetName() const override { return m_displayName; }
    std::string GetTypeName() const override { return "<Failed to Load>"; }

    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    const std::string& GetFileName() const { return m_fileName; }
    void SetDisplayName(const std::string& name) { m_displayName = name; }
    const std::string& GetDisplayName() const { return m_displayName; }

protected:
    ~DummyResource() override = default;

private:
    std::string m_fileName;
    std::string m_displayName;
};

} // namespace Orvane::FXBase
