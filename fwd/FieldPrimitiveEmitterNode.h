#pragma once
// The primitive-shaped field emitter. For now it carries only its inner radius and its
// mode value; the emission comes with the fields and fluids family.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Orvane::Fwd {

class FieldPrimitiveEmitterNode : public Scenegraph::Node {
public:
    FieldPrimitiveEmitterNode();
    ~FieldPrimitiveEmitterNode() override;

    // The transform envelopes, then "Radius Inner".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_radiusInner{"Radius Inner", 0.0f};
    int32_t m_mode = 0;
};

} // namespace Orvane::Fwd
