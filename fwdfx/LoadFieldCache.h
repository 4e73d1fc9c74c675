#pragma once
// The field cache importer ("Field Cache"): makes an FwdFieldCacheResource from
// the ".field" file named by "Filename". A cache that does not open is reported and hands
// out no resource.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadFieldCache : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "ED6284C1-9077-4045-BB3A-5A46070B8C51";

    // "Filename" (empty) and "Resource Offline" ("1") in the unnamed group.
    LoadFieldCache();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" unless "Resource Offline" is above 0.
    void GetFiles(std::vector<std::string>& files) override;
    // ".field", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadFieldCache() override = default;
};

} // namespace Orvane::FwdFX
