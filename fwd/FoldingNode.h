#pragma once
// The folding deformer: a child of a mesh node that folds it along the fold points its
// folding animation computes. Here only what the mesh nodes read of it: the GPU buffer of
// fold points (one per mesh point), bound as "POINTBUFFER" by the fold pass. The node is
// prepared like the object deformers (its transform hierarchy is evaluated first).

#include "scenegraph/Node.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class FoldingNode : public Scenegraph::Node {
public:
    FoldingNode();
    ~FoldingNode() override;

    // Null while the node has no fold points.
    D3D11::StructuredBuffer* GetFoldPointBuffer() const { return m_foldPointBuffer; }
    // The buffer is not owned: whoever fills it keeps it alive while the node uses it.
    void SetFoldPointBuffer(D3D11::StructuredBuffer* buffer) { m_foldPointBuffer = buffer; }

private:
    D3D11::StructuredBuffer* m_foldPointBuffer = nullptr;
};

} // namespace Orvane::Fwd
