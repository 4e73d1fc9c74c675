#pragma once
// The framework node of the "Select Render Layer For Child Nodes" node type. It owns a
// Fwd::SelectRenderLayerChildrenNode, which sends its children's draw calls to the render
// layer connected to its "Render Layer" input. The node declares whether the routing is
// on ("Active", animatable), whether the children stay visible in their own layer too
// ("Mode"), and the camera clip plane's kind and distance ("Camera Clip Plane Mode",
// "Camera Clip Plane Distance", animatable).
//
// Binding: "Active" and "Camera Clip Plane Distance" drive the engine envelopes of the
// same names; the two modes are copied into the engine node when the node is bound, when
// a property changes and, with their values of the frame, every frame. No value is clamped.
#include "FXBase/Effect/Effect.h"
#include "fwd/SelectRenderLayerChildrenNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdSelectRenderLayerChildrenNode : public FXBase::Effect {
public:
    static constexpr const char* kGroup = "Attributes";

    FwdSelectRenderLayerChildrenNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    bool Initialise() override;
    // The modes of the frame go on to the engine node.
    void Update(const FXBase::UpdateContext& context) override;
    // Binds the envelopes and copies the modes into the target when it is a
    // select-render-layer-children engine node, else into the node's own.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Once the node is initialised every change binds the engine node again.
    void OnPropertyChanged(FXBase::Property* property) override;

protected:
    ~FwdSelectRenderLayerChildrenNode() override;

private:
    void CopyValues(Fwd::SelectRenderLayerChildrenNode& target) const;

    Fwd::SelectRenderLayerChildrenNode m_engineNode;
    float m_active = 1.0f;
    int32_t m_mode = 0;
    int32_t m_clipPlaneMode = 0;
    float m_clipPlaneDistance = 10.0f;
    bool m_initialised = false;
};

} // namespace Orvane::FwdFX
