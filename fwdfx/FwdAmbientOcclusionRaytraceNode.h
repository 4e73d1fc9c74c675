#pragma once
// The ray-traced ambient-occlusion node: owns a sky light engine node in its
// ambient-occlusion mode and drives its ray-tracing settings. The deferred renderer traces
// the occlusion rays and blends the result into the lighting by "Blend Mode" (add,
// multiply the ambient, multiply ambient and lighting). It is ready only in a layer whose
// root renders deferred with ray tracing on.

#include "fwd/SkyLightNode.h"
#include "fwdfx/FwdBaseModifier.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdAmbientOcclusionRaytraceNode : public FwdBaseModifier {
public:
    // Puts the own sky light into its ambient-occlusion mode.
    FwdAmbientOcclusionRaytraceNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Ambient Occlusion Tracer"; }
    // The base binding; then, into a given sky light target or else the own sky light, the
    // effect, the sample count, omnidirectional, dynamic and raytrace on, the shadow bias
    // from "Ray Bias" and the blend mode. "Radius" binds to the own sky light, "Blend
    // Amount" to the chosen one.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // True only in a layer whose root node's engine scene has deferred rendering and ray
    // tracing on.
    bool IsReady() override;
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::SkyLightNode& GetSkyLight() { return m_engineNode; }

protected:
    ~FwdAmbientOcclusionRaytraceNode() override;

private:
    Fwd::SkyLightNode m_engineNode;
    FXBase::Resource* m_shader = nullptr;
    int32_t m_blendMode = 2;
    float m_blendAmount = 1.0f;
    float m_radius = 5.0f;
    int32_t m_samples = 1;
    float m_rayBias = 0.0f;
};

} // namespace Orvane::FwdFX
