#include "FXBase/Material/PropertySetSupport.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyGroup.h"

namespace Orvane::FXBase {

void AttachPropertySet(PropertyGroup* group, Effect* owner, PropertyGroup* parent)
{
    if (parent)
        parent->AddGroup(group);
    else if (owner)
        owner->AddGroup(group);
}

bool CanBindPropertySet(const PropertyGroup* group, const Effect* owner, const void* target)
{
    // Every set reports under the material set's name, as the editor log has always shown.
    constexpr const char* kModule = "MaterialPropertyGroup";
    if (!group) {
        ORV_WARNING(kModule) << "NULL property group in MaterialPropertyGroup::UpdateEnvelopes";
        return false;
    }
    if (!owner) {
        ORV_WARNING(kModule) << "NULL parent node in MaterialPropertyGroup::UpdateEnvelopes";
        return false;
    }
    if (!target) {
        ORV_WARNING(kModule) << "NULL material in MaterialPropertyGroup::UpdateEnvelopes";
        return false;
    }
    return true;
}

} // namespace Orvane::FXBase
