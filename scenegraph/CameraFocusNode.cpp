#include "scenegraph/CameraFocusNode.h"

#include <cmath>

namespace Orvane::Scenegraph {

CameraFocusNode::CameraFocusNode() = default;

CameraFocusNode::~CameraFocusNode() = default;

uint64_t CameraFocusNode::GetTypeId() const { return kTypeId; }

uint32_t CameraFocusNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_focusRange);
    out.Add(&m_dofAmount);
    return out.GetCount();
}

void ResolveCameraFocus(const BaseNode& camera, float distance, float range, float bluriness, float out[4])
{
    const BaseNode::ChildList& children = camera.GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        BaseNode* child = children.At(i);
        if (!child || !child->IsKindOf(CameraFocusNode::kTypeId))
            continue;
        auto* focus = static_cast<CameraFocusNode*>(child);
        const Core::Matrix4& local = focus->m_localMatrix;
        distance = std::sqrt(local.m[3][0] * local.m[3][0] + local.m[3][1] * local.m[3][1] +
                             local.m[3][2] * local.m[3][2]);
        range = focus->m_focusRange.GetValue();
        bluriness = focus->m_dofAmount.GetValue();
    }
    out[0] = distance;
    out[1] = range;
    out[2] = 0.4f * range;
    out[3] = bluriness;
}

} // namespace Orvane::Scenegraph
