#pragma once
// The deformer that moves a subdivided mesh's points with particles: here only what the mesh
// nodes call of it: whether it runs after subdivision, its level, and its deform operation
// (nothing here; the particle family does the work).

#include "scenegraph/Node.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class ObjectLayer;
class RenderContext;

class SubdivisionParticleDeformerNode : public Scenegraph::Node {
public:
    SubdivisionParticleDeformerNode();
    ~SubdivisionParticleDeformerNode() override;

    // Whether it runs between subdivision levels (the switch below).
    virtual bool RunsAfterSubdivision() const;
    // The level after which it runs.
    virtual int32_t GetSubdivisionLevel() const;
    // Deforms the positions in place after subdivision step `step` (0-based).
    virtual void Deform(RenderContext& context, D3D11::StructuredBuffer* positions,
                        D3D11::StructuredBuffer* vertexNormals, ObjectLayer* layer, int32_t step);

    int32_t m_afterSubdivision = 1;
    int32_t m_subdivisionLevel = 1;
};

} // namespace Orvane::Fwd
