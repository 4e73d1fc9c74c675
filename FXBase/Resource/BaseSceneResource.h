#pragma once
// A loaded 3D scene as a project resource: the imported node tree, starting at its scene
// root, and the path of the file it came from. Scene nodes turn the tree into engine
// nodes of their own. Resources of other scene file kinds derive from it and answer
// their own type id and the root of their loaded file.
//
// A LightWave scene is read by a scene parser (LwsParser) through a loader handler: the
// resource owns the parser, holds a reference on the handler and lets the parser give its
// objects and point caches back to the handler when it goes. Which handler it loads
// through is left to the subclass (CreateLoaderHandler); what it does after each load too
// (OnLoaded).

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Scenegraph {
class BaseNode;
class LWSSceneRootNode;
} // namespace Orvane::Scenegraph

namespace Orvane::OrvaneResource {
class BaseObjectLoaderHandler;
class LwsParser;
struct ObjectLoadOptions;
} // namespace Orvane::OrvaneResource

namespace Orvane::FXBase {

class BaseSceneResource : public Resource {
public:
    static constexpr const char* kTypeId = "AFAE406C-8FBD-4407-AFF9-3EE57EEBD242";
    // The "Imported 3D Scene" node type.
    static constexpr const char* kSceneNodeClassId = "323A7C44-458B-45A9-B568-61458E37AA3D";

    explicit BaseSceneResource(ResourceImporter* importer = nullptr);

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "3D Scene"; }
    // The file name without its drive.
    std::string GetName() const override;
    std::string GetNodeClassId() const override { return kSceneNodeClassId; }
    int32_t GetResourceKind() const override { return kResourceKindMesh; }
    bool IsLoaded() const override { return GetImportedRoot() != nullptr || m_scene != nullptr; }
    // On an "Imported 3D Scene" node that owns its data: "3D Scene" := this resource's id.
    void ApplyToNode(Node* node) override;

    // Where the imported tree starts: the scene root here; null without a loaded scene.
    virtual Scenegraph::BaseNode* GetImportedRoot() const;

    // Takes ownership of the scene root (the previous one, if any, is deleted).
    void SetSceneRoot(Scenegraph::LWSSceneRootNode* root);
    Scenegraph::LWSSceneRootNode* GetSceneRoot() const { return m_sceneRoot; }

    // The animation stacks of the loaded file, each a named take of the scene's animation
    // (FBX files have them; none here).
    virtual uint32_t GetNumAnimationStacks() const { return 0; }
    // Empty for an index out of range.
    virtual std::string GetAnimationStackName(uint32_t) const { return std::string(); }

    // The handler this resource loads through, with a reference for the resource; none in
    // the base (the resource then cannot load).
    virtual OrvaneResource::BaseObjectLoaderHandler* CreateLoaderHandler() { return nullptr; }
    // Runs at the end of every load, also after a failed one; nothing here.
    virtual void OnLoaded() {}

    // Reads the LightWave scene through the handler with a copy of the options, in place
    // of an earlier one. Logs "Loading LWS: " and the path, and warns "Failed to load LWS"
    // when the parser fails. True when a scene is held.
    bool Load(const std::string& path, const OrvaneResource::ObjectLoadOptions& options);
    // The parsed scene, null before a load and after a failed one.
    OrvaneResource::LwsParser* GetScene() const { return m_scene; }
    OrvaneResource::BaseObjectLoaderHandler* GetLoaderHandler() const { return m_handler; }
    // Builds the missing mip levels of the handler's textures.
    void GenerateMipMaps();

    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetPath() const { return m_path; }

protected:
    // Deletes the scene root; gives the parsed scene's contents back to the handler.
    ~BaseSceneResource() override;
    // The parser a load reads with (a plain LwsParser).
    virtual OrvaneResource::LwsParser* CreateSceneParser();
    // For subclasses that load files of their own kind through a handler: takes over the
    // caller's reference, releasing the one held before.
    void SetLoaderHandler(OrvaneResource::BaseObjectLoaderHandler* handler);

private:
    void ReleaseScene();

    Scenegraph::LWSSceneRootNode* m_sceneRoot = nullptr;
    std::string m_path;
    OrvaneResource::LwsParser* m_scene = nullptr;
    OrvaneResource::BaseObjectLoaderHandler* m_handler = nullptr;
};

} // namespace Orvane::FXBase
