#include "FXBase/Application/ResourceManager.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "FXBase/TreeNode/Iterators/ResourceRefIterator.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\ResourceManager";

// Walks the references the resource has in the document: its own id and the combined
// value of each of its sub-resources.
uint32_t CountReferences(Document* document, const Resource* resource)
{
    ResourceRefIterator own(resource->GetId());
    document->Accept(&own);
    uint32_t count = own.GetCount();
    for (uint32_t i = 0; i < resource->GetNumSubResources(); ++i) {
        const Resource* sub = resource->GetSubResource(i);
        ResourceRefIterator counter(sub->GetId() * 65536u + resource->GetId());
        document->Accept(&counter);
        count += counter.GetCount();
    }
    return count;
}

// FindResource over the manager and its document's referenced documents, each document
// searched once (documents may refer to each other).
Resource* FindInDocuments(const ResourceManager* manager, uint32_t reference, std::vector<const Document*>& visited)
{
    const uint32_t id = reference & 0xFFFFu;
    const uint32_t subId = reference >> 16;
    for (uint32_t i = 0; i < manager->GetNumResources(); ++i) {
        Resource* resource = manager->GetResource(i);
        if (resource->GetId() == id)
            return subId == 0 ? resource : resource->FindSubResource(subId);
    }
    const Document* document = manager->GetDocument();
    if (!document)
        return nullptr;
    visited.push_back(document);
    for (uint32_t i = 0; i < document->GetNumReferencedDocuments(); ++i) {
        const Document* referenced = document->GetReferencedDocument(i);
        if (!referenced || !referenced->GetResourceManager() ||
            std::find(visited.begin(), visited.end(), referenced) != visited.end())
            continue;
        if (Resource* found = FindInDocuments(referenced->GetResourceManager(), reference, visited))
            return found;
    }
    return nullptr;
}

} // namespace

ResourceManager::~ResourceManager()
{
    Clear();
}

Resource* ResourceManager::GetResource(uint32_t index) const
{
    if (index >= m_resources.size()) {
        ORV_ASSERT(kModule, index < GetNumResources()) << "index out of bounds";
        return nullptr;
    }
    return m_resources[index];
}

bool ResourceManager::AddResource(Resource* resource)
{
    if (!resource) {
        ORV_FAIL(kModule) << "invalid resource";
        return false;
    }
    resource->AddRef();
    m_resources.push_back(resource);
    return true;
}

bool ResourceManager::RemoveResource(Resource* resource)
{
    for (ResourceFolder* folder : m_folders)
        folder->RemoveResource(resource);
    auto it = std::find(m_resources.begin(), m_resources.end(), resource);
    if (it == m_resources.end())
        return false;
    m_resources.erase(it);
    return true;
}

bool ResourceManager::RemoveAndReleaseResource(Resource* resource)
{
    if (!RemoveResource(resource))
        return false;
    resource->Release();
    return true;
}

bool ResourceManager::ReplaceResource(Resource* oldResource, Resource* newResource)
{
    if (!oldResource || !newResource) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    auto it = std::find(m_resources.begin(), m_resources.end(), oldResource);
    if (it == m_resources.end())
        return false;
    newResource->AddRef();
    *it = newResource;
    if (ResourceFolder* folder = FindFolderOfResource(oldResource)) {
        folder->RemoveResource(oldResource);
        folder->AddResource(newResource);
    }
    oldResource->Release();
    return true;
}

Resource* ResourceManager::FindResource(uint32_t reference) const
{
    std::vector<const Document*> visited;
    return FindInDocuments(this, reference, visited);
}

uint32_t ResourceManager::GetFreeResourceId() const
{
    for (uint32_t id = 1;; ++id) {
        bool used = false;
        for (const Resource* resource : m_resources) {
            if (resource->GetId() == id) {
                used = true;
                break;
            }
        }
        if (!used)
            return id;
    }
}

uint32_t ResourceManager::GetMaxResourceId() const
{
    uint32_t maximum = 0;
    for (const Resource* resource : m_resources)
        maximum = std::max(maximum, resource->GetId());
    return maximum;
}

void ResourceManager::Clear()
{
    std::vector<ResourceFolder*> folders;
    folders.swap(m_folders);
    for (ResourceFolder* folder : folders)
        folder->Release();
    std::vector<Resource*> resources;
    resources.swap(m_resources);
    for (Resource* resource : resources)
        resource->Release();
    ResourceFolder::ResetIdCounter();
}

void ResourceManager::FinishLoading()
{
    for (Resource* resource : m_resources)
        resource->FinishLoading();
}

bool ResourceManager::RemoveUnusedResources()
{
    Document* document = Document::GetCurrent();
    if (!document) {
        // Nothing can be counted without a document: keep everything.
        ORV_FAIL(kModule) << "invalid fxDocument";
        return true;
    }
    std::vector<Resource*> unused;
    for (Resource* resource : m_resources) {
        if (CountReferences(document, resource) == 0)
            unused.push_back(resource);
    }
    for (Resource* resource : unused) {
        if (RemoveResource(resource))
            resource->Release();
    }
    return true;
}

void ResourceManager::CollectFiles(std::vector<std::string>& files) const
{
    for (Resource* resource : m_resources) {
        ResourceImporter* importer = resource->GetImporter();
        if (!importer) {
            ORV_ASSERT(kModule, importer != 0) << "invalid resourceImporter";
            continue;
        }
        importer->GetFiles(files);
    }
}

bool ResourceManager::CountResourcesByClass(std::map<std::string, int32_t>& counts) const
{
    for (const Resource* resource : m_resources) {
        if (const ResourceImporter* importer = resource->GetImporter())
            ++counts[importer->GetClassInfo().m_classId];
    }
    return true;
}

bool ResourceManager::AddFolder(ResourceFolder* folder)
{
    // A null entry would crash every later walk of the folders.
    if (!folder) {
        ORV_FAIL(kModule) << "invalid folder";
        return false;
    }
    folder->AddRef();
    m_folders.push_back(folder);
    return true;
}

bool ResourceManager::RemoveFolder(ResourceFolder* folder)
{
    auto it = std::find(m_folders.begin(), m_folders.end(), folder);
    if (it == m_folders.end())
        return false;
    m_folders.erase(it);
    return true;
}

bool ResourceManager::RemoveAndReleaseFolder(ResourceFolder* folder)
{
    if (!RemoveFolder(folder))
        return false;
    folder->Release();
    return true;
}

ResourceFolder* ResourceManager::GetFolder(uint32_t index) const
{
    return index < m_folders.size() ? m_folders[index] : nullptr;
}

ResourceFolder* ResourceManager::FindFolderOfResource(const Resource* resource) const
{
    for (ResourceFolder* folder : m_folders) {
        if (ResourceFolder* found = folder->FindFolderOfResource(resource))
            return found;
    }
    return nullptr;
}

ResourceFolder* ResourceManager::FindFolderById(int32_t id) const
{
    for (ResourceFolder* folder : m_folders) {
        if (ResourceFolder* found = folder->FindFolderById(id))
            return found;
    }
    return nullptr;
}

} // namespace Orvane::FXBase
