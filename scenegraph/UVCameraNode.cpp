#include "scenegraph/UVCameraNode.h"

namespace Orvane::Scenegraph {

UVCameraNode::UVCameraNode() { m_objectNodes.AddAcceptedType(kObjectNodePrime); }

UVCameraNode::~UVCameraNode() = default;

uint64_t UVCameraNode::GetTypeId() const { return kTypeId; }

uint32_t UVCameraNode::GetInputs(InputList& out)
{
    out.Add(&m_objectNodes);
    return BaseCameraNode::GetInputs(out);
}

uint32_t UVCameraNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_priority);
    return out.GetCount();
}

void UVCameraNode::BuildProjection(float)
{
    m_view = Core::Matrix4();
    m_projection = Core::Matrix4();
}

float UVCameraNode::GetPriority() const { return m_priority.GetValue(); }

bool UVCameraNode::IsOrthographic() const { return true; }

float UVCameraNode::GetFieldOfView() { return 1.0f; }

void UVCameraNode::GetViewOffsetTransform(Core::Matrix4& out) { out = Core::Matrix4(); }

float UVCameraNode::GetNearClip() const { return 0.0f; }

float UVCameraNode::GetFarClip() const { return 100.0f; }

bool UVCameraNode::IsObjectIncluded(const Core::BaseNode* node) const
{
    const uint32_t count = m_objectNodes.GetConnectionCount();
    if (count == 0)
        return true;
    for (uint32_t i = 0; i < count; ++i)
        if (m_objectNodes.GetNode(i) == node)
            return true;
    return false;
}

} // namespace Orvane::Scenegraph
