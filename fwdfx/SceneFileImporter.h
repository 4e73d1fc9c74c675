#pragma once
// What the importers of whole scenes and series share (Cinema 4D, FBX, Alembic scenes and
// OBJ sequences): the options record and the exchange with their option properties, the
// options step, and the message lists filled from the loader handler after each load.
// The lists are never emptied: repeated loads add to them.

#include "FXBase/Resource/ObjectImportOptions.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "resource/ObjectLoadOptions.h"

#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
class BaseObjectLoaderHandler;
}

namespace Orvane::FwdFX {

class SceneFileImporter : public FXBase::ResourceImporter {
public:
    // The option fields this importer carries, in its order.
    SceneFileImporter(std::vector<FXBase::ObjectOptionField> fields, std::string formatName);

    // ReadOptions, the format name, the dialog service (an FXBase::ImportDialogService, or
    // null) over the record, WriteOptions whatever the answer; true only when confirmed.
    bool ShowOptionsDialog(void* dialogService) override;
    void GetLoadErrors(std::vector<std::string>& errors) override;
    // The files the loads could not find.
    void GetLoadMessages(std::vector<std::string>& messages) override;

    void ReadOptions();
    void WriteOptions();
    OrvaneResource::ObjectLoadOptions& GetOptions() { return m_options; }

protected:
    ~SceneFileImporter() override = default;

    // Called between ReadOptions and the dialog (the FBX importer turns axis conversion on).
    virtual void PrepareOptionsDialog() {}
    // Appends the handler's error messages and missing file names to the lists.
    void CollectHandlerMessages(const OrvaneResource::BaseObjectLoaderHandler* handler);
    // "Filename" of the unnamed group, empty when missing.
    std::string GetFileNameProperty() const;
    // atoi of "Resource Offline" is not 0; false when the property is missing.
    bool ReadOfflineProperty() const;

private:
    std::vector<FXBase::ObjectOptionField> m_fields;
    std::string m_formatName;
    OrvaneResource::ObjectLoadOptions m_options;
    std::vector<std::string> m_loadErrors;
    std::vector<std::string> m_missingFiles;
};

} // namespace Orvane::FwdFX
