#pragma once
// The lines-from-image geometry node: traces the contours of an image (typically a live
// video frame) with marching squares on the GPU every frame and draws them as a 3D line
// list through the object uber-shader. The image covers -1 .. 1 in x and y, its top row
// at +y.
//
// All sizes are fixed (65,536 lines and 65,536 vertices a frame) so that the render-target
// cache hands back the same buffers each frame; the counts that are drawn stay on the GPU
// and reach the draw through indirect arguments. Every buffer and texture is borrowed from
// the cache for one frame; the node keeps the vertex data and the line indices until the
// next generation gives them back. Main thread only.

#include "fwd/MaterialNodeInput.h"
#include "fwd/NodeInput.h"
#include "fwd/VisionProcessingUtils.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class IndexBuffer;
class ShaderParam;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class RenderContext;
class RenderManager;
class Shader;

class LinesFromImageGeometryNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::LinesFromImageGeometryNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    static constexpr uint32_t kMaxLines = 65536;
    static constexpr uint32_t kMaxVertices = 65536;
    static constexpr uint32_t kVertexLineEntries = 524288; // 8 per vertex
    static constexpr uint32_t kLineIndexBytes = kMaxLines * 8;
    // Images whose per-pixel work textures would pass this size are not traced.
    static constexpr uint64_t kMaxTextureBytes = 128ull << 20;

    LinesFromImageGeometryNode();
    ~LinesFromImageGeometryNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The box -1 .. 1 in the node's world, (1, 1, 1, 0.8).
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Video Source", "Material", then the node's own.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Visible", then the material group's.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Gives last frame's buffers back, then traces the image of "Video Source" into new
    // ones. Leaves no geometry buffers when there is no source, image or effect.
    void GenerateLines(RenderContext& context);
    // Gives every buffer the node keeps back to the cache.
    void ReleaseLineBuffers();
    // Sets "CurrentBlendState" of the effect to the blend state of the node's material
    // blend mode (modes outside 0 .. 10 select 11); true.
    static bool SetBlendState(D3D11::ShaderParam* currentBlendState, RenderManager& manager, int32_t blendMode);
    static uint32_t BlendStateIndex(int32_t blendMode) { return blendMode >= 0 && blendMode <= 10 ? blendMode : 11; }
    // Bytes of one W x H work texture of 32-bit words, in 64 bits.
    static uint64_t WorkTextureBytes(uint32_t width, uint32_t height) { return uint64_t(width) * height * 4; }

    BaseGeometry* GetGeometry() const { return m_geometry; }
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetNormals() const { return m_normals; }
    D3D11::StructuredBuffer* GetUVs() const { return m_uvs; }
    D3D11::StructuredBuffer* GetColours() const { return m_colours; }
    D3D11::StructuredBuffer* GetVertexCountBuffer() const { return m_vertexCountBuffer; }
    D3D11::IndexBuffer* GetLineIndices() const { return m_lineIndices; }
    D3D11::DrawIndirectArgumentBuffer* GetLineDrawArguments() const { return m_lineDrawArguments; }
    D3D11::DrawIndirectArgumentBuffer* GetLineDispatchArguments() const { return m_lineDispatchArguments; }
    // Smoothing passes the last generation ran.
    uint32_t GetSmoothPassesRun() const { return m_smoothPassesRun; }

    ImageNodeInput m_videoSourceInput{"Video Source", 1000};
    MaterialNodeInput m_materialInput{"Material", 1};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    int32_t m_smoothIterations = 0;
    OrvaneResource::ObjectMaterialProperties m_material;
    // The project's shader for the lines (the material group's); null draws with the
    // shared object uber-shader. Not owned.
    Shader* m_uberShader = nullptr;
    // The project's "Generator Shader"; the built-in one when null. Not owned.
    BaseShader* m_generatorShader = nullptr;

private:
    BaseGeometry* m_geometry = nullptr;
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    // The vertices written, at most 65,535 (the tracer keeps one 16-bit value for "none").
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;
    D3D11::IndexBuffer* m_lineIndices = nullptr;
    Shader* m_defaultUberShader = nullptr; // a reference held
    BaseShader* m_deformShader = nullptr;  // a reference held, not used
    BaseShader* m_linesShader = nullptr;   // a reference held on the shared built-in effect
    D3D11::GenerateDrawCall* m_drawCallGenerator = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_lineDispatchArguments = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_lineDrawArguments = nullptr;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer;
    VisionProcessingUtils m_visionUtils;
    uint32_t m_smoothPassesRun = 0;
};

} // namespace Orvane::Fwd
