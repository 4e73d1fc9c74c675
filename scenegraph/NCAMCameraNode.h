#pragma once
// The hardware tracking camera: it renders from the pose and with the field of view that a
// camera-tracking system measures on a real studio camera. The NCAM system delivers a full
// pose and a vertical field of view; the Stype system a position, three angles, a
// horizontal field of view and lens data. The tracked pose sits between the node's own
// local transform and its parent; without either system the camera keeps its own transform
// and a 60 degree field of view. The tracked values are also published through output
// envelopes and fields that the framework node reads back.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class NCAMCameraNode : public BaseCameraNode {
public:
    // The Stype angle orders of "Rotation Order" (the rotations apply from the last letter).
    enum RotationOrder : int32_t { kXYZ = 0, kXZY, kYXZ, kYZX, kZXY, kZYX };
    static constexpr float kUntrackedFieldOfView = 60.0f;

    NCAMCameraNode();
    ~NCAMCameraNode() override;

    // The transform envelopes, then the eighteen envelopes in member order.
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // World = local x tracking pose x parent.
    void ComputeTransform(RenderContext& context, BaseNode* parent) override;
    void GetFocusParameters(float out[4], float time) override;
    // The tracked (or overridden) field of view, a left-handed perspective projection and
    // the view from the world matrix.
    void BuildProjection(float aspectRatio) override;
    float GetNearClip() const override { return m_nearClip.GetValue(); }
    float GetFarClip() const override { return m_farClip.GetValue(); }
    float GetPriority() const override { return m_priority.GetValue(); }
    bool IsOrthographic() const override { return false; }

    // The aspect ratio in use: "Aspect Ratio" when locked, else `viewportAspect`.
    float GetAspectRatio(float viewportAspect) const;
    // The pose the tracking systems give now (NCAM first, then Stype), and publishes the
    // tracked values; the identity when neither delivers.
    Core::Matrix4 ComputeTrackingPose();
    // The Stype rotation for the angles (degrees) in the given order.
    static Core::Matrix4 StypeRotation(int32_t order, float a1, float a2, float a3);
    // The render-size factor of an overscan amount: 1 + the amount clamped to 0..1 in steps
    // of 0.05.
    static float QuantisedOverscan(float amount);
    // True once per run of non-positive Stype projection-area widths; the caller logs.
    bool ShouldLogBadProjectionArea();
    void ClearBadProjectionAreaLog() { m_badProjectionAreaLogged = 0; }

    Envelope m_fieldOfView{"Field Of View", 45.0f};
    Envelope m_fovOffset{"FOV Offset", 0.0f};
    Envelope m_focalPlaneDistance{"Focal Plane Distance", 10.0f};
    Envelope m_focalRange{"Focal Range", 8.0f};
    Envelope m_focalBluriness{"Focal Bluriness", 1.0f};
    Envelope m_priority{"Priority", 0.0f};
    Envelope m_aspectRatio{"Aspect Ratio", 1.7777778f};
    Envelope m_nearClip{"Near Clip", 0.01f};
    Envelope m_farClip{"Far Clip", 200.0f};
    Envelope m_overscanAmount{"Overscan Amount", 0.0f};
    Envelope m_cameraTimecode{"Get Camera Timecode", 0.0f};
    Envelope m_cameraFieldOfViewY{"Get Camera Field Of View Y", 45.0f};
    Envelope m_cameraPosition[3] = {{"Get Camera Position X", 0.0f},
                                    {"Get Camera Position Y", 0.0f},
                                    {"Get Camera Position Z", 0.0f}};
    Envelope m_cameraRotation[3] = {{"Get Camera Rotation X", 0.0f},
                                    {"Get Camera Rotation Y", 0.0f},
                                    {"Get Camera Rotation Z", 0.0f}};

    uint8_t m_overrideFov = 0;
    uint8_t m_lockAspectRatio = 0;
    float m_fieldOfViewY = 45.0f;
    int32_t m_rotationOrder = kYXZ;
    Core::Matrix4 m_trackingPose;
    float m_trackedPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_trackedRotation[3] = {0.0f, 0.0f, 0.0f};
    double m_trackedTimecode = 0.0;

private:
    uint8_t m_badProjectionAreaLogged = 0;
};

// An output envelope takes its value as both its default and its current value.
void SetOutputEnvelope(Envelope& envelope, float value);

} // namespace Orvane::Scenegraph
