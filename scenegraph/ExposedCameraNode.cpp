#include "scenegraph/ExposedCameraNode.h"

#include "Core/Math/Quaternion.h"
#include "scenegraph/BaseCameraNode.h"

namespace Orvane::Scenegraph {

ExposedCameraNode::ExposedCameraNode() = default;

ExposedCameraNode::~ExposedCameraNode() = default;

uint32_t ExposedCameraNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_focalPlaneDistance);
    out.Add(&m_focalRange);
    out.Add(&m_focalBluriness);
    out.Add(&m_priorityEnvelope);
    out.Add(&m_nearClipEnvelope);
    out.Add(&m_farClipEnvelope);
    return out.GetCount();
}

void ExposedCameraNode::ComputeTransform(RenderContext&, BaseNode* parent)
{
    float px = m_position[0], py = m_position[1], pz = m_position[2];
    float qx = m_orientation[0], qy = m_orientation[1];
    const float qz = m_orientation[2], qw = m_orientation[3];
    if (m_flipZ != 0) {
        // The pose comes in the other handedness: mirror it through the XY plane.
        pz = -pz;
        qx = -qx;
        qy = -qy;
    }
    Core::Matrix4 translation;
    translation.SetTranslation(px, py, pz);
    m_localMatrix = Core::Matrix4::FromQuaternion(Core::Quaternion(qx, qy, qz, qw)) * translation;
    m_parentFrame = parent ? parent->m_world : Core::Matrix4();
    m_world = m_localMatrix * m_parentFrame;
}

void ExposedCameraNode::GetFocusParameters(float out[4], float)
{
    ResolveCameraFocus(*this, m_focalPlaneDistance.GetValue(), m_focalRange.GetValue(), m_focalBluriness.GetValue(),
                       out);
}

void ExposedCameraNode::BuildProjection(float)
{
    m_lastView = m_view;
    const float n = m_nearClipEnvelope.GetValue();
    const float f = m_farClipEnvelope.GetValue();
    Core::Matrix4 projection(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f);
    projection.m[0][0] = m_focalScale[0];
    projection.m[1][1] = m_focalScale[1];
    projection.m[2][0] = m_principalOffset[0];
    projection.m[2][1] = m_principalOffset[1];
    projection.m[2][2] = f / (f - n);
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -(n * f) / (f - n);
    m_projection = projection;
    m_view = Core::Matrix4::Inverse(GetViewOffsetTransform() * m_world);
}

} // namespace Orvane::Scenegraph
