#pragma once
// The "Camera Match Move" node type: the lens settings of its engine match-move camera,
// which takes its pose from a feature tracker and a 2D region connected in the engine graph.

#include "fwd/CameraMatchMoveNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdCameraMatchMove : public FwdBaseNode {
public:
    static constexpr const char* kGroup = "Attributes";

    FwdCameraMatchMove();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; then, into the target when it is a camera, else the own camera:
    // the envelopes bound, the name, the view index and the orthographic switch.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // The check box and the clip distances' user ranges.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "Camera Match Move"; }

protected:
    ~FwdCameraMatchMove() override;

private:
    Fwd::CameraMatchMoveNode m_engineNode;
    float m_zoom = 3.2f;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.1f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    int32_t m_displayHeadIndex = 0;
    int32_t m_orthographic = 0;
};

} // namespace Orvane::FwdFX
