#pragma once
// The placeholder importer of a resource entry whose importer class is not registered
// (or failed): it carries the stored class information and keeps the properties that the
// entry's PropertyManager element holds, created as they are read, so that saving the
// document writes them back unchanged.

#include "Core/System/RefCounter.h"
#include "FXBase/Property/PropertyManager.h"

#include <string>

namespace Orvane::FXBase {

struct ResourceImporterClassInfo {
    std::string m_classId;
    std::string m_name;
    std::string m_category;
    std::string m_description;
};

class DummyResourceImporter : public Core::RefCounter, public PropertyManager {
public:
    static constexpr const char* kClassId = "7B2AA553-8DAC-470E-98AB-F97C9801D1C8";

    // The placeholder's own class information ("Dummy Resource").
    DummyResourceImporter();

    // The class information of the importer it stands in for.
    void SetClassInfo(const ResourceImporterClassInfo& info) { m_classInfo = info; }
    const ResourceImporterClassInfo& GetClassInfo() const { return m_classInfo; }
    const std::string& GetClassId() const { return m_classInfo.m_classId; }

protected:
    ~DummyResourceImporter() override;

private:
    ResourceImporterClassInfo m_classInfo;
};

} // namespace Orvane::FXBase
