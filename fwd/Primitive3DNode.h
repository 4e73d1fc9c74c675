#pragma once
// The Shape 3D primitive engine node. For now it carries only its tessellation values;
// the geometry it builds and draws comes with the procedural geometry family.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

namespace Orvane::Fwd {

class Primitive3DNode : public Scenegraph::Node {
public:
    Primitive3DNode();
    ~Primitive3DNode() override;

    // The transform envelopes, then "Subdivisions X" and "Subdivisions Y".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_subdivisionsX{"Subdivisions X", 20.0f};
    Scenegraph::Envelope m_subdivisionsY{"Subdivisions Y", 20.0f};
};

} // namespace Orvane::Fwd
