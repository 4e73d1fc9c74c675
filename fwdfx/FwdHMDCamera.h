#pragma once
// The "VR Headset Camera" node type: the focus, clip and priority settings of its engine
// headset camera, the dynamic resolution bounds, the per-axis recentring switches and an
// optional "Shader" resource replacing the built-in upsample effect. The headset supplies
// the projection, so the lens settings of the plain camera are not offered.

#include "fwd/HMDCameraNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdHMDCamera : public FwdBaseNode {
public:
    static constexpr const char* kAttributesGroup = "Attributes";
    static constexpr const char* kDynamicResolutionGroup = "Dynamic Resolution";
    static constexpr const char* kShaderResourceClassId = "758CADC4-212C-43dc-BC58-25A46F00C252";

    FwdHMDCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync; then, into the target when it is a headset camera, else the own one:
    // the eight envelopes bound, the name, the recentre and dynamic scaling switches and the
    // upsample effect of the linked "Shader" resource (none without one).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Check boxes, the clip distances' user ranges and the "Shader" resource class.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "Camera"; }

    Fwd::HMDCameraNode& GetHMDCamera() { return m_engineNode; }

protected:
    ~FwdHMDCamera() override;

private:
    Fwd::HMDCameraNode m_engineNode;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.1f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    int32_t m_dynamicScaling = 0;
    float m_dynamicMinScale = 0.5f;
    float m_dynamicMaxScale = 1.0f;
    int32_t m_recentre[3] = {0, 0, 0};
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Orvane::FwdFX
