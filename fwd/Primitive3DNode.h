#pragma once
// The Shape 3D primitive engine node: its tessellation values, the geometry it generated,
// the deform context its deformers fill and the material it is drawn with. Building and
// drawing the geometry come with the procedural geometry family.

#include "fwd/GeneratedMeshBuffers.h"
#include "fwd/MaterialNodeInput.h"
#include "fwd/ObjectDeformContext.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class Primitive3DNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::Primitive3DNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    Primitive3DNode();
    ~Primitive3DNode() override;

    uint64_t GetTypeId() const override;
    // The transform envelopes, then "Subdivisions X" and "Subdivisions Y".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_subdivisionsX{"Subdivisions X", 20.0f};
    Scenegraph::Envelope m_subdivisionsY{"Subdivisions Y", 20.0f};

    GeneratedMeshBuffers m_geometry;
    // What the node's deformers made of its geometry this frame.
    ObjectDeformContext m_deformContext;
    MaterialNodeInput m_materialInput{"Material", 1000};
    // Drawn with when no material is connected.
    OrvaneResource::MaterialSettings m_defaultMaterial;
};

} // namespace Orvane::Fwd
