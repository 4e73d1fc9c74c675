#pragma once
// The placeholder resource that stands in for a resource whose type is not available;
// resource properties resolve it to null. It holds a reference on the importer that made
// it, so that saving writes that importer's class id and settings back unchanged.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::FXBase {

class ResourceImporter;

class DummyResource : public Resource {
public:
    static constexpr const char* kClassId = "9C0D50C5-7F5B-456B-A8FE-A756B98A8585";

    DummyResource() = default;
    explicit DummyResource(uint32_t id) : Resource(id) {}

    const char* GetClassId() const override { return kClassId; }

    // Takes a reference on the importer (null drops the current one).
    void SetImporter(ResourceImporter* importer);
    ResourceImporter* GetImporter() const { return m_importer; }
    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    const std::string& GetFileName() const { return m_fileName; }

protected:
    ~DummyResource() override;

private:
    ResourceImporter* m_importer = nullptr;
    std::string m_fileName;
};

} // namespace Orvane::FXBase
