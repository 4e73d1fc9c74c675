#include "FXBase/TreeNode/Iterators/RemapResourceId.h"

#include "Core/System/Log.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/TreeNode/Iterators/ResourceIterators.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "TreeNode\\Iterators\\RemapResourceId";
}

void RemapResourceId::Visit(TreeNode* node)
{
    ORV_ASSERT(kModule, node != 0) << "invalid node";
    PropertyResource* property = ResourceIterators::AsResourceProperty(node);
    if (!property || !m_oldResource)
        return;
    const uint32_t value = property->GetResourceId();
    if ((value & 0xFFFFu) != (m_oldResource->GetId() & 0xFFFFu))
        return;
    if (m_newResource)
        property->SetResourceId((m_newResource->GetId() & 0xFFFFu) | (value & 0xFFFF0000u));
    else
        property->SetResourceId(0);
    if (m_notify)
        ResourceIterators::NotifyOwner(property);
}

} // namespace Orvane::FXBase
