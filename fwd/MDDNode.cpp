#include "fwd/MDDNode.h"

#include "fwd/MDDChunkAnimation.h"
#include "fwd/MDDFile.h"

namespace Orvane::Fwd {

MDDNode::MDDNode() = default;

MDDNode::~MDDNode() = default;

MDDFile* MDDNode::GetGPUMDDFile() const { return dynamic_cast<MDDFile*>(GetMDDFile()); }

MDDChunkAnimation* MDDNode::GetGPUChunkAnimation() const
{
    return dynamic_cast<MDDChunkAnimation*>(GetChunkAnimation());
}

D3D11::StructuredBuffer* MDDNode::GetPointBuffer() const
{
    const MDDFile* file = GetGPUMDDFile();
    return file ? file->GetPointBuffer() : nullptr;
}

const VertexAnimationSource* MDDNode::GetVertexAnimationSource()
{
    m_pointCacheData = {};
    if (const MDDFile* file = GetGPUMDDFile()) {
        m_pointCacheData.m_positionBuffer = file->GetPointBuffer();
        m_pointCacheData.m_vertexCount = static_cast<uint32_t>(file->m_pointCount);
        m_pointCacheData.m_frameCount = static_cast<uint32_t>(file->m_frameCount);
    }
    m_vertexAnimation.m_pointCache = &m_pointCacheData;
    m_vertexAnimation.m_frameRate = m_playbackSpeed.GetValue();
    return &m_vertexAnimation;
}

} // namespace Orvane::Fwd
