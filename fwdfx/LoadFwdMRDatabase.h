#pragma once
// The face tracker's training database importer ("Face Tracking Database"): makes an FwdMRDatabaseResource
// from the file named by "Filename". A file that does not load
// leaves an unloaded resource in the project, with a warning naming the file.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadFwdMRDatabase : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "0478EF13-3641-4667-A50E-DD03B592D292";

    // "Filename" (empty) and "Resource Offline" ("1") in the unnamed group.
    LoadFwdMRDatabase();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" unless "Resource Offline" is above 0.
    void GetFiles(std::vector<std::string>& files) override;
    // "Filename" when not empty.
    void GetDocumentFileList(std::vector<std::string>& files) override;
    // ".dat", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadFwdMRDatabase() override = default;
};

} // namespace Orvane::FwdFX
