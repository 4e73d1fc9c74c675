#pragma once
// The Alembic particle cache importer ("Alembic Particle Cache"): it only stands for the
// class id of the resources the Alembic scene resource makes for its particle systems, and
// makes nothing itself.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class LoadABCParticleCache : public FXBase::ResourceImporter {
public:
    static constexpr const char* kClassId = "8FC046B2-8038-4F14-8205-FFBA9606AC58";

    // "Filename" (empty) in the unnamed group: the path of the Alembic scene.
    LoadABCParticleCache();

    // Shows nothing; true.
    bool ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService) override;
    // Writes nothing to the out pointer; true.
    bool CreateResource(FXBase::Resource** resource) override;
    // Nothing: the scene's importer lists the file.
    void GetFiles(std::vector<std::string>& files) override;

protected:
    ~LoadABCParticleCache() override = default;
};

} // namespace Orvane::FwdFX
