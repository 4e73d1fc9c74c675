#include "fwd/VideoProcessingBaseNode.h"

namespace Orvane::Fwd {

VideoProcessingBaseNode::VideoProcessingBaseNode() = default;

VideoProcessingBaseNode::~VideoProcessingBaseNode() = default;

uint64_t VideoProcessingBaseNode::GetTypeId() const { return kTypeId; }

uint32_t VideoProcessingBaseNode::GetSourceNodes(Scenegraph::NodeList& out)
{
    for (uint32_t i = 0; i < m_sourceNodes.GetCount(); ++i)
        out.Add(*m_sourceNodes.At(i));
    return out.GetCount();
}

void VideoProcessingBaseNode::CreateMipMappedOutput() {}

void VideoProcessingBaseNode::ProcessFrame(RenderContext&, D3D11::RenderTarget** result,
                                           D3D11::RenderTarget** auxiliary, D3D11::RenderTarget*, int32_t)
{
    if (result)
        *result = nullptr;
    if (auxiliary)
        *auxiliary = nullptr;
}

} // namespace Orvane::Fwd
