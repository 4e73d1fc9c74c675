#pragma once
// The deformer that simulates a mesh as a particle cloth: here only what the mesh nodes call
// of it: its subdivision-order switch, its level, and DeformMesh (the particle family does
// the work).

#include "scenegraph/Node.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class RenderContext;

class ParticleMeshDeformerNode : public Scenegraph::Node {
public:
    ParticleMeshDeformerNode();
    ~ParticleMeshDeformerNode() override;

    bool RunsAfterSubdivision() const { return m_afterSubdivision != 0; }
    // The level after which it runs.
    virtual int32_t GetSubdivisionLevel() const;
    // Deforms the positions in place; the neighbour lists are (first entry, count) per vertex,
    // the triangle index list may be null. Nothing here.
    virtual void DeformMesh(RenderContext& context, D3D11::StructuredBuffer* positions,
                            D3D11::StructuredBuffer* vertexNormals, D3D11::StructuredBuffer* neighbourLists,
                            D3D11::StructuredBuffer* neighbourEntries, D3D11::StructuredBuffer* triangleIndices);

    // Not 0: runs after subdivision, at the level below.
    int32_t m_afterSubdivision = 0;
    int32_t m_subdivisionLevel = 0;
};

} // namespace Orvane::Fwd
