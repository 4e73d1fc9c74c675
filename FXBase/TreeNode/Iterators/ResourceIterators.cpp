#include "FXBase/TreeNode/Iterators/ResourceIterators.h"

#include "FXBase/Application/Node.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Property/PropertyModifier.h"
#include "FXBase/Property/PropertyResource.h"

namespace Orvane::FXBase::ResourceIterators {

PropertyResource* AsResourceProperty(TreeNode* node)
{
    if (!node || node->GetTreeNodeType() != kTreeNodeProperty)
        return nullptr;
    auto* property = static_cast<Property*>(node);
    if (property->GetPropertyType() != kPropertyResource)
        return nullptr;
    return static_cast<PropertyResource*>(property);
}

void NotifyOwner(Property* property)
{
    PropertyManager* manager = property->GetManager();
    if (!manager)
        return;
    if (Node* owner = manager->GetOwnerNode())
        owner->OnPropertyChanged(property);
    else if (PropertyModifier* modifier = manager->GetOwnerModifier())
        modifier->OnPropertyChanged(property);
}

} // namespace Orvane::FXBase::ResourceIterators
