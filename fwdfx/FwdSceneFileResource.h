#pragma once
// What the Cinema 4D, FBX and Alembic scene resources share: the converted scene they own
// (null until a load succeeds), the loader handler they convert it through, the setup of
// "Imported 3D Scene" nodes from the scene's time line, and the sub-resources published
// after each load (the scene's merged object, then images of its textures; the Alembic
// resource adds its particle systems between them).

#include "FXBase/Resource/BaseSceneResource.h"

#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
class SceneFile;
struct ObjectLoadOptions;
} // namespace Orvane::OrvaneResource

namespace Orvane::FwdFX {

struct NewSubResource;

class FwdSceneFileResource : public FXBase::BaseSceneResource {
public:
    // The file name without its drive; the resources that mark failed loads append
    // " <Failed to load>" while they hold no converted scene.
    std::string GetName() const override;
    bool IsLoaded() const override { return m_sceneFile != nullptr; }
    // On an "Imported 3D Scene" node that owns its data: "3D Scene" := the id and, with a
    // converted scene, "Loop End" := its end time (at least 0.1) and "Locked Frame Rate"
    // := its rounded frame rate.
    void ApplyToNode(FXBase::Node* node) override;
    // The shared handler (see ObjectLoaderHandlerSource.h).
    OrvaneResource::BaseObjectLoaderHandler* CreateLoaderHandler() override;

    // The converted scene, or null.
    OrvaneResource::SceneFile* GetSceneFile() const { return m_sceneFile; }
    const std::string& GetFileName() const { return GetPath(); }

    // The sub-resources of the converted scene in place of the current ones; nothing
    // without a scene.
    void RebuildSubResources();

protected:
    FwdSceneFileResource(FXBase::ResourceImporter* importer, bool marksFailedLoads);
    // Destroys the converted scene (which lets go of its object); the base then releases
    // the handler.
    ~FwdSceneFileResource() override;

    // The first steps of every load: the file name, the handler (kept from an earlier load
    // or made), and the handler pointed at the options record itself. False without a
    // handler.
    bool BeginLoad(const std::string& path, OrvaneResource::ObjectLoadOptions* options);
    // The last steps: a loaded scene replaces the held one and its sub-resources are
    // rebuilt; a failed one is destroyed and none is held. The handler's options pointer
    // is cleared either way. Answers loaded.
    bool EndLoad(OrvaneResource::SceneFile* scene, bool loaded);
    // Sub-resources of the format's own, made between the object and the images.
    virtual void AppendSceneSubResources(std::vector<NewSubResource>&) {}

private:
    OrvaneResource::SceneFile* m_sceneFile = nullptr;
    bool m_marksFailedLoads = false;
};

} // namespace Orvane::FwdFX
