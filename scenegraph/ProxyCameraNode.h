#pragma once
// The proxy camera has no view of its own: it stands in for another camera (set every frame
// by its framework node: the camera the most recently rendered layer root used) by copying
// that camera's matrices, clip distances and focus values. Without one it shows its stored
// identity matrices with near 0.01 and far 1000. A proxy never stands in for itself: a
// proxied camera that is this proxy, or a chain of proxies leading back to it, counts as
// none.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class ProxyCameraNode : public BaseCameraNode {
public:
    // How many proxies a chain is followed through when looking for this one.
    static constexpr uint32_t kMaxChainLength = 64;

    ProxyCameraNode();
    ~ProxyCameraNode() override;

    // A plain proxy camera (a clone of any proxy class is of this class).
    Core::BaseNode* CreateClone() override;
    // "Layer Precomp", then the camera's inputs.
    uint32_t GetInputs(InputList& out) override;
    // The proxied camera's local and world matrices, view and projection; else the stored
    // ones.
    void ComputeTransform(RenderContext& context, BaseNode* parent) override;
    // The proxied camera's focus values, else zeros.
    void GetFocusParameters(float out[4], float time) override;
    // The proxied camera's, else the stored 0.01 and 1000.
    float GetNearClip() const override;
    float GetFarClip() const override;

    // The camera stood in for, or null when there is none or it leads back to this proxy.
    BaseCameraNode* GetEffectiveProxiedCamera() const;

    NodeInput m_layerPrecomp{"Layer Precomp", 1};
    // Not owned; renewed every frame by the framework node.
    BaseCameraNode* m_proxiedCamera = nullptr;
    Core::Matrix4 m_storedWorld;
    Core::Matrix4 m_storedView;
    Core::Matrix4 m_storedProjection;
    float m_storedNearClip = 0.01f;
    float m_storedFarClip = 1000.0f;
};

} // namespace Orvane::Scenegraph
