#pragma once
// A LightWave scene as a project resource of the renderer. It loads through the renderer's
// shared loader handler and, after every load, publishes an object sub-resource for each
// object of the scene and an image for each texture those objects use.

#include "FXBase/Resource/BaseSceneResource.h"

namespace Orvane::FwdFX {

class FwdSceneResource : public FXBase::BaseSceneResource {
public:
    explicit FwdSceneResource(FXBase::ResourceImporter* importer) : FXBase::BaseSceneResource(importer) {}

    // The shared handler (see ObjectLoaderHandlerSource.h).
    OrvaneResource::BaseObjectLoaderHandler* CreateLoaderHandler() override;
    // RebuildSubResources.
    void OnLoaded() override { RebuildSubResources(); }

    // Objects, then images, in place of the current sub-resources; nothing while no scene
    // is held (a failed load keeps the sub-resources it had).
    void RebuildSubResources();

protected:
    ~FwdSceneResource() override = default;
};

} // namespace Orvane::FwdFX
