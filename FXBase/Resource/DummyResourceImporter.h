#pragma once
// The placeholder importer. Whoever puts it in another importer's place gives it that
// importer's class information and copies of its properties; it then makes a placeholder
// resource, and the resource's saved entry carries the class id and settings of the
// importer it stands for. The project loader also keeps every group and property a file
// names for it. Its own class id stays its own whatever class information it carries.

#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

class DummyResource;

using ResourceImporterClassInfo = ImporterClassInfo;

class DummyResourceImporter : public ResourceImporter {
public:
    static constexpr const char* kClassId = "7B2AA553-8DAC-470E-98AB-F97C9801D1C8";

    // The placeholder's own class information ("Dummy Resource").
    DummyResourceImporter();

    // True at once: there is nothing to ask.
    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    // A placeholder holding this importer, with the file name of a "Filename" property
    // (and that name without its drive as display name). Never fails.
    bool CreateResource(Resource** resource) override;
    // The "Filename" value when there is one and it is not empty.
    void GetFiles(std::vector<std::string>& files) override;
    void GetDocumentFileList(std::vector<std::string>& files) override;
    // Its own class id, whatever class information it carries.
    std::string GetClassId() const override { return kClassId; }
    bool KeepsUnknownProperties() const override { return true; }


protected:
    ~DummyResourceImporter() override;

};

} // namespace Orvane::FXBase
