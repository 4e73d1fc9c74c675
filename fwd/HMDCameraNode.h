#pragma once
// The VR headset camera: a perspective camera whose world transform is the node's own
// followed by the headset's tracked pose, drawing both eyes side by side in one pass. It
// can lower the per-eye resolution to keep the GPU frame time between 9 and 10 ms, and
// then stretches the scaled eye images back over their halves. Without a headset it draws
// two identical views from its own transform and projection.

#include "fwd/CameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Core {
class BaseHMD;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;

class HMDCameraNode : public CameraNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::HMDCameraNode");
    static constexpr uint64_t kTypeId = Scenegraph::BaseCameraNode::kTypeId * kPrime;
    // Per-eye size when no headset recommends one.
    static constexpr uint32_t kDefaultEyeWidth = 1332;
    static constexpr uint32_t kDefaultEyeHeight = 1586;

    HMDCameraNode();
    ~HMDCameraNode() override;

    uint64_t GetTypeId() const override;
    // The camera base's frame start; keeps this frame's eye projections as the previous
    // ones, and restarts the headset's position average during the first 0.2 s.
    void BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* renderManager) override;
    // The camera's envelopes, then "Resolution Scaling", "Dynamic Min Scale" and
    // "Dynamic Max Scale".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The node's own world matrix (kept as the node transform), followed by eye 0's pose.
    void ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent) override;
    // The perspective build, then the eye matrices from the headset's poses and eye 0's
    // projection (both eyes at the node transform without a headset).
    void BuildProjection(float aspectRatio) override;
    // The two eye views side by side, scaled by the static or dynamic resolution factor.
    void PrepareViews(Scenegraph::RenderContext& context) override;
    // Stretches scaled eye rectangles back over the two halves of the layer picture.
    void ComposeViews(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager* renderManager) override;
    bool IsHMDCamera() const override { return true; }

    // The effect of a linked "Shader" resource, or null for the built-in one; not owned.
    void SetUpsampleEffect(BaseShader* effect) { m_upsampleEffect = effect; }

    Core::Matrix4 m_eyeViews[2];
    Core::Matrix4 m_eyeWorlds[2];
    Core::Matrix4 m_eyeProjections[2];
    Core::Matrix4 m_previousEyeProjections[2];
    Core::Matrix4 m_nodeTransform;
    int32_t m_recentre[3] = {0, 0, 0};
    int32_t m_dynamicScaling = 0;
    float m_dynamicScale = 1.0f;
    Scenegraph::Envelope m_resolutionScaling{"Resolution Scaling", 1.0f};
    Scenegraph::Envelope m_dynamicMinScale{"Dynamic Min Scale", 0.0f};
    Scenegraph::Envelope m_dynamicMaxScale{"Dynamic Max Scale", 0.0f};

private:
    // The render device's headset, or null.
    static Core::BaseHMD* GetHMD();
    // The eye's tracked pose with the mean position taken off the axes being recentred.
    Core::Matrix4 RecentredEyePose(Core::BaseHMD& hmd, int32_t eye) const;
    void AcquireSharedObjects();

    BaseGeometry* m_quad = nullptr;
    BaseShader* m_upsampleEffect = nullptr;
    BaseShader* m_builtInEffect = nullptr;
};

} // namespace Orvane::Fwd
