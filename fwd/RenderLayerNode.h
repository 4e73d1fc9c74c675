#pragma once
// The engine node behind the "Render Layer" node of the node graph. It owns a render layer
// and makes every draw call recorded below it reach that layer's own targets as well as
// wherever else it goes; the deferred renderer lights the layer with the node's light
// selection and composites it onto the output with the node's blend mode, alpha and order.
// While a preview mode is set, a post-render job shows the layer's composed picture in the
// viewport.
//
// The node has no transform of its own: its children see its parent's transform. Its
// framework node writes the plain fields below whenever it is bound.

#include "fwd/RenderJob.h"
#include "fwd/RenderLayer.h"
#include "fwd/VisionProcessingUtils.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class EditorObjectRenderer;
class RenderContext;
class RenderLayerNode;
class RenderManager;

// Runs its node's preview; priority 5000, with the other viewport previews.
class RenderLayerPreviewJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5000;

    explicit RenderLayerPreviewJob(RenderLayerNode& node);
    ~RenderLayerPreviewJob() override;

    int32_t GetPriority() const override;
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    RenderLayerNode& m_node;
};

class RenderLayerNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::RenderLayerNode");
    static constexpr uint64_t kTypeId = kPrime;

    // Preview modes.
    static constexpr int32_t kPreviewOff = 0;
    static constexpr int32_t kPreviewComposite = 1;
    static constexpr int32_t kPreviewColour = 2;
    static constexpr int32_t kPreviewAlpha = 3;

    // The checkerboard behind a composite preview: squares in pixels and their colours.
    static constexpr float kCheckerSize = 32.0f;

    RenderLayerNode();
    // Releases the preview job and the editor renderer.
    ~RenderLayerNode() override;

    uint64_t GetTypeId() const override;
    // The per-frame work: registers and sets up the layer, rebuilds its light lists, lets
    // the children record into it, takes the bounds of what reaches it and queues the
    // preview. Runs with the renderer's own context and manager.
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    // Gives the layer's targets and its denoisers' history targets back to the cache.
    bool OnInactive() override;
    // The layer's denoisers start their history anew.
    void ResetAccumulation() override;
    // "Affecting Lights", "Excluded Lights", then the base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Composite Order", "Alpha".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The preview job's work: the layer's composed picture drawn into the current viewport
    // as the preview mode says, and recorded as the context's previewed texture. Nothing
    // without a composed picture or with preview mode 0.
    void RunPreview(RenderContext& context);

    RenderLayer& GetRenderLayer() { return m_layer; }
    Scenegraph::NodeInput& GetAffectingLightsInput() { return m_affectingLightsInput; }
    Scenegraph::NodeInput& GetExcludedLightsInput() { return m_excludedLightsInput; }
    Scenegraph::Envelope& GetCompositeOrderEnvelope() { return m_compositeOrderEnvelope; }
    Scenegraph::Envelope& GetAlphaEnvelope() { return m_alphaEnvelope; }
    RenderLayerPreviewJob* GetPreviewJob() const { return m_previewJob; }
    // Null until the first composite preview.
    EditorObjectRenderer* GetEditorRenderer() const { return m_editorRenderer; }
    // Minimum x, y, z then maximum x, y, z of what reached the layer this frame.
    const float* GetBounds() const { return m_bounds; }

    // --- written by the framework node ------------------------------------------------------
    int32_t m_halfResolution = 0;
    int32_t m_ownDepthBuffer = 1;
    int32_t m_deferredLighting = 1;
    int32_t m_blendMode = 2;
    int32_t m_showAlpha = 0;
    int32_t m_previewMode = kPreviewOff;
    int32_t m_compositeOutputPosition = 0;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    void RebuildLightLists(const RenderContext& context);
    // The box of the frame's elements that reach the layer, into the node and the layer.
    void ComputeBounds(const RenderManager& renderManager);

    Scenegraph::NodeInput m_affectingLightsInput{"Affecting Lights", 1000};
    Scenegraph::NodeInput m_excludedLightsInput{"Excluded Lights", 1000};
    Scenegraph::Envelope m_compositeOrderEnvelope{"Composite Order", 0.0f};
    Scenegraph::Envelope m_alphaEnvelope{"Alpha", 1.0f};
    RenderLayer m_layer;
    float m_bounds[6];
    RenderLayerPreviewJob* m_previewJob = nullptr;
    EditorObjectRenderer* m_editorRenderer = nullptr;
    // The copies of the previews.
    VisionProcessingUtils m_imageUtils;
};

} // namespace Orvane::Fwd
