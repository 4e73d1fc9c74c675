#pragma once
// The particle cache importer ("Particle Cache"): makes an FwdParticleCacheResource from
// the ".pcache" file named by "Filename". A cache that does not open is reported and hands
// out no resource.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadParticleCache : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "D7995CFC-7EB0-4509-8F6D-22D317F53C74";

    // "Filename" (empty) and "Resource Offline" ("1") in the unnamed group.
    LoadParticleCache();

    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" unless "Resource Offline" is above 0.
    void GetFiles(std::vector<std::string>& files) override;
    // ".pcache", any letter case.
    bool AcceptsExtension(const std::string& extension) override;

protected:
    ~LoadParticleCache() override = default;
};

} // namespace Orvane::FwdFX
