#include "scenegraph/MultiCameraNode.h"

namespace Orvane::Scenegraph {

MultiCameraNode::MultiCameraNode() { m_cameraNodes.AddAcceptedType(BaseCameraNode::kPrime); }

MultiCameraNode::~MultiCameraNode() = default;

uint64_t MultiCameraNode::GetTypeId() const { return kTypeId; }

uint32_t MultiCameraNode::GetInputs(InputList& out)
{
    out.Add(&m_cameraNodes);
    CameraNode::GetInputs(out);
    return out.GetCount();
}

void MultiCameraNode::BuildProjection(float)
{
    m_view = Core::Matrix4();
    m_projection = Core::Matrix4();
}

bool MultiCameraNode::IsObjectVisible(const BaseNode* node, uint32_t viewIndex)
{
    if (!CameraNode::IsObjectVisible(node, viewIndex))
        return false;
    if (viewIndex >= m_cameraNodes.GetConnectionCount())
        return true;
    Core::BaseNode* connected = m_cameraNodes.GetNode(viewIndex);
    if (!connected || !connected->IsKindOf(BaseCameraNode::kPrime))
        return true;
    return static_cast<BaseCameraNode*>(static_cast<BaseNode*>(connected))->IsObjectVisible(node, viewIndex);
}

uint32_t MultiCameraNode::CollectCameras(BaseCameraNode* (&out)[kMaxCameras]) const
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_cameraNodes.GetConnectionCount() && count < kMaxCameras; ++i) {
        Core::BaseNode* node = m_cameraNodes.GetNode(i);
        if (node && node->IsKindOf(BaseCameraNode::kPrime))
            out[count++] = static_cast<BaseCameraNode*>(static_cast<BaseNode*>(node));
    }
    return count;
}

} // namespace Orvane::Scenegraph
