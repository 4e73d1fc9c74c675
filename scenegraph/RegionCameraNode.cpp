#include "scenegraph/RegionCameraNode.h"

#include "scenegraph/BaseCameraNode.h"

#include <cmath>

namespace Orvane::Scenegraph {

RegionCameraNode::Placement RegionCameraNode::ComputePlacement(int32_t axis, float x1, float y1, float x2, float y2,
                                                               float distance)
{
    Placement placement;
    const float cx = (x1 + x2) / 2.0f;
    const float cy = (y1 + y2) / 2.0f;
    if (axis == 0) {
        // The plane x = 0: the rectangle's x runs along world Z, its y along world Y.
        placement.m_centre = Core::Vector3(0.0f, cy, cx);
        placement.m_eye = placement.m_centre - Core::Vector3(distance, 0.0f, 0.0f);
        placement.m_up = Core::Vector3(0.0f, 1.0f, 0.0f);
    } else if (axis == 1) {
        // The plane y = 0, seen from above: x along world X, y along world Z.
        placement.m_centre = Core::Vector3(cx, 0.0f, cy);
        placement.m_eye = placement.m_centre + Core::Vector3(0.0f, distance, 0.0f);
        placement.m_up = Core::Vector3(0.0f, 0.0f, 1.0f);
    } else {
        placement.m_centre = Core::Vector3(cx, cy, 0.0f);
        placement.m_eye = placement.m_centre - Core::Vector3(0.0f, 0.0f, distance);
        placement.m_up = Core::Vector3(0.0f, 1.0f, 0.0f);
    }
    return placement;
}

RegionCameraNode::RegionCameraNode() = default;

RegionCameraNode::~RegionCameraNode() = default;

uint64_t RegionCameraNode::GetTypeId() const { return kTypeId; }

uint32_t RegionCameraNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    Envelope* const own[] = {&m_topLeftX,          &m_topLeftY,   &m_bottomRightX,   &m_bottomRightY,
                             &m_distance,          &m_focalPlaneDistance, &m_focalRange, &m_focalBluriness,
                             &m_priorityEnvelope,  &m_nearClipEnvelope,   &m_farClipEnvelope};
    for (Envelope* envelope : own)
        out.Add(envelope);
    return out.GetCount();
}

RegionCameraNode::Placement RegionCameraNode::GetPlacement() const
{
    return ComputePlacement(m_axis, m_topLeftX.GetValue(), m_topLeftY.GetValue(), m_bottomRightX.GetValue(),
                            m_bottomRightY.GetValue(), m_distance.GetValue());
}

Core::Matrix4 RegionCameraNode::ComputeView() const
{
    const Placement placement = GetPlacement();
    return Core::Matrix4::LookAtView(placement.m_centre, placement.m_eye, placement.m_up);
}

void RegionCameraNode::ComputeTransform(RenderContext&, BaseNode* parent)
{
    m_view = ComputeView();
    m_localMatrix = Core::Matrix4::Inverse(m_view);
    m_parentFrame = parent ? parent->m_world : Core::Matrix4();
    if (parent && m_inheritanceMask != kInheritAll)
        m_parentFrame = m_inheritedMatrix * parent->m_parentFrame;
    m_world = m_localMatrix * m_parentFrame;
}

void RegionCameraNode::GetFocusParameters(float out[4], float)
{
    ResolveCameraFocus(*this, m_focalPlaneDistance.GetValue(), m_focalRange.GetValue(), m_focalBluriness.GetValue(),
                       out);
}

void RegionCameraNode::BuildProjection(float)
{
    m_lastView = m_view;
    const float x1 = m_topLeftX.GetValue();
    const float y1 = m_topLeftY.GetValue();
    const float x2 = m_bottomRightX.GetValue();
    const float y2 = m_bottomRightY.GetValue();
    const float w = std::fabs(x2 - x1);
    const float h = std::fabs(y2 - y1);
    Core::Matrix4 projection;
    if (m_orthographic) {
        // The rectangle fills the view; view depths -2000 to 2000 map to 0 to 1 whatever
        // the clip distances say.
        projection = Core::Matrix4();
        projection.m[0][0] = 2.0f / w;
        projection.m[1][1] = 2.0f / h;
        projection.m[2][2] = 0.00025f;
        projection.m[3][2] = 0.5f;
        projection.m[3][3] = 1.0f;
    } else {
        const float d = m_distance.GetValue();
        const float fovY = 2.0f * std::atan(std::fabs((y2 - y1) * 0.5f) / std::fabs(d));
        projection = Core::Matrix4::PerspectiveFov(fovY, w / h, m_nearClipEnvelope.GetValue(),
                                                   m_farClipEnvelope.GetValue());
    }
    m_projection = projection;
    m_view = ComputeView();
}

} // namespace Orvane::Scenegraph
