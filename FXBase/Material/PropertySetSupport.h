#pragma once
// What the property sets of material-bearing nodes (material, line and physics) share:
// placing a freshly declared group and the checks before binding into the engine.

namespace Orvane::FXBase {

class Effect;
class PropertyGroup;

// Appends the group to the parent group when one is given, else to the owner's properties.
void AttachPropertySet(PropertyGroup* group, Effect* owner, PropertyGroup* parent);
// True when there is a group, an owner and an engine target to bind into; otherwise logs
// the warning for the first that is missing and answers false.
bool CanBindPropertySet(const PropertyGroup* group, const Effect* owner, const void* target);

} // namespace Orvane::FXBase
