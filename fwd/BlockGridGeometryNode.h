#pragma once
// The block grid geometry node: a fixed grid of 32 x 32 square blocks whose tops are pushed
// towards -z by the brightness of an image (a video-processing node, a render-to-texture
// node, a field node or an image plane) under each block's centre. The topology never
// changes; each frame a pre-render job recomputes the 8192 vertex positions on the GPU.
//
// Vertex numbering: cell c = row x 32 + column; vertices 4c .. 4c + 3 are the cell's top
// corners and 4096 + k the base copy of top vertex k. The walls join the two copies along
// the outside of the grid only.
//
// The node owns one position buffer, kept across frames, so the drawcalls recorded at
// submission always draw what the job of the same frame wrote. Without a source image the
// job writes the flat grid.

#include "fwd/GeneratedMeshBuffers.h"
#include "fwd/MaterialNodeInput.h"
#include "fwd/RenderJob.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"
#include "scenegraph/TransformContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::D3D11 {
class IndexBuffer;
class ShaderParam;
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class BlockGridGeometryNode;
class RenderContext;
class RenderManager;
class Shader;

// The pre-render job of a block grid: recomputes its vertex positions before the passes.
class BlockGridGeometryRenderJob : public RenderJob {
public:
    explicit BlockGridGeometryRenderJob(BlockGridGeometryNode* owner) : m_owner(owner) {}
    ~BlockGridGeometryRenderJob() override;

    // Takes the shared "BlockGridDeformerShader" when the node has no generator effect,
    // then updates the grid.
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    Scenegraph::TransformContext m_transformContext;
    BlockGridGeometryNode* m_owner;
};

class BlockGridGeometryNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::BlockGridGeometryNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    static constexpr uint32_t kGridWidth = 32;
    static constexpr uint32_t kGridHeight = 32;
    static constexpr uint32_t kTopVertexCount = kGridWidth * kGridHeight * 4; // 4096
    static constexpr uint32_t kVertexCount = kTopVertexCount * 2;             // 8192
    static constexpr uint32_t kTriangleCount = 2304;
    static constexpr uint32_t kIndexCount = kTriangleCount * 3; // 6912

    BlockGridGeometryNode();
    ~BlockGridGeometryNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The box of the blocks' bounds in the node's world, (1, 1, 1, 0.8).
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Material", "Colour Ramp", "Video Node", then the node's own.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Visible", then the material group's.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Run by the job: makes the static buffers once and writes this frame's positions.
    void UpdateBlockGrid(RenderContext& context);
    // Makes the buffers and the index lists once (positions start as the flat grid).
    void CreateBuffers();
    // The image the blocks follow at a time: each enabled "Video Node" connection active at
    // the time replaces the result, except a video-processing or field node without a
    // texture; null when none gives one.
    Core::BaseTexture* GetSourceTexture(double time) const;
    // Per-draw callback of both drawcalls: "CurrentBlendState" becomes the entry of the
    // node's own material group's blend mode in the second blend-state table (modes outside
    // 0 .. 10 select 11), also when a connected material draws the grid; always true.
    static bool SetBlendState(Core::BaseNode* owner, BaseShader& effect, RenderManager& manager);
    static uint32_t BlendStateIndex(int32_t blendMode) { return blendMode >= 0 && blendMode <= 10 ? blendMode : 11; }

    // The fixed triangle list of the blocks: the tops, then the side and end walls.
    static std::vector<uint32_t> BuildIndices();
    // The UVs of all 8192 vertices: every corner of a cell, top or base, takes the cell's
    // centre in the unit square.
    static std::vector<float> BuildUVs();
    // The outlines of the 32 x 32 cell tops: 4 lines a cell over the top vertices.
    static std::vector<uint32_t> BuildLineIndices();

    BaseGeometry* GetBlockGeometry() const { return m_blockGeometry; }
    BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    BlockGridGeometryRenderJob* GetGenerateJob() const { return m_generateJob; }
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }

    // What other nodes read of the grid through object inputs (views of the buffers below).
    GeneratedMeshBuffers m_geometry;

    MaterialNodeInput m_materialInput{"Material", 1};
    Scenegraph::NodeInput m_colourRampInput{"Colour Ramp", 1};
    Scenegraph::NodeInput m_videoInput{"Video Node", 1};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    float m_lineColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_showPolygons = 1;
    int32_t m_showLines = 1;

    OrvaneResource::ObjectMaterialProperties m_material;
    // The project's shader for the blocks (the material group's); null draws with the
    // shared object uber-shader. Not owned.
    Shader* m_uberShader = nullptr;
    // The project's "Generator Shader" effect; the job makes it the shared built-in one
    // when null. Not owned when set by the project.
    BaseShader* m_generatorShader = nullptr;

private:
    BaseGeometry* m_lineGeometry = nullptr;
    BaseGeometry* m_blockGeometry = nullptr;
    D3D11::StructuredBuffer* m_positions = nullptr; // 8192 x 16, owned, kept across frames
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_triangleBuffer = nullptr;
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_zeroCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_triangleCountBuffer = nullptr;
    D3D11::IndexBuffer* m_blockIndices = nullptr;
    D3D11::IndexBuffer* m_lineIndices = nullptr;
    D3D11::Texture* m_flatSource = nullptr; // black texel: the flat grid without a source
    BlockGridGeometryRenderJob* m_generateJob = nullptr;
    int32_t m_ownBlendMode = 0; // the node's own material group's, for SetBlendState
    Shader* m_defaultUberShader = nullptr;        // a reference held
    BaseShader* m_deformShader = nullptr;         // a reference held, not used
    BaseShader* m_builtInGenerator = nullptr;     // a reference held on the shared effect
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer;

    friend class BlockGridGeometryRenderJob;
};

} // namespace Orvane::Fwd
