#pragma once
// The graph geometry node: geometry generated from a graph of values. Here what other nodes
// read of it through object inputs.

#include "fwd/GeneratedMeshBuffers.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>

namespace Orvane::Fwd {

class RenderContext;

// One floating label of the graph: its text, the graph clock when it was written and
// where it floats.
struct GraphLabel {
    std::wstring m_text;
    double m_time = 0.0;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
};

class GraphGeometryNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::GraphGeometryNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    static constexpr uint32_t kLabelSlots = 16;
    static constexpr uint32_t kDefaultGraphSize = 16384;
    // Frame steps shorter than this add no sample.
    static constexpr double kMinimumFrameTime = 0.00001;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The base's, then the graph is due for one update this frame.
    void BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* renderManager) override;
    // Resets the clock and forgets the labels.
    bool OnInactive() override;
    // "Graph Input Source", "Material", "Colour Ramp", "Text Node", then the transform
    // node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform node's, then "Visible", "Visible Duration", "Amplitude Scale",
    // "Graph Input Value", "Min Value", "Max Value".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // A sample value as the ring stores it: below the minimum the minimum, above the
    // maximum the maximum.
    static float ClampSample(float value, float minimum, float maximum);
    // The squared fade of a label written at `labelTime`: in over its first 0.5 s, out
    // linearly until the display duration; negative outside the window (not drawn).
    static float LabelAlpha(double labelTime, double clock, double duration);
    // Writes a label for a sample of `value` (unclamped) at the current clock when none
    // exists yet or the newest is older than a tenth of the display duration; answers
    // whether it did. The text is widened character by character; slot = count & 15.
    bool AddLabel(const char* text, float value);
    // Forgets every label and resets the clock.
    void ResetLabelsAndClock();

    const GraphLabel& GetLabel(uint32_t slot) const { return m_labels[slot & (kLabelSlots - 1)]; }
    uint32_t GetLabelCount() const { return m_labelCount; }
    // Brings the geometry up to the context's evaluation time.
    virtual void UpdateGeometry(RenderContext& context) { (void)context; }

    GeneratedMeshBuffers m_geometry;

    Scenegraph::NodeInput m_sourceInput{"Graph Input Source", 1000};
    Scenegraph::NodeInput m_materialInput{"Material", 1000};
    Scenegraph::NodeInput m_colourRampInput{"Colour Ramp", 1000};
    Scenegraph::NodeInput m_textNodeInput{"Text Node", 1000};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    Scenegraph::Envelope m_visibleDuration{"Visible Duration", 10.0f};
    Scenegraph::Envelope m_amplitudeScale{"Amplitude Scale", 0.0f};
    Scenegraph::Envelope m_minValue{"Min Value", -1.0f};
    Scenegraph::Envelope m_maxValue{"Max Value", 1.0f};
    Scenegraph::Envelope m_graphInputValue{"Graph Input Value", 0.0f};
    int32_t m_displayMode = 0; // 0 linear, 1 radial
    uint32_t m_graphSize = kDefaultGraphSize;
    float m_bottomColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_addMode = 0;
    int32_t m_showPolygons = 1;
    double m_clock = 0.0; // graph time in seconds
    bool m_updatedThisFrame = false;

private:
    GraphLabel m_labels[kLabelSlots];
    uint32_t m_labelCount = 0;
};

} // namespace Orvane::Fwd
