#pragma once
// The exposed camera: pose and lens set directly as numbers from outside (a tracking system
// or a remote controller) instead of from a transform hierarchy and a field of view: a
// position, an orientation quaternion, focal scales and a principal-point offset. It takes
// part in the active-camera choice like any camera.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class ExposedCameraNode : public BaseCameraNode {
public:
    ExposedCameraNode();
    ~ExposedCameraNode() override;

    // The transform envelopes, then the six lens envelopes in member order.
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // Local = rotation of the quaternion, then translation by the position (mirrored
    // through the XY plane when m_flipZ is set); placed under the parent.
    void ComputeTransform(RenderContext& context, BaseNode* parent) override;
    void GetFocusParameters(float out[4], float time) override;
    // The focal scales carry the aspect; the argument is not used.
    void BuildProjection(float aspect) override;
    float GetNearClip() const override { return m_nearClipEnvelope.GetValue(); }
    float GetFarClip() const override { return m_farClipEnvelope.GetValue(); }
    float GetPriority() const { return m_priorityEnvelope.GetValue(); }
    bool IsOrthographic() const override { return false; }
    float GetFieldOfViewY() const { return 60.0f; }
    Core::Matrix4 GetViewOffsetTransform() const { return Core::Matrix4(); }

    float m_position[3] = {0.0f, 0.0f, 0.0f};
    float m_orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // x, y, z, w
    int32_t m_flipZ = 0;
    Envelope m_focalPlaneDistance{"Focal Plane Distance", 10.0f};
    Envelope m_focalRange{"Focal Range", 8.0f};
    Envelope m_focalBluriness{"Focal Bluriness", 1.0f};
    Envelope m_priorityEnvelope{"Priority", 0.0f};
    Envelope m_nearClipEnvelope{"Near Clip", 0.01f};
    Envelope m_farClipEnvelope{"Far Clip", 200.0f};
    float m_focalScale[2] = {1.0f, 1.0f};
    float m_principalOffset[2] = {0.0f, 0.0f};
    // The view before the latest projection build.
    Core::Matrix4 m_lastView;
};

} // namespace Orvane::Scenegraph
