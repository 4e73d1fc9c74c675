#pragma once
// The Cinema 4D scene importer ("Cinema 4D Scene"): a .c4d file as one FwdC4DResource.
// Without a Cinema 4D reader installed the bridge reports the missing reader and the
// import fails ("unable to load c4d file: " and the path), giving no resource.

#include "fwdfx/SceneFileResourceImporter.h"

namespace Orvane::FwdFX {

class LoadFwdC4DResource : public SceneFileResourceImporter {
public:
    static constexpr const char* kClassId = "6D0097D4-60AC-49FC-A79E-9D2C55005FA1";

    // "Filename", "ResolveFilenameList" and the option properties ("Scene Scale" 0.01) in
    // the unnamed group.
    LoadFwdC4DResource();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;

protected:
    ~LoadFwdC4DResource() override = default;

    FwdSceneFileResource* CreateSceneResource() override;
    bool LoadSceneResource(FwdSceneFileResource& resource, const std::string& path, bool offline) override;
};

} // namespace Orvane::FwdFX
