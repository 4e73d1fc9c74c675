#pragma once
// The BVH motion importer ("BVH Animation"): makes an FwdBVHResource from the file named by
// its "Filename" property. It never fails: a file that does not open leaves an unloaded
// resource in the project, with a warning naming the file.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadBVHResource : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "7E1B30AC-B5B6-4773-96B1-F7AEBA6739C8";

    // "Filename" (empty) in the unnamed group.
    LoadBVHResource();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The path of the last resource made, when it has one.
    void GetFiles(std::vector<std::string>& files) override;
    // ".bvh", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadBVHResource() override = default;
};

} // namespace Orvane::FwdFX
