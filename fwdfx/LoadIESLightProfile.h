#pragma once
// The light profile importer ("IES Light Profile"): makes an FwdIESProfileResource from the
// file named by its "Filename" property.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadIESLightProfile : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "9F2ABC02-DB6B-4C86-9D51-ECBEB29EE8F4";

    // "Filename" (empty) in the unnamed group.
    LoadIESLightProfile();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // An empty "Filename" gives the resource without data; a file that does not load is
    // logged ("unable to load IES Light profile: " and the path) and gives none.
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" when it is not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".ies", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadIESLightProfile() override = default;
};

} // namespace Orvane::FwdFX
