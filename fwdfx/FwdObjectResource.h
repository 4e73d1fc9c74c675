#pragma once
// A mesh object (LightWave, OBJ or SVG file) as a project resource of the renderer: the
// loaded object data that object nodes draw. It loads through the renderer's shared loader
// handler and, after every load, publishes an image sub-resource for each texture the
// object uses.

#include "FXBase/Resource/BaseObjectResource.h"

namespace Orvane::FwdFX {

class FwdObjectResource : public FXBase::BaseObjectResource {
public:
    explicit FwdObjectResource(FXBase::ResourceImporter* importer) : FXBase::BaseObjectResource(importer) {}

    // The shared handler (see ObjectLoaderHandlerSource.h).
    OrvaneResource::BaseObjectLoaderHandler* CreateLoaderHandler() override;
    // RebuildSubResources.
    void OnLoaded() override { RebuildSubResources(); }

    // Images for the held object's textures, in place of the current sub-resources; nothing
    // while no object entry is held.
    void RebuildSubResources();

protected:
    ~FwdObjectResource() override = default;
};

} // namespace Orvane::FwdFX
