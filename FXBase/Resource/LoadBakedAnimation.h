#pragma once
// The importers of baked animation files: particle animations (".pba"), meshing
// animations (".mba") and lightmap animations (".bla"). Each declares only "Filename"; the
// work is done here, while the engine side makes the resource object (NewResource). A
// file that does not load leaves no resource: the importer releases the one it made and
// hands out none.

#include "FXBase/Resource/ResourceImporter.h"

#include <string>
#include <vector>

namespace Orvane::FXBase {

class BakedLightmapAnimation;
class BakedMeshingAnimation;
class BakedParticleAnimation;

class LoadBakedParticleAnimation : public ResourceImporter {
public:
    // "Filename" (empty) in the unnamed group.
    LoadBakedParticleAnimation();

    // The file dialog opens in the document's last folder for this importer class.
    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    // Makes the resource and loads "Filename". False, with nothing handed out, for an empty
    // "Filename" or a file that does not load.
    bool CreateResource(Resource** resource) override;
    // "Filename" when it is not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // ".pba", any letter case.
    bool AcceptsExtension(const std::string& extension) override;
    // A new, unloaded resource bound to this importer.
    virtual BakedParticleAnimation* NewResource() = 0;

protected:
    ~LoadBakedParticleAnimation() override = default;
};

class LoadBakedMeshingAnimation : public ResourceImporter {
public:
    LoadBakedMeshingAnimation();

    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
    // ".mba", any letter case.
    bool AcceptsExtension(const std::string& extension) override;
    virtual BakedMeshingAnimation* NewResource() = 0;

protected:
    ~LoadBakedMeshingAnimation() override = default;
};

class LoadBakedLightmapAnimation : public ResourceImporter {
public:
    LoadBakedLightmapAnimation();

    bool ShowImportDialog(void* ownerWindow, Resource* replacing, void* dialogService) override;
    bool CreateResource(Resource** resource) override;
    void GetFiles(std::vector<std::string>& files) override;
    // ".bla", any letter case.
    bool AcceptsExtension(const std::string& extension) override;
    virtual BakedLightmapAnimation* NewResource() = 0;

protected:
    ~LoadBakedLightmapAnimation() override = default;
};

} // namespace Orvane::FXBase
