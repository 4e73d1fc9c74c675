#pragma once
// The Alembic scene importer ("Alembic Scene"): a .abc archive as one FwdABCResource. An
// archive above 2 GiB is marked offline after its load ("Resource Offline" := "1"), so it
// stays outside the project and is read from the disk. Without an Alembic reader installed
// the import fails ("unable to load ABC file: " and the path).

#include "fwdfx/SceneFileResourceImporter.h"

namespace Orvane::FwdFX {

class LoadFwdABCResource : public SceneFileResourceImporter {
public:
    static constexpr const char* kClassId = "0FA6E978-14F8-4D4E-B58D-953BD4FC30DE";
    // The largest archive kept in the project.
    static constexpr uint64_t kLargestProjectFile = 2147483647;

    // "Filename", "Resource Offline" and the option properties in the unnamed group.
    LoadFwdABCResource();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;

protected:
    ~LoadFwdABCResource() override = default;

    FwdSceneFileResource* CreateSceneResource() override;
    bool LoadSceneResource(FwdSceneFileResource& resource, const std::string& path, bool offline) override;
    // Marks the resource offline when its archive is larger than kLargestProjectFile.
    void OnSceneLoaded(FwdSceneFileResource& resource) override;
};

} // namespace Orvane::FwdFX
