#include "FXBase/Material/PhysicsPropertyGroup.h"

#include "Core/System/Log.h"
#include "FXBase/Material/PropertySetSupport.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kNames[6] = {"Friction", "Bounciness", "Density", "Spin X", "Spin Y", "Spin Z"};
}

PhysicsPropertyGroup::~PhysicsPropertyGroup()
{
    if (m_group)
        m_group->Release();
}

void PhysicsPropertyGroup::AddProperties(Effect* owner, const std::string& name, PropertyGroup* parent)
{
    if (m_group)
        m_group->Release();
    m_name = name;
    m_group = new PropertyGroup(name);
    float* const members[6] = {&m_friction, &m_bounciness, &m_density, &m_spin[0], &m_spin[1], &m_spin[2]};
    const char* const defaults[6] = {"0.05", "0.5", "1", "1", "1", "1"};
    for (int i = 0; i < 6; ++i)
        m_group->AddPropertyFloat(kNames[i], defaults[i], members[i]);
    m_group->SetExpanded(false);
    AttachPropertySet(m_group, owner, parent);
}

void PhysicsPropertyGroup::Bind(Effect* owner, Core::Envelope* const* envelopes)
{
    if (!CanBindPropertySet(m_group, owner, envelopes))
        return;
    m_group->EvaluateProperties(0.0f);
    for (int i = 0; i < 6; ++i)
        BindPropertyEnvelope(dynamic_cast<PropertyNumber*>(m_group->FindProperty(kNames[i])), 0, envelopes[i]);
}

bool PhysicsPropertyGroup::CopyValuesFrom(const PhysicsPropertyGroup& other)
{
    return m_group && other.m_group && other.m_group->CopyPropertiesTo(m_group);
}

} // namespace Orvane::FXBase
