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
#include "Core/Math/BoundingBox.h"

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
    // Draws the shape with the first active material on "Material" (else the default
    // material) through the object uber-shader; the geometry is built again when the
    // tessellation changes. Shape 0 (the sphere, radius 1) is the one built here.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Material" after the base inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The bounds of the current primitive; the base's point-sized box when there is none.
    void GetLocalBounds(Core::BoundingBox& out) override;

    // Shape 0 is the sphere.
    static constexpr int32_t kShapeSphere = 0;
    static constexpr uint32_t kMinTessellation = 2;
    static constexpr uint32_t kMaxTessellation = 1024;
    // The tessellation counts the geometry is built with: the envelopes' values, truncated
    // and clamped to 2..1024.
    uint32_t GetTessellationX() const;
    uint32_t GetTessellationY() const;
    // Stores the bounds of the geometry just built; ClearBounds when there is none.
    void SetBounds(const Core::BoundingBox& bounds);
    void ClearBounds() { m_hasBounds = false; }
    bool HasBounds() const { return m_hasBounds; }

    int32_t m_shape = kShapeSphere;

    Scenegraph::Envelope m_subdivisionsX{"Subdivisions X", 20.0f};
    Scenegraph::Envelope m_subdivisionsY{"Subdivisions Y", 20.0f};

    GeneratedMeshBuffers m_geometry;
    // What the node's deformers made of its geometry this frame.
    ObjectDeformContext m_deformContext;
    MaterialNodeInput m_materialInput{"Material", 1000};
    // Drawn with when no material is connected.
    OrvaneResource::MaterialSettings m_defaultMaterial;

private:
    // Builds the sphere's GPU buffers for the current tessellation; false without a device.
    bool BuildSphere(uint32_t segments, uint32_t rings);
    void ReleaseGeometry();

    class BaseGeometry* m_drawGeometry = nullptr;
    class Shader* m_uberShader = nullptr;
    D3D11::StructuredBuffer* m_cornerUVBuffer = nullptr;
    uint32_t m_builtSegments = 0;
    uint32_t m_builtRings = 0;
    bool m_hasBounds = false;
    Core::BoundingBox m_bounds;
};

} // namespace Orvane::Fwd
