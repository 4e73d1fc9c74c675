#pragma once
// The renderer's text node: the 3D text object with the settings of how it is drawn
// (shader, geometry type, depth-only and shadow-only drawing, words to clones, deformer
// chunks, the text generator effect) and the write-on/off fade envelope. Its geometry is
// generated on the GPU from the text's layout.
//
// Each frame Submit queues one pre-render job and records up to three uber-shader
// drawcalls (front faces, extruded faces, edge lines) whose buffers do not exist yet. The
// job lays the text out, runs the generator effect's compute passes and completes the
// recorded drawcalls (BindGeneratedGeometry).

#include "Core/Math/Matrix.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/MaterialNodeInput.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/RenderJob.h"
#include "fwd/TextLayout.h"
#include "resource/LineRenderSettings.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/TextNode.h"
#include "scenegraph/TransformContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Core {
class Font;
}
namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class IndexBuffer;
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class CloneHelpers;
class ObjectDeformPipeline;
class RenderContext;
class RenderManager;
class Shader;
class TextNode;

// The pre-render job of a text node: generates its geometry before the passes.
class TextGenerateRenderJob : public RenderJob {
public:
    explicit TextGenerateRenderJob(TextNode* owner, int32_t priority = 5) : m_owner(owner), m_priority(priority) {}
    ~TextGenerateRenderJob() override;

    int32_t GetPriority() const override { return m_priority; }
    // Puts the saved clone-instance data into the context, generates, then resets the
    // context's clone-instance data.
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    Scenegraph::TransformContext m_transformContext;
    CloneInstanceData m_cloneInstanceData;
    TextNode* m_owner;
    int32_t m_priority;
};

// The font's nine buffers and its atlas on the GPU, uploaded from Core::FontGpuData and
// kept with the font (re-uploaded when the font rebuilds its data).
struct TextFontGpuBuffers {
    D3D11::StructuredBuffer* m_vertices = nullptr;              // "FONTVERTEXBUFFER"
    D3D11::StructuredBuffer* m_bevel = nullptr;                 // "FONTBEVELBUFFER"
    D3D11::StructuredBuffer* m_indices = nullptr;               // "FONTINDEXBUFFER"
    D3D11::StructuredBuffer* m_wingedEdges = nullptr;           // "FONTWINGEDEDGEBUFFER"
    D3D11::StructuredBuffer* m_offsetCounts = nullptr;          // "FONTOFFSETCOUNTBUFFER"
    D3D11::StructuredBuffer* m_vertexPolygons = nullptr;        // "FONVERTEXPOLYGONTOFFSETCOUNTBUFFER"
    D3D11::StructuredBuffer* m_vertexPolygonIndices = nullptr;  // "FONTVERTEXPOLYGONINDEXBUFFER"
    D3D11::StructuredBuffer* m_bitmapPositions = nullptr;       // "FONTBITMAPPOSBUFFER"
    D3D11::StructuredBuffer* m_bitmapUVs = nullptr;             // "FONTBITMAPUVBUFFER"
    D3D11::Texture* m_atlas = nullptr;
};

class TextNode : public Scenegraph::TextNode {
public:
    TextNode();
    ~TextNode() override;

