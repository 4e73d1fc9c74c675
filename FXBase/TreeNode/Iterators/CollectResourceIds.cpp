#include "FXBase/TreeNode/Iterators/CollectResourceIds.h"

#include "Core/System/Log.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/TreeNode/Iterators/ResourceIterators.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "TreeNode\\Iterators\\CollectResourceIds";
}

void CollectResourceIds::Visit(TreeNode* node)
{
    ORV_ASSERT(kModule, node != 0) << "invalid node";
    const PropertyResource* property = ResourceIterators::AsResourceProperty(node);
    if (property && !Contains(property->GetResourceId()))
        m_ids.push_back(property->GetResourceId());
}

bool CollectResourceIds::Contains(uint32_t value) const
{
    return std::find(m_ids.begin(), m_ids.end(), value) != m_ids.end();
}

} // namespace Orvane::FXBase
