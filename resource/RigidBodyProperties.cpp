#include "resource/RigidBodyProperties.h"

namespace Orvane::OrvaneResource {

uint32_t RigidBodyProperties::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    for (Scenegraph::Envelope* envelope : {&m_friction, &m_bounciness, &m_density, &m_spinX, &m_spinY, &m_spinZ})
        out.Add(envelope);
    return out.GetCount();
}

} // namespace Orvane::OrvaneResource
