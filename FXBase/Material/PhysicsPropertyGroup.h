#pragma once
// The rigid-body material of a node that takes part in the rigid-body simulation: a plain
// member object of its owner that declares the collapsed group "Physics Attributes" bound
// to its own members and binds those properties into the engine's physics envelopes.

#include <string>

namespace Orvane::Core {
class Envelope;
}

namespace Orvane::FXBase {

class Effect;
class PropertyGroup;
class PropertyInfoRequest;

class PhysicsPropertyGroup {
public:
    PhysicsPropertyGroup() = default;
    ~PhysicsPropertyGroup();
    PhysicsPropertyGroup(const PhysicsPropertyGroup&) = delete;
    PhysicsPropertyGroup& operator=(const PhysicsPropertyGroup&) = delete;

    // Drops a group made earlier, makes a collapsed group of that name with "Friction",
    // "Bounciness", "Density", "Spin X", "Spin Y" and "Spin Z", and appends it to the parent
    // group, else to the owner's properties.
    void AddProperties(Effect* owner, const std::string& name = "Physics Attributes",
                       PropertyGroup* parent = nullptr);
    // Evaluates the group at time 0 and binds each property (channel 0) into the engine
    // envelope of its meaning. Warns and binds nothing without a group, an owner or engine
    // settings (null).
    template <typename Settings>
    void UpdateEnvelopes(Effect* owner, Settings* settings)
    {
        if (!settings) {
            Bind(owner, nullptr);
            return;
        }
        Core::Envelope* const envelopes[6] = {&settings->m_friction, &settings->m_bounciness, &settings->m_density,
                                              &settings->m_spinX,    &settings->m_spinY,      &settings->m_spinZ};
        Bind(owner, envelopes);
    }
    template <typename Settings>
    void UpdateEnvelopes(Effect* owner, Settings& settings)
    {
        UpdateEnvelopes(owner, &settings);
    }
    // Nothing is answered.
    bool GetPropertyInfo(PropertyInfoRequest& /*request*/) { return false; }
    // Copies every property of the other group into this group's of the same name; false
    // unless both have groups.
    bool CopyValuesFrom(const PhysicsPropertyGroup& other);

    const std::string& GetGroupName() const { return m_name; }
    PropertyGroup* GetGroup() const { return m_group; }

    std::string m_name;
    PropertyGroup* m_group = nullptr; // one reference
    float m_density = 1.0f;
    float m_bounciness = 0.5f;
    float m_friction = 0.05f;
    float m_spin[3] = {1.0f, 1.0f, 1.0f};

private:
    // In the order "Friction", "Bounciness", "Density", "Spin X", "Spin Y", "Spin Z".
    void Bind(Effect* owner, Core::Envelope* const* envelopes);
};

} // namespace Orvane::FXBase