    // --- engine node overrides ---------------------------------------------------------------
    Core::BaseNode* CreateClone() override;
    void BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* renderManager) override;
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    void Draw(Scenegraph::RenderContext& context, int32_t pass) override;
    bool OnInactive() override;
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The text object's envelopes, "Write On/Off Fade Time", the line settings' and the
    // material group's.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope& GetWriteOnOffFadeTimeEnvelope() { return m_writeOnOffFadeTime; }

    // Gives every generated structured buffer and the line index buffer back to the
    // render-target cache and clears the indirect-clones flag. The character and word
    // buffers, last frame's clone buffer and the geometries stay.
    void ReleaseGeneratedBuffers();

    // --- geometry generation (run by the job) --------------------------------------------------
    void GenerateTextGeometry(RenderContext& context, RenderManager& renderManager);
    void GenerateNormals(D3D11::StructuredBuffer* normals, RenderContext& context, D3D11::StructuredBuffer* positions,
                         uint32_t vertexCount, uint32_t triangleCount);
    // Runs the child deformers on the generated mesh; true when they ran.
    bool ApplyDeformers(RenderContext& context, RenderManager& renderManager);
    // Completes the drawcalls recorded for this node with the generated buffers.
    void BindGeneratedGeometry(RenderContext& context, RenderManager& renderManager, bool deformed);

    // The layout's inputs at a time: the envelopes evaluated, the separator and words to
    // clones as the generation chose them.
    TextLayoutInputs EvaluateLayoutInputs(double time, uint32_t separator, bool wordsToClones);
    // Grows the owned character and word buffers to the counting pass's glyph characters
    // (never shrinking), zero-fills them and runs the layout pass into them. Without a
    // device the layout still runs, into memory only, so the result stays valid.
    TextLayoutResult RunLayoutPass(const Core::Font& font, const TextLayoutInputs& inputs,
                                   const TextLayoutCounts& counts);
    // The font's buffers on the GPU, uploaded on first use and after the font rebuilt them;
    // null without a device.
    static TextFontGpuBuffers* GetFontGpuBuffers(Core::Font& font);

    // The flat box the gizmo draws for the text box: the box values as they stand, in the
    // node's local x-y plane (no size-scale conversion, no axis rotation), then the world.
    Core::Matrix4 GetTextBoxGizmoMatrix() const;

    // The face, extruded and line geometries as the last generation left them.
    BaseGeometry* GetGeometry() const { return m_geometry; }
    BaseGeometry* GetFrontGeometry() const { return m_frontGeometry; }
    BaseGeometry* GetExtrudedGeometry() const { return m_extrudedGeometry; }
    BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    TextGenerateRenderJob* GetGenerateJob() const { return m_generateJob; }
    Shader* GetDefaultUberShader() const { return m_defaultUberShader; }
    BaseShader* GetTextGeneratorShader() const { return m_textGeneratorShader; }
    // The effect the generation runs: the "Generator Shader" resource's, else the built-in.
    BaseShader* GetActiveGeneratorShader() const { return m_generatorShader ? m_generatorShader : m_textGeneratorShader; }
    // The last layout pass's records (also kept in memory for the bounds and for tests).
    const std::vector<TextCharacterRecord>& GetCharacterRecords() const { return m_characterRecords; }
    const std::vector<TextWordRecord>& GetWordRecords() const { return m_wordRecords; }

    // Hands the last generated geometry on in the context's deform context (positions and
    // indices); used when another node takes this text as its mesh.
    virtual void GenerateGeometry(RenderContext& context);

    // The glyph geometry last generated, as other nodes read it: the positions, the indices
    // and the whole mesh. Views only (null until generated): the generation sets them and
    // ReleaseGeneratedBuffers clears them; the buffers below own.
    D3D11::StructuredBuffer* m_glyphPositionBuffer = nullptr;
    D3D11::StructuredBuffer* m_glyphIndexBuffer = nullptr;
    BaseGeometry* m_glyphMesh = nullptr;

    // --- own members -----------------------------------------------------------------------------
    Scenegraph::NodeInput m_effectorsInput{"Effectors", 1000};
    MaterialNodeInput m_materialInput{"Material", 1};
    MaterialNodeInput m_extrudedMaterialInput{"Extruded Material", 1};

    // 1: child deformers move whole words.
    int32_t m_deformerChunksMode = 0;
    // 0 extruded polygons, 1 textured glyph quads.
    int32_t m_geometryType = 0;
    int32_t m_renderZOnly = 0;
    int32_t m_renderToShadowsOnly = 0;
    int32_t m_wordsToClones = 0;
    // The project's shader for the text's faces; null draws with the default shader. Not
    // owned: the shader's resource keeps it.
    Shader* m_uberShader = nullptr;
    // The project's effect that generates the geometry; null uses the built-in one. Not
    // owned.
    BaseShader* m_generatorShader = nullptr;

    OrvaneResource::LineRenderSettings m_lineSettings;
    OrvaneResource::ObjectMaterialProperties m_material;

    // --- generated buffers (borrowed from the render-target cache) --------------------------
    D3D11::StructuredBuffer* m_positionBuffer = nullptr;             // V x 16
    D3D11::StructuredBuffer* m_normalBuffer = nullptr;               // V x 16
    D3D11::StructuredBuffer* m_previousPositionBuffer = nullptr;     // V x 16, clones only
    D3D11::StructuredBuffer* m_indexBuffer = nullptr;                // 3T x 4
    D3D11::StructuredBuffer* m_polygonOffsetCountBuffer = nullptr;   // T x 8
    D3D11::StructuredBuffer* m_polygonMaterialIndexBuffer = nullptr; // T x 4
    D3D11::StructuredBuffer* m_uvBuffer = nullptr;                   // V x 8
    D3D11::StructuredBuffer* m_indexUVBuffer = nullptr;              // 3T x 8
    D3D11::StructuredBuffer* m_colourBuffer = nullptr;               // V x 4
    D3D11::StructuredBuffer* m_vertexPolygonBuffer = nullptr;        // V x 8
    D3D11::StructuredBuffer* m_vertexPolygonIndexBuffer = nullptr;   // 3T x 4
    D3D11::StructuredBuffer* m_wingedEdgeBuffer = nullptr;           // E x 16
    D3D11::IndexBuffer* m_lineIndexBuffer = nullptr;                 // E x 8 bytes
    D3D11::StructuredBuffer* m_chunkPositionBuffer = nullptr;        // f x 16, with children
    D3D11::StructuredBuffer* m_vertexChunkIdBuffer = nullptr;        // V x 4, with children
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;          // 4 x 4
    D3D11::StructuredBuffer* m_polygonCountBuffer = nullptr;         // 4 x 4
    D3D11::StructuredBuffer* m_geometryCountsBuffer = nullptr;       // 4 x 4
    D3D11::StructuredBuffer* m_geometryOffsetsBuffer = nullptr;      // 4 x 4
    D3D11::StructuredBuffer* m_smoothedNormalBuffer = nullptr;       // from the deform pipeline
    D3D11::StructuredBuffer* m_smoothedTangentBuffer = nullptr;      // from the deform pipeline
    D3D11::StructuredBuffer* m_edgeLineIndexBuffer = nullptr;        // from the deform pipeline
    D3D11::StructuredBuffer* m_edgeLineCountBuffer = nullptr;        // from the deform pipeline
    D3D11::StructuredBuffer* m_cloneBuffer = nullptr;                // this frame's, N x 200
    D3D11::StructuredBuffer* m_previousCloneBuffer = nullptr;        // last frame's
    // Owned (not borrowed): grown, never shrunk.
    D3D11::StructuredBuffer* m_characterBuffer = nullptr; // "CHARACTERBUFFER", 48 bytes
    D3D11::StructuredBuffer* m_wordBuffer = nullptr;      // "WORDOFFSETCOUNTBUFFER", 8 bytes

    // First index of the back and side faces: 3 x the front-triangle count of the text.
    int32_t m_extrudedIndexStart = 0;
    // The last generation drew per-word clones through an indirect dispatch.
    int32_t m_indirectClones = 0;

    std::unique_ptr<CloneHelpers> m_cloneHelpers;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer;
    ObjectDeformContext m_savedDeformContext;
    std::unique_ptr<ObjectDeformPipeline> m_deformPipeline;
    D3D11::GenerateDrawCall* m_drawCallGenerator = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_cloneDispatchArguments = nullptr;

protected:
    Scenegraph::Envelope m_writeOnOffFadeTime{"Write On/Off Fade Time", 0.0f};

    Shader* m_defaultUberShader = nullptr; // a reference held
    BaseShader* m_deformShader = nullptr;  // a reference held on the shared deform effect
    BaseShader* m_textGeneratorShader = nullptr; // a reference held on the shared generator
    BaseGeometry* m_geometry = nullptr;
    BaseGeometry* m_frontGeometry = nullptr;
    BaseGeometry* m_extrudedGeometry = nullptr;
    BaseGeometry* m_lineGeometry = nullptr;
    TextGenerateRenderJob* m_generateJob = nullptr;

    std::vector<TextCharacterRecord> m_characterRecords;
    std::vector<TextWordRecord> m_wordRecords;
};

// Takes a reference on the built-in "TextGeneratorShader", creating it on first use;
// releasing the last reference destroys it.
BaseShader* AcquireTextGeneratorShader();
void ReleaseTextGeneratorShader(BaseShader*& shader);

} // namespace Orvane::Fwd
