#pragma once
// The "Region Camera" node type: the corners of a rectangle of one world plane, a viewing
// distance and the lens settings of its engine region camera, which frames the rectangle.
// It has no transform of its own.

#include "fwd/RegionCameraNode.h"
#include "fwdfx/FwdBaseModifier.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdRegionCamera : public FwdBaseModifier {
public:
    static constexpr const char* kAttributesGroup = "Attributes";
    static constexpr const char* kDepthOfFieldGroup = "Depth Of Field";

    FwdRegionCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync; then, into the target when it is a region camera, else the own one:
    // the envelopes bound, the name, "Orthographic" and "Axis".
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // The axis choices and widget, the check box, and the clip distances' user ranges.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "Region Camera"; }

protected:
    ~FwdRegionCamera() override;

private:
    Fwd::RegionCameraNode m_engineNode;
    float m_corners[4] = {-10.0f, -10.0f, 10.0f, 10.0f};
    float m_distance = 10.0f;
    int32_t m_axis = 2;
    float m_nearClip = 0.1f;
    float m_farClip = 300.0f;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 5.0f;
    float m_focalBluriness = 1.0f;
    float m_priority = 0.0f;
    int32_t m_orthographic = 0;
};

} // namespace Orvane::FwdFX
