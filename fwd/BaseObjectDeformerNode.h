#pragma once
// The engine base of the object deformers: child nodes of a mesh node that change its
// deformed copy on the GPU, before subdivision or after a given subdivision level.
// Image-processing chains do not descend into deformers. The deformer kinds derive from
// here and override Deform.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
}

namespace Orvane::Fwd {

class RenderContext;
struct DeformState;

class BaseObjectDeformerNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::BaseObjectDeformerNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1
    // "Subdivision Level" by default: after the last level the mesh node applies.
    static constexpr int32_t kDefaultSubdivisionLevel = 100;

    BaseObjectDeformerNode();
    ~BaseObjectDeformerNode() override;

    uint64_t GetTypeId() const override;

    // Deforms the record's buffers in place, or puts borrowed buffers in their place (the
    // caller takes the record back). The argument buffer is null when the caller has none.
    // Nothing here.
    virtual void Deform(RenderContext& context, DeformState& state, D3D11::DrawIndirectArgumentBuffer* arguments);
    // Whether Deform reads the vertex normals (the caller then makes them first). False here.
    virtual bool NeedsNormals() const;

    // "Subdivision Order": 0 before subdivision, otherwise after the level below.
    int32_t m_subdivisionOrder = 0;
    // "Subdivision Level": the level after which an "after" deformer runs.
    int32_t m_subdivisionLevel = kDefaultSubdivisionLevel;
};

} // namespace Orvane::Fwd
