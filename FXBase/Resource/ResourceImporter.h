#pragma once
// The base of every resource importer: the object that makes one type of resource from
// files or data. An importer is created by class id through the factories, which give it
// the class information of its catalogue row; its settings are ordinary properties of
// its property manager (the file name is the string property "Filename" of the unnamed
// group), saved with the resource and loaded back into a fresh importer of the same class.

#include "Core/System/RefCounter.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Property/PropertyManager.h"

#include <string>
#include <vector>

namespace Orvane::FXBase {

class Resource;

class ResourceImporter : public Core::RefCounter, public PropertyManager {
public:
    // Empty class information, error text "Unknown error.".
    ResourceImporter();

    // Makes the resource from the importer's properties and hands it back with one
    // reference for the caller; false (nothing handed back) on failure. None in the base.
    virtual bool CreateResource(Resource** resource);
    // Appends the path of every file the importer reads; none in the base.
    virtual void GetFiles(std::vector<std::string>& files);
    // Whether the importer reads files of that extension (with its dot); false in the base.
    virtual bool AcceptsExtension(const std::string& extension);
    virtual std::string GetClassId() const { return m_classInfo.m_classId; }
    // Whether the project loader keeps the groups and properties a file names for this
    // importer although it does not declare them (stand-ins for importers not available).
    virtual bool KeepsUnknownProperties() const { return false; }

    void SetClassInfo(const ImporterClassInfo& info) { m_classInfo = info; }
    const ImporterClassInfo& GetClassInfo() const { return m_classInfo; }
    void SetErrorText(const std::string& text) { m_errorText = text; }
    const std::string& GetErrorText() const { return m_errorText; }

protected:
    ~ResourceImporter() override;

private:
    ImporterClassInfo m_classInfo;
    std::string m_errorText = "Unknown error.";
};

} // namespace Orvane::FXBase
