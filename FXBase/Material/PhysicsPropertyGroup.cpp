#include "FXBase/Material/PhysicsPropertyGroup.h"

#include "FXBase/Effect/Effect.h"

namespace Orvane::FXBase {

namespace PhysicsPropertyNames {
constexpr const char* kNames[6] = {"Density", "Bounciness", "Friction", "Spin X", "Spin Y", "Spin Z"};
}

void PhysicsPropertyGroup::AddProperties(Effect* owner, const std::string& groupName)
{
    m_groupName = groupName;
    if (!owner)
        return;
    float* const members[6] = {&m_density, &m_bounciness, &m_friction, &m_spin[0], &m_spin[1], &m_spin[2]};
    const char* const defaults[6] = {"1", "0", "0", "0", "0", "0"};
    for (int i = 0; i < 6; ++i)
        owner->AddPropertyFloat(groupName, PhysicsPropertyNames::kNames[i], defaults[i], members[i]);
}

void PhysicsPropertyGroup::Bind(Effect* owner, Core::Envelope* const (&envelopes)[6])
{
    if (!owner)
        return;
    for (int i = 0; i < 6; ++i)
        owner->BindEnvelopeStr(m_groupName, PhysicsPropertyNames::kNames[i], 0, envelopes[i]);
}

} // namespace Orvane::FXBase
