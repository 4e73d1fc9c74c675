#pragma once
// The resources of a document (or of a node bin, without a document), in list order, one
// reference held on each, and the tree of folders the user files them in.
//
// Resource references are 32-bit values: the low 16 bits a resource id, the high 16 bits
// a sub-resource id (0 for the resource itself); 0 refers to nothing. Ids are unique
// within the manager and positive. Lookups also search the documents the owning document
// references.
//
// The manager writes and reads the ResourceManager element of the project file; the
// streaming project loader reads it through ResourceSubtreeReader.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Document;
class LoadContext;
class Resource;
class ResourceFolder;
class SaveContext;

class ResourceManager {
public:
    // Bound to a document, or to none.
    explicit ResourceManager(Document* document = nullptr) : m_document(document) {}
    // Clear.
    virtual ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    Document* GetDocument() const { return m_document; }

    // --- resources --------------------------------------------------------------------------
    uint32_t GetNumResources() const { return static_cast<uint32_t>(m_resources.size()); }
    // Null (and a report) for an index at or past the count.
    Resource* GetResource(uint32_t index) const;
    // Appends the resource and takes a reference; its id is neither set nor checked
    // (callers give it GetFreeResourceId first). Null is reported and refused.
    bool AddResource(Resource* resource);
    // Takes the resource out of every folder and then out of the list; the manager's
    // reference passes to the caller. False when it was not listed.
    bool RemoveResource(Resource* resource);
    // RemoveResource, then releases the manager's reference when it was listed.
    bool RemoveAndReleaseResource(Resource* resource);
    // The new resource takes the old one's place in the list, and goes to the end of the
    // folder that held the old one; the old one's reference is released. The new one
    // keeps its own id. False (nothing changed) when either is null (reported) or the old
    // one is not listed.
    bool ReplaceResource(Resource* oldResource, Resource* newResource);
    // The resource with the reference's low 16 bits as id, or its sub-resource named by
    // the high 16 bits (null when it has none of that id), searched here and then in the
    // referenced documents of the owning document; null when none has the id.
    Resource* FindResource(uint32_t reference) const;
    // The smallest id of 1 or more that no listed resource has.
    uint32_t GetFreeResourceId() const;
    // The largest listed id; 0 for an empty list.
    uint32_t GetMaxResourceId() const;
    // Releases every top-level folder and resource and sets the folder counter back to 1.
    void Clear();
    // FinishLoading of every resource, in list order (after a project load).
    void FinishLoading();
    // Removes and releases every resource that nothing in the current document refers to,
    // neither the resource nor any of its sub-resources. True.
    bool RemoveUnusedResources();
    // Appends the files each resource's importer reads; a resource without an importer is
    // reported and skipped.
    void CollectFiles(std::vector<std::string>& files) const;
    // Raises the count of each resource's importer class id by one. True.
    bool CountResourcesByClass(std::map<std::string, int32_t>& counts) const;

    // --- folders -----------------------------------------------------------------------------
    // Appends a top-level folder and takes a reference; null is reported and refused.
    bool AddFolder(ResourceFolder* folder);
    // Takes the first top-level entry out; the manager's reference passes to the caller.
    bool RemoveFolder(ResourceFolder* folder);
    bool RemoveAndReleaseFolder(ResourceFolder* folder);
    uint32_t GetNumFolders() const { return static_cast<uint32_t>(m_folders.size()); }
    ResourceFolder* GetFolder(uint32_t index) const;
    // The first folder holding the resource: top-level folders in order, each one's own
    // list first, then its sub-folders depth first. Null when none.
    ResourceFolder* FindFolderOfResource(const Resource* resource) const;
    ResourceFolder* FindFolderById(int32_t id) const;

    // --- project file ---------------------------------------------------------------------------
    // SaveResources with the whole list and the folders.
    bool Save(SaveContext* context) const;
    // Writes a ResourceManager element holding the given resources, the loading-screen
    // resources of the current document's settings first, then (when asked) the folders.
    // Without a current document the given order is kept. False (reported) without a
    // context or stream.
    bool SaveResources(SaveContext* context, const std::vector<Resource*>& resources, bool withFolders) const;
    // The tree-based reader: the Resource children of the context's current element, each
    // made by an importer of its class and kept under its stored id (plus the context's
    // offset). Entries already present, outside the context's id filter, or whose
    // importer is missing or fails are skipped; a malformed entry fails the load.
    bool Load(LoadContext* context);

private:
    Document* m_document;
    std::vector<Resource*> m_resources;
    std::vector<ResourceFolder*> m_folders;
};

} // namespace Orvane::FXBase
