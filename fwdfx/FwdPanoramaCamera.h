#pragma once
// The "VR 360 Camera" node type: the focus, clip and priority settings, the eye separation,
// the warped-180 and camera-object layout values of its engine panorama camera, the
// projection mode and stereo layout, the cube face size and an optional "Shader" resource
// replacing the built-in mapping effect.

#include "fwd/PanoramaCameraNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdPanoramaCamera : public FwdBaseNode {
public:
    static constexpr const char* kGroup = "Attributes";
    static constexpr const char* kShaderResourceClassId = "758CADC4-212C-43dc-BC58-25A46F00C252";
    static constexpr int32_t kMinFaceSize = 64;
    static constexpr int32_t kMaxFaceSize = 4096;

    FwdPanoramaCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync; then, into the target when it is a panorama camera, else the own one:
    // the fourteen envelopes bound, the name, the switches, the clamped face size and the
    // effect of the linked "Shader" resource (none without one).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "VR 360 Camera"; }

    Fwd::PanoramaCameraNode& GetPanoramaCamera() { return m_engineNode; }

protected:
    ~FwdPanoramaCamera() override;

private:
    Fwd::PanoramaCameraNode m_engineNode;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.1f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    float m_interoccularDistance = 0.05f;
    float m_convergenceDistance = 10.0f;
    float m_maxNearSeparation = 1.0f;
    float m_vr180MaskAngle = 100.0f;
    float m_vr180WarpAmount = 1.0f;
    float m_vr180Zoom = 0.0f;
    float m_meshUScale = 1.0f;
    float m_meshVScale = 1.0f;
    int32_t m_projectionMode = 0;
    int32_t m_stereoscopic = 0;
    int32_t m_stereoLayout = 0;
    int32_t m_faceSize = 1024;
    int32_t m_invertX = 1;
    int32_t m_invertY = 0;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Orvane::FwdFX
