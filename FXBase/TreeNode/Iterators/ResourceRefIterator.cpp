#include "FXBase/TreeNode/Iterators/ResourceRefIterator.h"

#include "Core/System/Log.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/TreeNode/Iterators/ResourceIterators.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "TreeNode\\Iterators\\ResourceRefIterator";
}

void ResourceRefIterator::Visit(TreeNode* node)
{
    ORV_ASSERT(kModule, node != 0) << "invalid node";
    const PropertyResource* property = ResourceIterators::AsResourceProperty(node);
    if (property && property->GetResourceId() == m_reference)
        ++m_count;
}

} // namespace Orvane::FXBase
