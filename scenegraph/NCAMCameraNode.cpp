#include "scenegraph/NCAMCameraNode.h"

#include "Core/System/CameraTrackingManagers.h"
#include "Core/System/Log.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Scenegraph {

namespace {

constexpr double kNCAMDegreesToRadians = 0.017453292519943295;
constexpr double kNCAMRadiansToDegrees = 57.29577951308232;

float NCAMToRadians(float degrees) { return static_cast<float>(degrees * kNCAMDegreesToRadians); }

// The NCAM instance 0 when the manager lists one.
Core::NCAMManager::BaseNCAMInstance* FirstNCAMInstance()
{
    Core::NCAMManager* manager = Core::NCAMManager::GetManager();
    return manager && manager->GetInstanceCount() > 0 ? manager->GetInstance(0) : nullptr;
}

// The Stype instance 0 when the manager lists one and it is valid.
const Core::StypeManager::StypeInstance* ValidStypeInstance()
{
    Core::StypeManager* manager = Core::StypeManager::GetManager();
    if (!manager || manager->GetInstanceCount() == 0)
        return nullptr;
    const Core::StypeManager::StypeInstance* instance = manager->GetInstance(0);
    return instance && instance->m_valid ? instance : nullptr;
}

} // namespace

void SetOutputEnvelope(Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.m_value = value;
}

NCAMCameraNode::NCAMCameraNode() = default;

NCAMCameraNode::~NCAMCameraNode() = default;

uint32_t NCAMCameraNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    Envelope* const own[] = {&m_fieldOfView,       &m_fovOffset,         &m_focalPlaneDistance, &m_focalRange,
                             &m_focalBluriness,    &m_priority,          &m_aspectRatio,        &m_nearClip,
                             &m_farClip,           &m_overscanAmount,    &m_cameraTimecode,     &m_cameraFieldOfViewY,
                             &m_cameraPosition[0], &m_cameraPosition[1], &m_cameraPosition[2], &m_cameraRotation[0],
                             &m_cameraRotation[1], &m_cameraRotation[2]};
    for (Envelope* envelope : own)
        out.Add(envelope);
    return out.GetCount();
}

