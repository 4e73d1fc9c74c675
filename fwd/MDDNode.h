#pragma once
// The renderer's point-cache playback node: the resource node that plays an MDD point cache
// or a chunk animation on its parent mesh, with what the renderer needs of it: the GPU
// buffers of its cache and, when it is a mesh's only vertex-animation source, the record the
// uber-shader's vertex animation reads.

#include "fwd/VertexAnimationSource.h"
#include "resource/MDDNode.h"
#include "resource/PointCacheData.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class MDDChunkAnimation;
class MDDFile;

class MDDNode : public OrvaneResource::MDDNode {
public:
    MDDNode();
    ~MDDNode() override;

    // The renderer's kinds of the held cache, or null.
    MDDFile* GetGPUMDDFile() const;
    MDDChunkAnimation* GetGPUChunkAnimation() const;
    // The cache's point buffer, or null.
    D3D11::StructuredBuffer* GetPointBuffer() const;

    // The point cache as the uber-shader's vertex animation reads it, filled anew from the
    // held cache on every call (an empty record without one).
    const VertexAnimationSource* GetVertexAnimationSource();

private:
    OrvaneResource::PointCacheData m_pointCacheData;
    VertexAnimationSource m_vertexAnimation;
};

} // namespace Orvane::Fwd
