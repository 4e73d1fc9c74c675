#pragma once
// A loaded 3D scene as a project resource: the imported node tree, starting at its scene
// root, and the path of the file it came from. Scene nodes turn the tree into engine
// nodes of their own. Resources of other scene file kinds derive from it and answer
// their own type id and the root of their loaded file.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Scenegraph {
class BaseNode;
class LWSSceneRootNode;
} // namespace Orvane::Scenegraph

namespace Orvane::FXBase {

class BaseSceneResource : public Resource {
public:
    static constexpr const char* kTypeId = "AFAE406C-8FBD-4407-AFF9-3EE57EEBD242";

    explicit BaseSceneResource(ResourceImporter* importer = nullptr);

    const char* GetTypeId() const override { return kTypeId; }
    int32_t GetResourceKind() const override { return kResourceKindMesh; }
    bool IsLoaded() const override { return GetImportedRoot() != nullptr; }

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

    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetPath() const { return m_path; }

protected:
    // Deletes the scene root.
    ~BaseSceneResource() override;

private:
    Scenegraph::LWSSceneRootNode* m_sceneRoot = nullptr;
    std::string m_path;
};

} // namespace Orvane::FXBase
