#pragma once
// The line geometry node: straight lines from every node connected to "Line Source Nodes"
// to every node connected to "Line Destination Nodes", each cut into "Subdivisions" equal
// segments and drawn as a line list through the object uber-shader's line techniques with
// the node's "Lines" group.
//
// The vertices are written on the CPU every frame into CPU-writable structured buffers.
// For pair p (sources outer, destinations inner, in input order) and segment k, vertex
// 2(pS + k) starts the segment and vertex 2(pS + k) + 1 ends it. Child deformers work on
// borrowed copies (ApplyLineChildDeformers, shared with the graph node); the deformed
// positions are kept as next frame's previous positions. Main thread only.

#include "fwd/ObjectDeformerCleanupJob.h"
#include "resource/LineRenderSettings.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class RenderContext;
class RenderManager;
class Shader;

// The node-owned buffers a line-drawing node hands to its child deformers.
struct LineDeformSource {
    D3D11::StructuredBuffer* m_positions = nullptr; // 16-byte elements
    D3D11::StructuredBuffer* m_normals = nullptr;   // 16-byte elements
    D3D11::StructuredBuffer* m_uvs = nullptr;       // 8-byte elements
    D3D11::StructuredBuffer* m_colours = nullptr;   // 4-byte elements, optional
    uint32_t m_elementCount = 0;                    // elements copied for the deformers
};

// Runs the enabled deformer children of `node` on copies of the source buffers and leaves
// the result in the context's deform record. False (and the record untouched beyond its
// reset) when there is nothing to deform, no effect, or no deformer child. `deformShader`
// takes the shared "ObjectDeformShader" on first use (one reference held by the caller).
// Borrowed buffers go to the owner's cleanup job; with a previous-positions slot in use or
// motion blur requested, the deformed positions become the slot's after the frame.
bool ApplyLineChildDeformers(Scenegraph::Node& node, const LineDeformSource& source, BaseShader*& deformShader,
                             DeformBufferOwner& owner, RenderContext& context, RenderManager& renderManager);

// Turns the context's material into the line material of a "Lines" group: the colour of
// the node connected to "Lines Colour" when that node is enabled, else the group's
// "Colour", its alpha times "Lines Alpha"; unlit, casting no shadow, without environment
// mapping, reflections or refractions, blended by the group's "Blend Mode". The deform
// context takes the group's line parameters.
void SetLineMaterial(RenderContext& context, const OrvaneResource::LineRenderSettings& lines);

class LineGeometryNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::LineGeometryNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // Above this many bytes in one vertex buffer the node draws nothing.
    static constexpr uint64_t kMaxBufferBytes = 128ull * 1024ull * 1024ull;

    LineGeometryNode();
    // Releases the geometry, the buffers, the cleanup job and the shared effects.
    ~LineGeometryNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Line Source Nodes", "Line Destination Nodes", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform node's, "Visible", then the line group's.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Rebuilds the buffers when the pair or segment count changed, then writes the
    // vertices from the connected nodes' world positions.
    void UpdateLineGeometry();
    bool ApplyChildDeformers(RenderContext& context, RenderManager& renderManager);

    Scenegraph::NodeInput& GetSourceInput() { return m_sourceInput; }
    Scenegraph::NodeInput& GetDestinationInput() { return m_destinationInput; }
    Scenegraph::Envelope& GetVisibleEnvelope() { return m_visible; }
    OrvaneResource::LineRenderSettings& GetLineSettings() { return m_lineSettings; }
    BaseGeometry* GetGeometry() const { return m_geometry; }
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetNormals() const { return m_normals; }
    D3D11::StructuredBuffer* GetUVs() const { return m_uvs; }
    D3D11::StructuredBuffer* GetVertexIds() const { return m_vertexIds; }
    D3D11::StructuredBuffer* GetVertexCountBuffer() const { return m_vertexCountBuffer; }
    D3D11::StructuredBuffer* GetPreviousDeformedPositions() const { return m_deformBuffers.GetPreviousPositions(); }
    ObjectDeformerCleanupJob* GetCleanupJob() const { return m_deformBuffers.FindJob(); }
    int32_t GetBuiltSegments() const { return m_builtSegments; }
    int32_t GetBuiltPairs() const { return m_builtPairs; }
    Shader* GetDefaultUberShader() const { return m_defaultUberShader; }

    // "Subdivisions"; raised to 1 when the buffers are made.
    int32_t m_segments = 0;
    Shader* m_uberShader = nullptr;

private:
    void ReleaseBuffers();

    Scenegraph::NodeInput m_sourceInput{"Line Source Nodes", 1000};
    Scenegraph::NodeInput m_destinationInput{"Line Destination Nodes", 1000};
    // Listed among the envelopes; the lines follow the line group only.
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    OrvaneResource::LineRenderSettings m_lineSettings;
    int32_t m_builtSegments = 0;
    int32_t m_builtPairs = 0;
    BaseGeometry* m_geometry = nullptr;
    DeformBufferOwner m_deformBuffers; // the cleanup job and last frame's deformed positions
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_vertexIds = nullptr;
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;
    Shader* m_defaultUberShader = nullptr;
    BaseShader* m_deformShader = nullptr;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer;
};

} // namespace Orvane::Fwd
