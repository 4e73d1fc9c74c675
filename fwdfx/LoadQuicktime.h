#pragma once
// The QuickTime importer ("Quicktime Video"): a .mov or .mp4 file with a GPU codec becomes a
// VideoResource, opened with alpha. It never fails: a file that does not open leaves an
// unloaded resource in the project, with a warning.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadQuicktime : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "446A2078-55F4-407a-AA83-413E428D91B2";

    // "Filename" (empty) and "Resource Offline" (1) in the unnamed group.
    LoadQuicktime();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" unless offline.
    void GetFiles(std::vector<std::string>& files) override;

protected:
    ~LoadQuicktime() override = default;
};

} // namespace Orvane::FwdFX
