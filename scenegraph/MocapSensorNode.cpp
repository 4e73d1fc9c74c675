#include "scenegraph/MocapSensorNode.h"

namespace Orvane::Scenegraph {

MocapSensorNode::MocapSensorNode() = default;

MocapSensorNode::~MocapSensorNode() = default;

uint32_t MocapSensorNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_smoothing);
    out.Add(&m_predictAmount);
    out.Add(&m_maxStepDistance);
    return out.GetCount();
}

void MocapSensorNode::ComputeLocalTransform(BaseNode* parent)
{
    const float px = m_transform[kPositionX].GetValue();
    const float py = m_transform[kPositionY].GetValue();
    const float pz = m_transform[kPositionZ].GetValue();
    const float sx = m_transform[kScaleX].GetValue();
    const float sy = m_transform[kScaleY].GetValue();
    const float sz = m_transform[kScaleZ].GetValue();
    m_evaluatedRotation = Core::Vector3();
    m_evaluatedScale = Core::Vector3(sx, sy, sz);
    m_evaluatedPosition = Core::Vector3(px, py, pz);

    Core::Matrix4 translation;
    translation.SetTranslation(px, py, pz);
    m_localMatrix = Core::Matrix4::Scaling(sx, sy, sz) * Core::Matrix4::FromQuaternion(m_orientation) * translation;
    m_inheritedMatrix = Core::Matrix4();
    if (parent && parent->IsKindOf(Node::kTypeId))
        m_inheritedMatrix = static_cast<Node*>(parent)->m_localMatrix;
}

bool MocapSensorNode::SetInitialPose()
{
    // The sensor reader belongs to the live-device managers, which the player does not
    // start: there is no pose to store.
    return false;
}

} // namespace Orvane::Scenegraph
