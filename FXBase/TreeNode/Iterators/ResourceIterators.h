#pragma once
// Shared steps of the resource reference iterators: picking the resource properties out of
// a tree walk and telling a property's owner that its value changed.

#include <cstdint>

namespace Orvane::FXBase {

class PropertyResource;
class Property;
class TreeNode;

namespace ResourceIterators {

// The resource property the visited object is (tree type 6, property type 2), or null.
PropertyResource* AsResourceProperty(TreeNode* node);
// Tells the owner of the property's manager that the property changed: the owner node,
// else the owner modifier; nobody when the manager has neither.
void NotifyOwner(Property* property);

} // namespace ResourceIterators
} // namespace Orvane::FXBase
