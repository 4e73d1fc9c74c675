#include "FXBase/Resource/ResourceManager.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Resource/Resource.h"

namespace Orvane::FXBase {

ResourceManager::~ResourceManager()
{
    for (Resource* resource : m_resources)
        resource->Release();
}

bool ResourceManager::AddResource(Resource* resource)
{
    if (!resource)
        return false;
    resource->AddRef();
    m_resources.push_back(resource);
    return true;
}

Resource* ResourceManager::GetResource(uint32_t index) const
{
    return index < m_resources.size() ? m_resources[index] : nullptr;
}

Resource* ResourceManager::FindOwnResource(uint32_t id) const
{
    for (Resource* resource : m_resources) {
        if ((resource->GetId() & 0xFFFFu) == id)
            return resource;
    }
    return nullptr;
}

Resource* ResourceManager::FindResource(uint32_t reference) const
{
    const uint32_t id = reference & 0xFFFFu;
    if (id == 0)
        return nullptr;
    if (Resource* resource = FindOwnResource(id))
        return resource;
    if (!m_document)
        return nullptr;
    for (uint32_t i = 0; i < m_document->GetNumReferencedDocuments(); ++i) {
        const Document* referenced = m_document->GetReferencedDocument(i);
        if (Resource* resource = referenced->GetResourceManager()->FindOwnResource(id))
            return resource;
    }
    return nullptr;
}

} // namespace Orvane::FXBase
