#pragma once
// The "Hardware Tracking Camera" node type: the lens and compositing settings of its engine
// tracking camera, and read-only properties that show what the tracking system delivers
// (position, rotation and the timecode in document frames).

#include "fwd/NCAMCameraNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdNCAMCamera : public FwdBaseNode {
public:
    static constexpr const char* kTrackedGroup = "Tracked Properties";
    static constexpr const char* kGroup = "Attributes";

    FwdNCAMCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base update, then the tracked values into their properties.
    void Update(const FXBase::UpdateContext& context) override;
    // The base binding; then, into the target when it is a camera, else the own one: the
    // envelopes bound, the name, the switches and the effect in use.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "Hardware Tracking Camera"; }

    // Copies the tracked values of the camera into the tracked properties.
    void ReadBackTrackedValues(const Scenegraph::NCAMCameraNode& camera);
    Fwd::NCAMCameraNode& GetOwnCamera() { return m_engineNode; }

protected:
    ~FwdNCAMCamera() override;

private:
    Fwd::NCAMCameraNode m_engineNode;
    float m_trackedPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_trackedRotation[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_trackedTimecode = 0;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.1f;
    float m_farClip = 10000.0f;
    float m_priority = 0.0f;
    float m_fieldOfView = 60.0f;
    float m_fovOffset = 0.0f;
    int32_t m_useColourData = 0;
    int32_t m_useDepthData = 0;
    int32_t m_useDistortData = 1;
    int32_t m_overrideFov = 0;
    int32_t m_rotationOrder = 2;
    int32_t m_lockAspectRatio = 1;
    float m_aspectRatio = 1.777f;
    float m_overscanAmount = 0.0f;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Orvane::FwdFX
