#pragma once
// The physics properties of a node that can be a body in the rigid-body simulation
// ("Density", "Bounciness", "Friction", "Spin X", "Spin Y", "Spin Z"), declared in a group
// of the owner and bound into the engine node's physics settings. A plain member object of
// its owner, not a property group itself.

#include <string>

namespace Orvane::Core {
class Envelope;
}

namespace Orvane::FXBase {

class Effect;
class PropertyInfoRequest;

class PhysicsPropertyGroup {
public:
    // Declares the six properties in the owner's group of that name.
    void AddProperties(Effect* owner, const std::string& groupName = "Physics Attributes");
    // Binds each property (channel 0) into the engine settings' envelope of its meaning
    // (the engine's physics record: density, bounciness, friction, spin X, Y, Z).
    template <typename Settings>
    void UpdateEnvelopes(Effect* owner, Settings& settings)
    {
        Core::Envelope* const envelopes[6] = {&settings.m_density, &settings.m_bounciness, &settings.m_friction,
                                              &settings.m_spinX,   &settings.m_spinY,      &settings.m_spinZ};
        Bind(owner, envelopes);
    }
    // Nothing is answered.
    bool GetPropertyInfo(PropertyInfoRequest& /*request*/) { return false; }

    const std::string& GetGroupName() const { return m_groupName; }

private:
    void Bind(Effect* owner, Core::Envelope* const (&envelopes)[6]);

    std::string m_groupName;
    float m_density = 1.0f;
    float m_bounciness = 0.0f;
    float m_friction = 0.0f;
    float m_spin[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace Orvane::FXBase
