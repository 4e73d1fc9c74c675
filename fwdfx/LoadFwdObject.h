#pragma once
// The renderer's mesh object importer ("3D Object"): the file dialog, the options step
// and the renderer's object resource.

#include "FXBase/Resource/BaseLoadObject.h"

namespace Orvane::FwdFX {

class LoadFwdObject : public FXBase::BaseLoadObject {
public:
    static constexpr const char* kClassId = "00AE5BFB-9B31-4550-97E5-8A257EAB9B74";

    LoadFwdObject() = default;

    // The open-file dialog over the object files, then the options step.
    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // Reads the options, names the file kind by the extension of "Filename", lets the
    // dialog service (an FXBase::ImportDialogService, or null) edit them and writes them
    // back whatever the answer; true only when the service confirmed.
    bool ShowOptionsDialog(void* dialogService) override;
    // An FwdObjectResource.
    FXBase::BaseObjectResource* CreateResourceObject() override;

protected:
    ~LoadFwdObject() override = default;
};

} // namespace Orvane::FwdFX