Core::Matrix4 NCAMCameraNode::StypeRotation(int32_t order, float a1, float a2, float a3)
{
    const float x = -NCAMToRadians(a2);
    const float y = NCAMToRadians(a1);
    const float z = -NCAMToRadians(a3);
    const float cx = std::cos(x), sx = std::sin(x);
    const float cy = std::cos(y), sy = std::sin(y);
    const float cz = std::cos(z), sz = std::sin(z);
    const Core::Matrix4 rx(1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1);
    const Core::Matrix4 ry(cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1);
    const Core::Matrix4 rz(cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    switch (order) {
    case kXYZ:
        return rz * ry * rx;
    case kXZY:
        return ry * rz * rx;
    case kYXZ:
        return rz * rx * ry;
    case kYZX:
        return rx * rz * ry;
    case kZXY:
        return ry * rx * rz;
    case kZYX:
        return rx * ry * rz;
    default:
        return Core::Matrix4::RotationHPB(x, y, z);
    }
}

Core::Matrix4 NCAMCameraNode::ComputeTrackingPose()
{
    if (Core::NCAMManager::BaseNCAMInstance* ncam = FirstNCAMInstance()) {
        Core::Matrix4 m;
        for (int i = 0; i < 16; ++i)
            m.m[i / 4][i % 4] = static_cast<float>(ncam->m_pose[i]);
        m.m[0][0] = -m.m[0][0];
        m.m[0][1] = -m.m[0][1];
        m.m[1][2] = -m.m[1][2];
        m.m[2][2] = -m.m[2][2];
        m.m[3][2] = -m.m[3][2];
        const Core::Matrix4 pose =
            Core::Matrix4::RotationHPB(0.0f, 3.1415927f, 3.1415927f) * Core::Matrix4::Inverse(m);
        for (int i = 0; i < 3; ++i) {
            m_trackedPosition[i] = pose.m[3][i];
            m_trackedRotation[i] = 0.0f;
            SetOutputEnvelope(m_cameraPosition[i], pose.m[3][i]);
        }
        return pose;
    }
    if (const Core::StypeManager::StypeInstance* stype = ValidStypeInstance()) {
        const float a1 = stype->m_angles[0];
        const float a2 = stype->m_angles[1];
        const float a3 = stype->m_angles[2];
        Core::Matrix4 pose = StypeRotation(m_rotationOrder, a1, a2, a3);
        const float position[3] = {stype->m_position[0], stype->m_position[1], -stype->m_position[2]};
        const float angles[3] = {a1, a2, a3};
        for (int i = 0; i < 3; ++i) {
            pose.m[3][i] = position[i];
            m_trackedPosition[i] = position[i];
            m_trackedRotation[i] = angles[i];
            SetOutputEnvelope(m_cameraPosition[i], position[i]);
            SetOutputEnvelope(m_cameraRotation[i], NCAMToRadians(angles[i]));
        }
        m_trackedTimecode = stype->m_timecodeSeconds + static_cast<double>(stype->m_frameNumber % 30) / 30.0;
        SetOutputEnvelope(m_cameraTimecode, static_cast<float>(m_trackedTimecode));
        return pose;
    }
    return Core::Matrix4();
}

void NCAMCameraNode::ComputeTransform(RenderContext&, BaseNode* parent)
{
    m_trackingPose = ComputeTrackingPose();
    ComputeLocalTransform(parent);
    m_parentFrame = parent ? parent->m_world : Core::Matrix4();
    if (parent && m_inheritanceMask != kInheritAll)
        m_parentFrame = m_inheritedMatrix * parent->m_parentFrame;
    m_world = m_localMatrix * m_trackingPose * m_parentFrame;
}

void NCAMCameraNode::GetFocusParameters(float out[4], float)
{
    ResolveCameraFocus(*this, m_focalPlaneDistance.GetValue(), m_focalRange.GetValue(), m_focalBluriness.GetValue(),
                       out);
}

float NCAMCameraNode::GetAspectRatio(float viewportAspect) const
{
    return m_lockAspectRatio ? m_aspectRatio.GetValue() : viewportAspect;
}

float NCAMCameraNode::QuantisedOverscan(float amount)
{
    const float clamped = std::clamp(amount, 0.0f, 1.0f);
    return 1.0f + std::round(clamped * 20.0f) / 20.0f;
}

bool NCAMCameraNode::ShouldLogBadProjectionArea()
{
    if (m_badProjectionAreaLogged)
        return false;
    m_badProjectionAreaLogged = 1;
    return true;
}

void NCAMCameraNode::BuildProjection(float aspectRatio)
{
    m_lastView = m_view;
    const float a = GetAspectRatio(aspectRatio);

    float f = kUntrackedFieldOfView;
    if (Core::NCAMManager::BaseNCAMInstance* ncam = FirstNCAMInstance()) {
        f = ncam->m_fieldOfViewY;
    } else if (const Core::StypeManager::StypeInstance* stype = ValidStypeInstance()) {
        double h = stype->m_fieldOfViewX * kNCAMDegreesToRadians;
        const double w = stype->m_projectionAreaWidth;
        const double o = m_overscanAmount.GetValue();
        if (w > 0.0) {
            ClearBadProjectionAreaLog();
            // The focal length in projection-area units stays while the area grows by 1 + o.
            if (1.0 + o > 0.0)
                h = 2.0 * std::atan(w * (1.0 + o) / 2.0 / (w / (2.0 * std::tan(h / 2.0))));
        } else if (ShouldLogBadProjectionArea()) {
            // A zero width leaves the widened field undefined: the lens's own field is used.
            ORV_WARNING("Scenegraph\\NCAMCameraNode")
                << "Stype projection area width " << w << " is not positive; overscan is not applied";
        }
        f = static_cast<float>(2.0 * std::atan(std::tan(h / 2.0) / a) * kNCAMRadiansToDegrees);
    }
    if (m_overrideFov)
        f = m_fieldOfView.GetValue();
    else
        f += m_fovOffset.GetValue();

    m_fieldOfViewY = f;
    SetOutputEnvelope(m_cameraFieldOfViewY, f);

    const float t = std::tan(NCAMToRadians(f) / 2.0f);
    const float n = m_nearClip.GetValue();
    const float far = m_farClip.GetValue();
    Core::Matrix4 p(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    p.m[0][0] = 1.0f / t / a;
    p.m[1][1] = 1.0f / t;
    p.m[2][2] = far / (far - n);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -far * n / (far - n);
    m_projection = p;
    m_view = Core::Matrix4::Inverse(m_world);
}

} // namespace Orvane::Scenegraph
