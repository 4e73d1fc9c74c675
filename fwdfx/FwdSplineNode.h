#pragma once
// The "Spline" node type: owns the engine spline whose knots are its child nodes, and
// sets how the spline is timed (by knots or by length), looped, tangent-generated and
// shown.

#include "fwd/SplineNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdSplineNode : public FwdBaseNode {
public:
    FwdSplineNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding, then the spline settings and "Smoothness": into a given spline
    // target, else into the own engine spline.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Spline"; }
    // Drop-down and toggles; "Smoothness" and "Auto-Generate Tangents - Use Null Scales"
    // are editable only while "Auto-Generate Tangents" is on.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdSplineNode() override;

private:
    int32_t m_splineTimeMode = 0;
    int32_t m_showSpline = 1;
    int32_t m_looping = 0;
    int32_t m_normaliseSplineTime = 0;
    int32_t m_autoGenerateTangents = 0;
    int32_t m_useNullScales = 0;
    float m_smoothness = 1.0f;
    Fwd::SplineNode m_engineNode;
};

} // namespace Orvane::FwdFX
