#pragma once
// The framework node of the "Render Layer" node type. It owns a Fwd::RenderLayerNode, the
// engine node whose children render into a layer of their own that is lit and composited
// over the scene. The node declares the layer's blend mode, alpha, composition order,
// depth and lighting switches, output half and background colour, and three buttons that
// toggle a preview of the layer in the viewport.
//
// Binding: "Composition Order" and "Alpha" drive the engine envelopes "Composite Order"
// and "Alpha" (so both stay animatable); the other values are copied into the engine node
// when the node is bound, when a property changes and, with their values of the frame,
// every frame.
#include "fwdfx/FwdBaseModifier.h"
#include "fwd/RenderLayerNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdRenderLayerNode : public FwdBaseModifier {
public:
    static constexpr const char* kGroup = "Attributes";

    FwdRenderLayerNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Render Layer"; }
    // The values of the frame go on to the engine node.
    void Update(const FXBase::UpdateContext& context) override;
    // The three preview buttons toggle their preview mode; the buttons then show which
    // one is on, and the engine node gets the mode.
    void OnButtonPressed(FXBase::Property* property) override;
    // Binds the envelopes and copies the values into the target when it is a render-layer
    // engine node, else into the node's own.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Widgets and option lists of the node's properties; "Composite Output Position" is
    // offered only while the layer's root renders its layers side by side.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    // 0 none, 1 composite preview, 2 colour, 3 alpha.
    int32_t GetPreviewMode() const { return m_previewMode; }

protected:
    ~FwdRenderLayerNode() override;

private:
    void CopyValues(Fwd::RenderLayerNode& target) const;

    Fwd::RenderLayerNode m_engineNode;
    int32_t m_blendMode = 2;
    float m_alpha = 1.0f;
    float m_compositionOrder = 0.0f;
    int32_t m_ownDepthBuffer = 0;
    int32_t m_deferredLighting = 1;
    int32_t m_compositeOutputPosition = 0;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_previewMode = 0;
};

} // namespace Orvane::FwdFX
