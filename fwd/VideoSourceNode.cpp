#include "fwd/VideoSourceNode.h"

namespace Orvane::Fwd {

VideoSourceNode::VideoSourceNode() = default;

VideoSourceNode::~VideoSourceNode() = default;

uint64_t VideoSourceNode::GetTypeId() const { return kTypeId; }

D3D11::Texture* VideoSourceNode::GetOutputTexture() const
{
    if (D3D11::Texture* processed = VideoProcessingBaseNode::GetOutputTexture())
        return processed;
    return m_frameTexture;
}

void VideoSourceNode::SetFrame(D3D11::Texture* frame, bool isNew)
{
    m_frameTexture = frame;
    m_newFrame = isNew ? 1 : 0;
}

} // namespace Orvane::Fwd
