#pragma once
// The FBX scene importer ("FBX Scene"): a .fbx file as one FwdFBXResource. A new import
// turns axis conversion on, and the options window always starts with it on. Without an
// FBX reader installed the import fails ("unable to load FBX file: " and the path).

#include "fwdfx/SceneFileResourceImporter.h"

namespace Orvane::FwdFX {

class LoadFwdFBXResource : public SceneFileResourceImporter {
public:
    static constexpr const char* kClassId = "7AA023C0-21D1-4F0A-A756-FEFE7698E4FB";

    // "Filename", "ResolveFilenameList" and the option properties in the unnamed group.
    LoadFwdFBXResource();

    // After a choice that replaces no resource, "Axis Convert" := "1".
    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;

protected:
    ~LoadFwdFBXResource() override = default;

    // The record's axis convert := 1 before the options window.
    void PrepareOptionsDialog() override;
    FwdSceneFileResource* CreateSceneResource() override;
    bool LoadSceneResource(FwdSceneFileResource& resource, const std::string& path, bool offline) override;
};

} // namespace Orvane::FwdFX
