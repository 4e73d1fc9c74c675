#pragma once
// The pressure-floor recording importer ("Pressure Floor Data"): makes an FwdPressureFloorDataResource
// from the file named by "Filename". The load always succeeds:
// a file that does not open leaves an empty resource, without a message.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadPressureFloorData : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "6CF64E5E-C379-442B-B6F7-A4E869011812";

    // "Filename" (empty) and "Resource Offline" ("1") in the unnamed group.
    LoadPressureFloorData();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // The path of the last resource made when not empty; nothing while "Resource Offline"
    // is above 0.
    void GetFiles(std::vector<std::string>& files) override;
    // False: chosen through the dialog only.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadPressureFloorData() override = default;
};

} // namespace Orvane::FwdFX
