#pragma once
// The graph geometry node: plots a value over time as a strip along x (linear) or a ring
// round the origin (radial). The history is a GPU ring of 8-byte samples (value, time stamp
// in hundredths of a second of the graph clock), newest first, shifted by one each time a
// sample arrives. Each frame the generator effect turns the ring into quads (polygons) and
// their top edges (lines) in buffers borrowed from the render-target cache; up to sixteen
// floating labels are drawn by embedded text nodes that copy a connected template.
//
// Main thread only.

#include "fwd/GeneratedMeshBuffers.h"
#include "fwd/MaterialNodeInput.h"
#include "fwd/ObjectDeformerCleanupJob.h"
#include "resource/LineRenderSettings.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Orvane::D3D11 {
class IndexBuffer;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class RenderContext;
class RenderManager;
class Shader;
class TextNode;

// What a node connected to "Graph Input Source" offers the graph each frame: its value, an
// optional label text (null for none) and whether it has a new sample.
class GraphSampleSource {
public:
    virtual ~GraphSampleSource() = default;
    virtual float GetGraphValue() const = 0;
    virtual const char* GetGraphLabelText() const = 0;
    virtual bool HasNewGraphSample() const = 0;
};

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

    // Above this many bytes in one generated buffer the graph draws nothing.
    static constexpr uint64_t kMaxBufferBytes = 128ull * 1024ull * 1024ull;

    GraphGeometryNode();
    // Gives the borrowed buffers back and releases the geometries, labels and effects.
    ~GraphGeometryNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The base's, then the graph is due for one update this frame.
    void BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* renderManager) override;
    // The bounds box of the line geometry, colour (1, 1, 1, 0.8).
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    // Updates the graph once a frame and records the polygon drawcall, the line drawcall
    // and the labels.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Resets the clock, gives the ring and every generated buffer back and forgets the
    // labels.
    bool OnInactive() override;
    // "Graph Input Source", "Material", "Colour Ramp", "Text Node", then the transform
    // node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform node's, then "Visible", "Visible Duration", "Amplitude Scale",
    // "Graph Input Value", "Min Value", "Max Value", the line group's, the material group's.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The sample step of a frame: the ring is made when absent; with a frame step of at
    // least kMinimumFrameTime a new sample (clamped) is shifted in and a label may be
    // written; then the geometry is generated and the clock advances.
    void UpdateGraph(RenderContext& context);
    // Gives last frame's generated buffers back and generates this frame's from the ring.
    void GenerateGraphGeometry(RenderContext& context);
    // The line node's child-deformer procedure on this node's buffers.
    bool ApplyChildDeformers(RenderContext& context, RenderManager& renderManager);
    // Per-draw callback of the polygon drawcall: "CurrentBlendState" becomes the entry of
    // the node's own material blend mode in the second blend-state table (modes outside
    // 0 .. 10 select 11); always true.
    static bool SetBlendState(Core::BaseNode* owner, BaseShader& effect, RenderManager& manager);
    static uint32_t BlendStateIndex(int32_t blendMode) { return blendMode >= 0 && blendMode <= 10 ? blendMode : 11; }
    // The largest buffer the generation of a ring of `samples` borrows, in bytes.
    static uint64_t LargestBufferBytes(uint64_t samples) { return samples * 4u * 16u; }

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
    // Brings the geometry up to the context's evaluation time: the graph's update of the
    // frame when it has not run yet.
    virtual void UpdateGeometry(RenderContext& context);

    D3D11::StructuredBuffer* GetGraphBuffer() const { return m_graphBuffer; }
    D3D11::StructuredBuffer* GetGraphCounter() const { return m_graphCounter; }
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetColours() const { return m_colours; }
    D3D11::StructuredBuffer* GetVertexCountBuffer() const { return m_vertexCountBuffer; }
    D3D11::StructuredBuffer* GetEdgeCountBuffer() const { return m_edgeCountBuffer; }
    D3D11::StructuredBuffer* GetPolygonCountBuffer() const { return m_polygonCountBuffer; }
    D3D11::IndexBuffer* GetLineIndices() const { return m_lineIndices; }
    D3D11::IndexBuffer* GetTriangleIndices() const { return m_triangleIndices; }
    BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    BaseGeometry* GetPolygonGeometry() const { return m_polygonGeometry; }
    BaseShader* GetGraphShader() const { return m_graphShader; }
    Shader* GetDefaultUberShader() const { return m_defaultUberShader; }
    // The text node that draws a label slot; null until the slot's label was first drawn.
    TextNode* GetLabelNode(uint32_t slot) const { return m_labelNodes[slot & (kLabelSlots - 1)].get(); }
    OrvaneResource::LineRenderSettings& GetLineSettings() { return m_lineSettings; }
    OrvaneResource::ObjectMaterialProperties& GetMaterial() { return m_material; }
    D3D11::StructuredBuffer* GetPreviousDeformedPositions() const { return m_deformBuffers.GetPreviousPositions(); }

    GeneratedMeshBuffers m_geometry;

    Scenegraph::NodeInput m_sourceInput{"Graph Input Source", 1000};
    MaterialNodeInput m_materialInput{"Material", 1000};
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
    // The material group's shader for the polygons when set (not owned); else the shared
    // object uber-shader.
    Shader* m_uberShader = nullptr;
    // The project's "Generator Shader" effect (not owned); takes the built-in one when null.
    BaseShader* m_generatorShader = nullptr;

private:
    // Gives the generated buffers and both index buffers back to the cache.
    void ReleaseGeneratedBuffers();
    // The same for the ring and its counter.
    void ReleaseRing();
    // Draws the labels of the window through the label nodes, copies of the template.
    void SubmitLabels(RenderContext& context, RenderManager& manager);

    GraphLabel m_labels[kLabelSlots];
    uint32_t m_labelCount = 0;
    std::unique_ptr<TextNode> m_labelNodes[kLabelSlots];

    OrvaneResource::ObjectMaterialProperties m_material;
    OrvaneResource::LineRenderSettings m_lineSettings;
    BaseGeometry* m_lineGeometry = nullptr;
    BaseGeometry* m_polygonGeometry = nullptr;
    // Borrowed from the render-target cache.
    D3D11::StructuredBuffer* m_graphBuffer = nullptr;  // the ring, m_graphSize x 8
    D3D11::StructuredBuffer* m_graphCounter = nullptr; // 4 x 4
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_edgeCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_polygonCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_wingedEdges = nullptr;
    D3D11::StructuredBuffer* m_polygonOffsetCounts = nullptr;
    D3D11::StructuredBuffer* m_polygonIndices = nullptr;
    D3D11::IndexBuffer* m_lineIndices = nullptr;
    D3D11::IndexBuffer* m_triangleIndices = nullptr;
    DeformBufferOwner m_deformBuffers; // the cleanup job and last frame's deformed positions
    Shader* m_defaultUberShader = nullptr;  // a reference held
    BaseShader* m_graphShader = nullptr;    // a reference held on the shared effect
    BaseShader* m_deformShader = nullptr;   // taken on first use
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer;
    bool m_sizeLogged = false;
    int32_t m_ownBlendMode = 0; // the node's own material group's, for SetBlendState
};

} // namespace Orvane::Fwd
