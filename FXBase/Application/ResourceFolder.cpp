#include "FXBase/Application/ResourceFolder.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Resource/Resource.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\ResourceManager";

// Folder ids are valid while the program runs; managers restart the count when cleared.
int32_t g_nextFolderId = 1;

} // namespace

ResourceFolder::ResourceFolder()
    : m_id(g_nextFolderId++)
{
}

ResourceFolder::~ResourceFolder()
{
    Clear();
}

void ResourceFolder::ResetIdCounter()
{
    g_nextFolderId = 1;
}

bool ResourceFolder::AddResource(Resource* resource)
{
    if (!resource) {
        ORV_FAIL(kModule) << "invalid resource";
        return false;
    }
    resource->AddRef();
    m_resources.push_back(resource);
    return true;
}

bool ResourceFolder::RemoveResource(Resource* resource)
{
    if (!resource)
        return false;
    for (ResourceFolder* folder : m_folders)
        folder->RemoveResource(resource);
    auto it = std::find(m_resources.begin(), m_resources.end(), resource);
    if (it == m_resources.end())
        return false;
    m_resources.erase(it);
    resource->Release();
    return true;
}

void ResourceFolder::ReplaceResource(Resource* oldResource, Resource* newResource)
{
    if (!oldResource || !newResource) {
        ORV_FAIL(kModule) << "invalid param";
        return;
    }
    for (ResourceFolder* folder : m_folders)
        folder->ReplaceResource(oldResource, newResource);
    auto it = std::find(m_resources.begin(), m_resources.end(), oldResource);
    if (it == m_resources.end())
        return;
    newResource->AddRef();
    *it = newResource;
    oldResource->Release();
}

Resource* ResourceFolder::GetResource(uint32_t index) const
{
    return index < m_resources.size() ? m_resources[index] : nullptr;
}

bool ResourceFolder::AddFolder(ResourceFolder* folder)
{
    // A null entry would crash every later walk of the tree.
    if (!folder || folder == this) {
        ORV_FAIL(kModule) << "invalid folder";
        return false;
    }
    folder->AddRef();
    m_folders.push_back(folder);
    return true;
}

ResourceFolder* ResourceFolder::GetFolder(uint32_t index) const
{
    return index < m_folders.size() ? m_folders[index] : nullptr;
}

void ResourceFolder::Clear()
{
    std::vector<ResourceFolder*> folders;
    folders.swap(m_folders);
    for (ResourceFolder* folder : folders)
        folder->Release();
    std::vector<Resource*> resources;
    resources.swap(m_resources);
    for (Resource* resource : resources)
        resource->Release();
}

ResourceFolder* ResourceFolder::FindFolderOfResource(const Resource* resource)
{
    if (std::find(m_resources.begin(), m_resources.end(), resource) != m_resources.end())
        return this;
    for (ResourceFolder* folder : m_folders) {
        if (ResourceFolder* found = folder->FindFolderOfResource(resource))
            return found;
    }
    return nullptr;
}

ResourceFolder* ResourceFolder::FindFolderById(int32_t id)
{
    if (m_id == id)
        return this;
    for (ResourceFolder* folder : m_folders) {
        if (ResourceFolder* found = folder->FindFolderById(id))
            return found;
    }
    return nullptr;
}

bool ResourceFolder::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }
    if (!m_name.empty())
        stream->Printf("\t\t<Folder name=\"%s\" expanded=\"%d\">\n", EscapeQuotes(m_name).c_str(), m_expanded ? 1 : 0);
    else
        stream->Printf("\t\t<Folder>\n");
    for (const ResourceFolder* folder : m_folders)
        folder->Save(context);
    for (const Resource* resource : m_resources)
        stream->Printf("\t\t<FolderResource id=\"%d\"/>\n", static_cast<int32_t>(resource->GetId()));
    stream->Printf("\t\t</Folder>\n");
    return true;
}

ResourceFolder* ResourceFolder::Clone() const
{
    auto* copy = new ResourceFolder();
    copy->m_name = m_name;
    copy->m_expanded = m_expanded;
    copy->m_id = m_id;
    for (Resource* resource : m_resources)
        copy->AddResource(resource);
    return copy;
}

} // namespace Orvane::FXBase
