#pragma once
// The OBJ sequence importer ("OBJ Sequence"): a numbered series of Wavefront OBJ files as
// one FwdObjSequenceResource. A series that does not load is logged ("unable to load OBJ
// sequence: " and the path) and gives no resource.

#include "fwdfx/SceneFileImporter.h"

namespace Orvane::FwdFX {

class LoadFwdObjSequenceResource : public SceneFileImporter {
public:
    static constexpr const char* kClassId = "B53D8808-DA3A-4E09-BB8E-F2B010F8B5D0";

    // "Filename", "Resource Offline", the option properties ("Triangulate" and "Flip Z
    // Axis" on) in the unnamed group.
    LoadFwdObjSequenceResource();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // Nothing when offline; else "Filename", then the loaded sequence's texture and frame
    // files.
    void GetFiles(std::vector<std::string>& files) override;
    void GetFileList(std::vector<std::string>& files, bool) override { GetFiles(files); }
    void GetDocumentFileList(std::vector<std::string>& files) override { GetFiles(files); }
    // ".obj", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadFwdObjSequenceResource() override = default;
};

} // namespace Orvane::FwdFX
