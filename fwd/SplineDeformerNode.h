#pragma once
// The renderer's spline deformer: the imported scene's spline deformer node (type prime
// 1429) with the deform operation the mesh nodes call. The bending itself belongs to the
// deformer family; here the operation does nothing.

#include "resource/SplineDeformerNode.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class RenderContext;

class SplineDeformerNode : public OrvaneResource::SplineDeformerNode {
public:
    SplineDeformerNode();
    ~SplineDeformerNode() override;

    // Deforms the positions in place (vertex normals may be null). Nothing here.
    virtual void Deform(RenderContext& context, D3D11::StructuredBuffer* positions,
                        D3D11::StructuredBuffer* vertexNormals);
};

} // namespace Orvane::Fwd
