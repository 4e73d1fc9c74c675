#pragma once
// The depth-camera recording importer ("Kinect Stream"): makes an FwdKinectStreamResource
// from the file named by "Filename". A file that does not load
// leaves an unloaded resource in the project, with a warning naming the file.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadKinectStream : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "91CB006F-E9DD-433e-93FA-26708385A0DE";

    // "Filename" (empty) and "Resource Offline" ("1") in the unnamed group.
    LoadKinectStream();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The path of the last resource made when not empty; nothing while "Resource Offline"
    // is above 0.
    void GetFiles(std::vector<std::string>& files) override;
    // ".kinect", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadKinectStream() override = default;
};

} // namespace Orvane::FwdFX
