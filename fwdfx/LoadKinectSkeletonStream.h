#pragma once
// The skeleton recording importer ("Kinect Skeleton Stream"): makes an FwdKinectSkeletonStreamResource
// from the file named by "Filename". A file that does not load
// leaves an unloaded resource in the project, with a warning naming the file.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadKinectSkeletonStream : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "220FAC34-96BE-4456-BFDB-80BF4B4A9AE1";

    // "Filename" (empty) and "Resource Offline" ("1") in the unnamed group.
    LoadKinectSkeletonStream();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The path of the last resource made when not empty; nothing while "Resource Offline"
    // is above 0.
    void GetFiles(std::vector<std::string>& files) override;
    // ".kskel", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadKinectSkeletonStream() override = default;
};

} // namespace Orvane::FwdFX
