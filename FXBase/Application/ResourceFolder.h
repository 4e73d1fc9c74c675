#pragma once
// A folder in which the user files resources: a name, an expanded flag, the resources
// filed in it and its sub-folders, one reference held on each. Folders hold resources
// only by reference; the resource manager owns them. A folder's id identifies it while
// the program runs and is not saved.

#include "Core/System/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Resource;
class SaveContext;

class ResourceFolder : public Core::RefCounter {
public:
    // Empty, expanded, with the next id of the program-wide folder counter.
    ResourceFolder();

    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool IsExpanded() const { return m_expanded; }
    int32_t GetId() const { return m_id; }

    // Appends the resource and takes a reference; null is reported and refused.
    bool AddResource(Resource* resource);
    // Every sub-folder removes the resource first, recursively; then the first entry of
    // this folder's own list is taken out and its reference released. The answer says
    // only whether this folder's own list held it.
    bool RemoveResource(Resource* resource);
    // Sub-folders first; then the first entry of the own list equal to the old resource
    // becomes the new one (the new one gains a reference, the old one's is released).
    // Either null is reported and nothing changes.
    void ReplaceResource(Resource* oldResource, Resource* newResource);
    uint32_t GetNumResources() const { return static_cast<uint32_t>(m_resources.size()); }
    Resource* GetResource(uint32_t index) const;

    // Appends the sub-folder and takes a reference; null is reported and refused.
    bool AddFolder(ResourceFolder* folder);
    uint32_t GetNumFolders() const { return static_cast<uint32_t>(m_folders.size()); }
    ResourceFolder* GetFolder(uint32_t index) const;

    // Releases every sub-folder and every resource.
    void Clear();

    // This folder when its own list holds the resource, else the first sub-folder, depth
    // first, that does; null when none.
    ResourceFolder* FindFolderOfResource(const Resource* resource);
    // This folder when the id is its own, else depth first among the sub-folders.
    ResourceFolder* FindFolderById(int32_t id);

    // Writes the Folder element: sub-folders nested inside it, then a FolderResource line
    // per resource. False (reported) without a context or stream.
    bool Save(SaveContext* context) const;

    // A new folder with this folder's name, expanded flag and id and the same resources
    // (each gaining a reference); sub-folders are not copied. One reference for the caller.
    ResourceFolder* Clone() const;

    // Sets the program-wide folder counter back to 1 (resource managers do on Clear).
    static void ResetIdCounter();

protected:
    ~ResourceFolder() override;

private:
    std::string m_name;
    std::vector<Resource*> m_resources;
    std::vector<ResourceFolder*> m_folders;
    int32_t m_id;
    bool m_expanded = true;
};

} // namespace Orvane::FXBase
