#pragma once
// The "Fisheye Camera" node type: the angle of view, the focus, clip and priority settings
// of its engine fisheye camera, the cube face size and an optional "Shader" resource that
// replaces the built-in resolve effect.

#include "fwd/FishEyeCameraNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdFishEyeCamera : public FwdBaseNode {
public:
    static constexpr const char* kAttributesGroup = "Attributes";
    static constexpr const char* kShaderResourceClassId = "758CADC4-212C-43dc-BC58-25A46F00C252";
    static constexpr int32_t kMinFaceSize = 64;
    static constexpr int32_t kMaxFaceSize = 4096;

    FwdFishEyeCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync; then, into the target when it is a fisheye camera, else the own one:
    // the seven envelopes bound, the name, the lens kept perspective, the face size clamped
    // to 64..4096 and the effect of the linked "Shader" resource (none without one).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // The clip distances' user ranges and the "Shader" resource class.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "Fisheye Camera"; }

    Fwd::FishEyeCameraNode& GetFishEyeCamera() { return m_engineNode; }

protected:
    ~FwdFishEyeCamera() override;

private:
    Fwd::FishEyeCameraNode m_engineNode;
    float m_angle = 180.0f;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.1f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    int32_t m_faceSize = 1024;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Orvane::FwdFX
