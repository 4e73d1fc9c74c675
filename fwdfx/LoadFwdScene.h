#pragma once
// The renderer's LightWave scene importer ("Lightwave Scene"): the file dialog, the
// options step and the renderer's scene resource.

#include "FXBase/Resource/BaseLoadScene.h"

namespace Orvane::FwdFX {

class LoadFwdScene : public FXBase::BaseLoadScene {
public:
    static constexpr const char* kClassId = "D6668428-9843-4d14-A557-5D1278A53FFC";

    LoadFwdScene() = default;

    // The open-file dialog over scene files, then the options step.
    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // Reads the options, names the kind "Lightwave Scene", lets the dialog service (an
    // FXBase::ImportDialogService, or null) edit them and writes them back whatever the
    // answer; true only when the service confirmed.
    bool ShowOptionsDialog(void* dialogService) override;
    // An FwdSceneResource.
    FXBase::BaseSceneResource* CreateResourceObject() override;

protected:
    ~LoadFwdScene() override = default;
};

} // namespace Orvane::FwdFX
