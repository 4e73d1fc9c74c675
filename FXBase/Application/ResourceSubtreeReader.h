#pragma once
// Reads the ResourceManager element of a project file for the streaming project loader,
// which hands it the start and end events of the subtree's elements: ResourceManager,
// Resource, SubResource, Folder and FolderResource (names in any letter case). The
// property elements inside a Resource element are the loader's: it reads them into
// GetCurrentImporter.
//
// Each Resource element becomes a resource made by an importer of its class. A resource
// that its importer cannot make becomes a placeholder keeping the importer's class
// information and settings. Every new resource takes the lowest free id of the target
// manager; the load context records (stored id + offset, new id) so that later resource
// references and FolderResource entries are translated.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Orvane::FXBase {

class Document;
class FactoryManager;
class LoadContext;
class Resource;
class ResourceFolder;
class ResourceImporter;
class ResourceManager;

class ResourceSubtreeReader {
public:
    enum Option : uint32_t {
        // The full document load: a resource that another loaded document already holds
        // (same importer class and "Filename", id free here) is shared instead of loaded.
        kShareLoadedResources = 1u,
        // The node-bin import: every Resource gets a placeholder importer carrying the
        // stored class id instead of an importer made by the factories.
        kPlaceholderImporters = 2u,
    };

    // The document may be null (node bins); the manager receives the resources and the
    // factory manager makes the importers. Nothing is owned.
    ResourceSubtreeReader(LoadContext* context, Document* document, ResourceManager* manager,
                          FactoryManager* factories, uint32_t options = 0);
    // Releases an importer of an unfinished Resource element.
    ~ResourceSubtreeReader();

    ResourceSubtreeReader(const ResourceSubtreeReader&) = delete;
    ResourceSubtreeReader& operator=(const ResourceSubtreeReader&) = delete;

    // Whether the element is one of the subtree's (any letter case).
    static bool IsSubtreeElement(const char* name);

    // The start of one of the subtree's elements, with its attributes as count strings
    // (name, value, name, value...). False ends the load.
    bool ElementStart(const char* name, int count, const char** strings);
    // The end of one of the subtree's elements. False ends the load (a Resource element
    // whose importer could not be made).
    bool ElementEnd(const char* name);

    // The importer of the open Resource element, or null; not a new reference.
    ResourceImporter* GetCurrentImporter() const { return m_importer; }
    // The open Resource element's id (stored value plus offset), -1 when none.
    int64_t GetCurrentResourceId() const { return m_resourceId; }
    // The ResourceManager element's numResources.
    int32_t GetDeclaredResourceCount() const { return m_declaredCount; }
    // Open Folder elements.
    uint32_t GetOpenFolderCount() const { return static_cast<uint32_t>(m_folders.size()); }

    // Folder elements nest at most this deep; a deeper one ends the load.
    static constexpr uint32_t kMaxFolderDepth = 1024;

private:
    // False for a Resource element inside an open one (the outer one's importer is still
    // being read into).
    bool StartResource(int count, const char** strings);
    bool EndResource();
    bool StartFolder(int count, const char** strings);
    void StartFolderResource(int count, const char** strings);
    // Another loaded document's resource that may be shared for the open element, or null.
    Resource* FindSharedResource() const;
    // Replaces the failed importer by a placeholder importer with its class information
    // and copies of its properties, and makes the placeholder resource.
    Resource* MakePlaceholder();
    // Attaches placeholder sub-resources for the records the resource lacks.
    void AttachSubResourceRecords(Resource* resource) const;
    void ResetResourceState();

    LoadContext* m_context;
    Document* m_document;
    ResourceManager* m_manager;
    FactoryManager* m_factories;
    uint32_t m_options;

    ResourceImporter* m_importer = nullptr; // one reference held
    int64_t m_resourceId = -1;
    std::string m_description;
    bool m_hasDescription = false;
    bool m_reflectChanges = false;
    std::vector<std::pair<uint32_t, std::string>> m_subResources;
    int32_t m_declaredCount = 0;
    std::vector<ResourceFolder*> m_folders; // not owned: the manager's tree holds them
};

} // namespace Orvane::FXBase
