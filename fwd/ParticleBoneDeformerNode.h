#pragma once
// The deformer that moves a mesh's points with particles acting as bones, or its connected
// chunks with particles acting as chunk centres (chunk mode). Here only what the mesh nodes
// call of it; the particle family does the work.

#include "scenegraph/Node.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class RenderContext;

class ParticleBoneDeformerNode : public Scenegraph::Node {
public:
    ParticleBoneDeformerNode();
    ~ParticleBoneDeformerNode() override;

    bool IsChunkMode() const { return m_chunkMode != 0; }
    // Deforms the positions in place from the bone (or chunk) positions and each vertex's
    // bone (or chunk) indices. Nothing here.
    virtual void DeformMesh(RenderContext& context, D3D11::StructuredBuffer* bonePositions,
                            D3D11::StructuredBuffer* positions, D3D11::StructuredBuffer* indices,
                            D3D11::StructuredBuffer* vertexNormals);

    // Not 0: chunks follow particles instead of bones.
    int32_t m_chunkMode = 0;
};

} // namespace Orvane::Fwd
