#pragma once
// The base of the cloner effectors: transform nodes connected to a cloner's (or the
// fracture node's) "Effectors" input that offset the positions, rotations and scales of
// the clone records in place. The base changes nothing.

#include "Core/Math/Vector.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Scenegraph {

class RenderContext;

// A piece of the fracture node, and the shape of the records effectors change.
struct FracturePiece {
    // World-space position.
    Core::Vector3 m_position;
    // Pitch, heading, bank in radians, in the argument order of RotationHPB.
    Core::Vector3 m_rotation;
    Core::Vector3 m_scale{1.0f, 1.0f, 1.0f};
    // The piece's node; not owned, never changed by effectors.
    BaseNode* m_node = nullptr;
};

class BaseMoEffectorNode : public Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::BaseMoEffectorNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    BaseMoEffectorNode() = default;
    ~BaseMoEffectorNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    // The effector's evaluation over `count` records, changed in place, with the cloner's
    // world matrix. Nothing here.
    virtual void Apply(FracturePiece* records, uint32_t count, const Core::Matrix4& clonerWorld);
    // The effector's work on a cloner's clone records on the GPU (the clone buffer, its
    // count buffer and the clones' draw arguments), with the owner's world matrix. Nothing
    // here.
    virtual void ApplyGPU(RenderContext& context, D3D11::StructuredBuffer* clones, D3D11::StructuredBuffer* cloneCount,
                          D3D11::DrawIndirectArgumentBuffer* drawArguments, const Core::Matrix4& ownerWorld);
};

} // namespace Orvane::Scenegraph
