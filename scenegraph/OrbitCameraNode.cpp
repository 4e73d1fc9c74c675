#include "scenegraph/OrbitCameraNode.h"

#include <cmath>

namespace Orvane::Scenegraph {

namespace {

Core::Vector3 Row(const Core::Matrix4& m, int r) { return Core::Vector3(m.m[r][0], m.m[r][1], m.m[r][2]); }

Core::Vector3 NormalisedUnlessZero(const Core::Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length != 0.0f ? Core::Vector3(v.x / length, v.y / length, v.z / length) : v;
}

} // namespace

OrbitCameraNode::OrbitCameraNode() = default;

OrbitCameraNode::~OrbitCameraNode() = default;

uint32_t OrbitCameraNode::GetEnvelopes(EnvelopeList& out)
{
    CameraNode::GetEnvelopes(out);
    out.Add(&m_distance);
    return out.GetCount();
}

void OrbitCameraNode::ComputeLocalTransform(BaseNode* parent)
{
    CameraNode::ComputeLocalTransform(parent);
    Core::Matrix4& local = m_localMatrix;

    const Core::Vector3 forward = NormalisedUnlessZero(Row(local, 2));
    const Core::Vector3 up = NormalisedUnlessZero(Row(local, 1));
    const float value = m_distance.GetValue();
    const float d = value > kMinimumDistance ? value : kMinimumDistance;

    const Core::Vector3 eye(-forward.x * d, -forward.y * d, -forward.z * d);
    const Core::Matrix4 view = Core::Matrix4::LookAtView(Core::Vector3(0.0f, 0.0f, 0.0f), eye, up);
    const Core::Matrix4 world = Core::Matrix4::Inverse(view);

    // The orbit frame's axes replace the local ones (dropping any scale); the pivot's
    // position moves the orbit position.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            local.m[r][c] = world.m[r][c];
    for (int c = 0; c < 3; ++c)
        local.m[3][c] = world.m[3][c] + local.m[3][c];
    local.m[3][3] = world.m[3][3];
}

void OrbitCameraNode::BuildProjection(float aspectRatio) { CameraNode::BuildProjection(aspectRatio); }

} // namespace Orvane::Scenegraph
