#include "FXBase/Resource/Resource.h"

#include "Core/System/Log.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\Resource";
}

Resource::~Resource()
{
    for (Resource* resource : m_subResources)
        resource->Release();
}

void Resource::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (iterator)
        iterator->Visit(this);
}

bool Resource::AddSubResource(Resource* resource)
{
    if (!resource || resource == this)
        return false;
    resource->AddRef();
    m_subResources.push_back(resource);
    return true;
}

Resource* Resource::GetSubResource(uint32_t index) const
{
    return index < m_subResources.size() ? m_subResources[index] : nullptr;
}

Resource* Resource::FindSubResource(uint32_t id) const
{
    for (Resource* resource : m_subResources) {
        if (resource->GetId() == id)
            return resource;
    }
    return nullptr;
}

} // namespace Orvane::FXBase
