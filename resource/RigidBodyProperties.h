#pragma once
// The physics parameters of a node that takes part in the rigid-body simulation, as
// envelopes the framework's physics group drives.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class RigidBodyProperties {
public:
    RigidBodyProperties() = default;
    RigidBodyProperties(const RigidBodyProperties&) = delete;
    RigidBodyProperties& operator=(const RigidBodyProperties&) = delete;

    // Appends the six envelopes in declaration order; answers the list's count.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out);

    Scenegraph::Envelope m_friction{"Friction", 0.1f};
    Scenegraph::Envelope m_bounciness{"Bounciness", 0.5f};
    Scenegraph::Envelope m_density{"Density", 1.0f};
    Scenegraph::Envelope m_spinX{"Spin X", 1.0f};
    Scenegraph::Envelope m_spinY{"Spin Y", 1.0f};
    Scenegraph::Envelope m_spinZ{"Spin Z", 1.0f};
};

} // namespace Orvane::OrvaneResource
