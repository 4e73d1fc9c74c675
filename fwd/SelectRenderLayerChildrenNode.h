#pragma once
// The engine node behind the "Select Render Layer Children" node. It sends the draw calls
// of its children to a render layer chosen through its "Render Layer" input (the layer of
// a render-layer node, possibly picked out of several by a select-input node), instead of
// or besides the layer they would reach through the hierarchy, optionally limited to the
// box of its "Bounds" node or cut by a plane at a distance in front of the camera.
//
// Whenever no layer can be chosen the node behaves as a plain group: its children record
// as they would without it.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::Fwd {

class EditorObjectRenderer;
class RenderContext;
class RenderLayer;
struct RenderLayerTarget;

class SelectRenderLayerChildrenNode : public Scenegraph::BaseNode {
public:
    // Modes of the "Mode" setting: the children reach only the chosen layer, or it as well.
    static constexpr int32_t kModeSelectedLayer = 0;
    static constexpr int32_t kModeBothLayers = 1;

    SelectRenderLayerChildrenNode();
    // Releases the editor renderer.
    ~SelectRenderLayerChildrenNode() override;

    // The clip plane as a translucent quad with grid lines, while a clip-plane mode is set.
    void DrawHelpers(Scenegraph::RenderContext& context) override;
    // The per-frame work: the children record into the chosen layer. Runs with the
    // renderer's own context and manager.
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    // "Render Layer", "Bounds", then the base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Active", "Camera Clip Plane Distance".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The layer the children would record into now: that of the first enabled and active
    // connection, followed through select-input nodes to an enabled and active render-layer
    // node; null when there is none (a chain of select-input nodes that comes back to a
    // node already passed gives none too).
    RenderLayer* ChooseRenderLayer(const RenderContext& context);
    // The target entry for the chosen layer: the "Bounds" box and the clip plane when they
    // apply, their flags and the mode.
    void BuildTarget(const RenderContext& context, RenderLayer* layer, RenderLayerTarget& entry) const;

    Scenegraph::NodeInput& GetRenderLayerInput() { return m_renderLayerInput; }
    Scenegraph::NodeInput& GetBoundsInput() { return m_boundsInput; }
    Scenegraph::Envelope& GetActiveEnvelope() { return m_activeEnvelope; }
    Scenegraph::Envelope& GetClipPlaneDistanceEnvelope() { return m_clipPlaneDistanceEnvelope; }
    // Null until the clip plane is first drawn.
    EditorObjectRenderer* GetEditorRenderer() const { return m_editorRenderer; }

    // --- written by the framework node ------------------------------------------------------
    // 0 off; 1 and any other value choose the two kinds of plane.
    int32_t m_clipPlaneMode = 0;
    int32_t m_mode = kModeSelectedLayer;

private:
    Scenegraph::Envelope m_activeEnvelope{"Active", 0.0f};
    Scenegraph::NodeInput m_renderLayerInput{"Render Layer", 1000};
    Scenegraph::NodeInput m_boundsInput{"Bounds", 1};
    Scenegraph::Envelope m_clipPlaneDistanceEnvelope{"Camera Clip Plane Distance", 10.0f};
    EditorObjectRenderer* m_editorRenderer = nullptr;
};

} // namespace Orvane::Fwd
