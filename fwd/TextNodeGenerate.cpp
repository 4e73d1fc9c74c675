// The GPU half of the text node's geometry: the layout's character and word records drive
// the compute passes of the generator effect, which copy each glyph's mesh from the font's
// buffers into borrowed mesh buffers; then normals, smoothed normals, child deformers and
// edge lines, and the drawcalls Submit recorded are completed.
#include "Core/Math/Matrix.h"
#include "Core/Renderer/Font.h"
#include "Core/Renderer/FontResource.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseMoEffectorNode.h"
#include "fwd/BaseShader.h"
#include "fwd/CloneHelpers.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/TextNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace TextGenerateDetail {

using Buffer = D3D11::StructuredBuffer;

// Words to clones replicates at most this many vertices.
constexpr uint32_t kMaxCloneVertices = 2097152;
// Indirect dispatches of the word copies take at most this many groups.
constexpr uint32_t kMaxDispatchElements = 4194304;

D3D11::RenderTargetCache* Cache() { return D3D11::RenderDevice::CurrentRenderTargetCache(); }

// Element counts rounded up to a multiple of 1024, so that a slowly changing text keeps
// borrowing the same cache entries; 0 stays 0.
uint32_t RoundUp(uint32_t count) { return (count + 1023u) / 1024u * 1024u; }

uint32_t Groups(uint32_t count, uint32_t perGroup) { return (count + perGroup - 1) / perGroup; }

Buffer* Borrow(uint32_t count, uint32_t stride, bool counter = false)
{
    D3D11::RenderTargetCache* cache = Cache();
    return cache && count > 0 ? cache->LockStructuredBuffer(count, stride, false, counter) : nullptr;
}

void GiveBack(Buffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = Cache())
            cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

void Clear(Buffer* buffer)
{
    if (buffer)
        buffer->ClearUAV(0);
}

// The profiler section of the generation, closed whichever way the generation ends.
class TimerSection {
public:
    explicit TimerSection(const char* name) : m_timer(D3D11::GetGPUTimer())
    {
        if (m_timer)
            m_timer->Begin(name, nullptr);
    }
    ~TimerSection()
    {
        if (m_timer)
            m_timer->End();
    }
    TimerSection(const TimerSection&) = delete;
    TimerSection& operator=(const TimerSection&) = delete;

private:
    D3D11::GPUTimer* m_timer;
};

// Parameter setters that leave an effect without the parameter alone (a project's own
// generator effect need not declare them all).
void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat(value);
}
void SetBuffer(BaseShader& effect, const char* semantic, Buffer* buffer) { effect.SetBySemantic(semantic, buffer); }
void SetWritable(BaseShader& effect, const char* semantic, Buffer* buffer)
{
    effect.SetBySemantic(semantic, buffer ? buffer->GetUAV() : nullptr);
}

bool Dispatch(BaseShader& effect, D3D11::ShaderTechnique* technique, RenderContext& context, uint32_t groups)
{
    if (!technique || groups == 0 || !effect.SelectTechnique(technique))
        return false;
    effect.DispatchCompute(context, groups, 1, 1);
    return true;
}

bool DispatchIndirect(BaseShader& effect, D3D11::ShaderTechnique* technique, RenderContext& context,
                      D3D11::DrawIndirectArgumentBuffer& arguments)
{
    if (!technique || !effect.SelectTechnique(technique))
        return false;
    effect.DispatchComputeIndirect(context, arguments);
    return true;
}

// The copies of the text that a cloner's clones show, one word per clone: one per w
// clones (a single copy without word records), no more than the vertex cap allows, at
// least one.
uint32_t WordCopies(uint32_t cloneCount, uint32_t words, uint32_t vertices)
{
    uint32_t copies = words > 0 && words < cloneCount ? (cloneCount + words - 1) / words : 1;
    if (vertices > 0)
        copies = std::min(copies, kMaxCloneVertices / vertices);
    return std::max(copies, 1u);
}

} // namespace TextGenerateDetail

void TextNode::GenerateTextGeometry(RenderContext& context, RenderManager& renderManager)
{
    using namespace TextGenerateDetail;

    // 1. Static geometry is made once.
    if (m_staticGeometry && m_positionBuffer)
        return;
    ReleaseGeneratedBuffers();

    // 2. The font, with a glyph for every character of the text.
    Core::Font* font = m_font ? m_font->GetFont(m_pointSize, m_face, m_sizeFactor) : nullptr;
    if (!font)
        return;
    font->EnsureCharacters(m_text);
    m_lastGeneratedText = m_text;

    // 3. Words to clones needs a parent cloner's clones.
    CloneInstanceData& clones = context.m_cloneInstanceData;
    Buffer* contextClones = clones.GetBuffer(CloneInstanceData::kTransforms);
    const bool wordsToClones = contextClones && m_wordsToClones;
    const uint32_t separator =
        wordsToClones && !m_wordSeparator.empty() ? static_cast<uint32_t>(m_wordSeparator[0]) : uint32_t(L' ');

    // 4. Counting pass.
    const TextLayoutCounts counts = CountText(*this, *font, m_text, separator);
    m_extrudedIndexStart = static_cast<int32_t>(3 * counts.m_frontTotal);
    BaseShader* effect = GetActiveGeneratorShader();
    if (counts.m_triangleTotal == 0 || counts.m_vertexTotal == 0 || !effect)
        return;
    BaseShader& fx = *effect;

    // 5. Layout pass.
    TimerSection section("GenerateTextGeometry");
    const TextLayoutInputs inputs = EvaluateLayoutInputs(context.m_time, separator, wordsToClones);
    const TextLayoutResult layout = RunLayoutPass(*font, inputs, counts);
    TextFontGpuBuffers* fontBuffers = GetFontGpuBuffers(*font);

    // 6. Sizes.
    const uint32_t f = layout.m_characters;
    const uint32_t w = layout.m_words;
    uint32_t vertices = layout.m_vertices;
    uint32_t triangles = layout.m_triangles;
    uint32_t edges = layout.m_edges;
    if (m_geometryType == 1) {
        vertices = 4 * f;
        triangles = 2 * f;
        edges = 4 * f;
    }
    uint32_t V = RoundUp(vertices);
    uint32_t T = RoundUp(triangles);
    const uint32_t C = RoundUp(f);
    uint32_t E = RoundUp(edges);

    // 7. Parameters of the whole text.
    const float sizeScale = m_sizeScale;
    SetBuffer(fx, "CHARACTERBUFFER", m_characterBuffer);
    SetBuffer(fx, "WORDOFFSETCOUNTBUFFER", m_wordBuffer);
    fx.SetBySemantic("USECLONESTOTEXT", static_cast<int32_t>(wordsToClones ? 1 : 0));
    fx.SetBySemantic("TOTALNUMFACES", layout.m_triangles);
    fx.SetBySemantic("TOTALNUMFRONTFACES", layout.m_frontTriangles);
    fx.SetBySemantic("TOTALNUMEXTRUDEDFACES", layout.m_backTriangles);
    fx.SetBySemantic("TOTALNUMVERTICES", layout.m_vertices);
    if (fontBuffers) {
        SetBuffer(fx, "FONTVERTEXBUFFER", fontBuffers->m_vertices);
        SetBuffer(fx, "FONTBEVELBUFFER", fontBuffers->m_bevel);
        SetBuffer(fx, "FONTINDEXBUFFER", fontBuffers->m_indices);
        SetBuffer(fx, "FONTWINGEDEDGEBUFFER", fontBuffers->m_wingedEdges);
        SetBuffer(fx, "FONTOFFSETCOUNTBUFFER", fontBuffers->m_offsetCounts);
        SetBuffer(fx, "FONVERTEXPOLYGONTOFFSETCOUNTBUFFER", fontBuffers->m_vertexPolygons);
        SetBuffer(fx, "FONTVERTEXPOLYGONINDEXBUFFER", fontBuffers->m_vertexPolygonIndices);
        SetBuffer(fx, "FONTBITMAPPOSBUFFER", fontBuffers->m_bitmapPositions);
        SetBuffer(fx, "FONTBITMAPUVBUFFER", fontBuffers->m_bitmapUVs);
    }
    SetFloat(fx, "SIZESCALE", sizeScale);
    SetFloat(fx, "EXTRUDEAMOUNT", m_extrudeAmount.GetValue());
    fx.SetBySemantic("CIRCULAR", m_circular);
    SetFloat(fx, "CIRCULARRADIUS", m_circularRadius);
    fx.SetBySemantic("POINTSIZE", m_pointSize);
    fx.SetBySemantic("EXTRUDEDFACEOFFSET", counts.m_frontTotal);
    const int32_t writeMode = m_writeOnOffMode == 3 ? 1 : (m_writeOnOffMode == 4 ? 2 : m_writeOnOffMode);
    fx.SetBySemantic("WRITEONOFFMODE", writeMode);
    fx.SetBySemantic("NUMCHARACTERS", f);
    SetFloat(fx, "TEXTWRITEONTIME", layout.m_on);
    SetFloat(fx, "TEXTWRITEOFFTIME", layout.m_off);
    SetFloat(fx, "TEXTWRITEFADETIME", layout.m_fade > 0.00001f ? 1.0f / layout.m_fade : 0.0f);
    fx.SetBySemantic("MAXGROUPSPERDIMENSION", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());

    bool indirectClones = false;
    bool generated = false;
    // 8. Nothing laid out (or no GPU buffers to read): empty geometry.
    if (f == 0 || V == 0 || T == 0 || E == 0 || !fontBuffers || !m_characterBuffer || !m_wordBuffer) {
        m_geometry->m_vertexCount = 0;
        m_geometry->m_primitiveCount = 0;
    } else {
        fx.SetBySemantic("NUMWORDS", w);
        fx.SetBySemantic("AXIS", m_axis);

        // 9. Clones: one per character for effectors, or the parent cloner's for words.
        bool effectorsActive = false;
        for (uint32_t i = 0; i < m_effectorsInput.GetConnectionCount(); ++i) {
            Core::BaseNode* node = m_effectorsInput.GetNode(i);
            auto* effector = node && node->IsKindOf(Scenegraph::BaseMoEffectorNode::kTypeId)
                                 ? static_cast<Scenegraph::BaseMoEffectorNode*>(node)
                                 : nullptr;
            if (effector && effector->m_enabled && effector->IsActiveAt(context.m_time - effector->GetStartTime()))
                effectorsActive = true;
        }
        uint32_t instances = f;
        if (effectorsActive || wordsToClones) {
            const uint32_t N = wordsToClones ? contextClones->GetElementCount() : C;
            m_cloneBuffer = Borrow(N, sizeof(CloneInstance), true);
            if (m_cloneBuffer) {
                m_cloneBuffer->ClearUAV(0);
                m_cloneBuffer->ResetCounter();
                SetWritable(fx, "RWCLONEBUFFER", m_cloneBuffer);
                fx.SetBySemantic("NUMCHARACTERS", f);
                SetBuffer(fx, "CLONECOUNTBUFFER", clones.GetBuffer(CloneInstanceData::kCounts));
                fx.SetBySemantic("USECLONECOLOURBUFFER",
                                 static_cast<int32_t>(clones.GetBuffer(CloneInstanceData::kColours) ? 1 : 0));
                if (wordsToClones)
                    Dispatch(fx, fx.GetTechniqueByName("GenerateClonesCloneBuffer"), context, Groups(N, 64));
                else
                    Dispatch(fx, fx.GetTechniqueByName("GenerateClones"), context, Groups(f, 64));

                Buffer* cloneCount = Borrow(4, 4);
                if (cloneCount) {
                    m_cloneBuffer->CopyCounterTo(cloneCount);
                    for (uint32_t i = 0; i < m_effectorsInput.GetConnectionCount(); ++i) {
                        Core::BaseNode* node = m_effectorsInput.GetNode(i);
                        if (!node || !node->IsKindOf(Scenegraph::BaseMoEffectorNode::kTypeId))
                            continue;
                        auto* effector = static_cast<Scenegraph::BaseMoEffectorNode*>(node);
                        if (effector->m_enabled && effector->IsActiveAt(context.m_time - effector->GetStartTime()))
                            effector->ApplyGPU(context, m_cloneBuffer, cloneCount,
                                               m_cloneHelpers->GetCloneDrawArguments(cloneCount), m_world);
                    }
                    if (wordsToClones) {
                        if (!m_drawCallGenerator)
                            m_drawCallGenerator = new D3D11::GenerateDrawCall();
                        if (!m_cloneDispatchArguments) {
                            m_cloneDispatchArguments = new D3D11::DrawIndirectArgumentBuffer();
                            if (!m_cloneDispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch,
                                                                  nullptr)) {
                                m_cloneDispatchArguments->Release();
                                m_cloneDispatchArguments = nullptr;
                            }
                        }
                        if (m_cloneDispatchArguments) {
                            // One group per clone and character: every (copy, character)
                            // pair a clone shows lies below count x f, whatever the lengths
                            // of the words (count x ceil(f / w) falls short when one word is
                            // longer than the others); the groups past the copies return.
                            m_drawCallGenerator->GenerateDispatch2Literal(m_cloneDispatchArguments, cloneCount, f,
                                                                          0, 1, kMaxDispatchElements);
                            const uint32_t copies = WordCopies(N, w, V);
                            instances = f * copies;
                            T *= copies;
                            V *= copies;
                            E *= copies;
                            indirectClones = true;
                        }
                    }
                }
                GiveBack(cloneCount);
            }
        }

        // 10. The mesh buffers.
        D3D11::RenderTargetCache* cache = Cache();
        m_positionBuffer = Borrow(V, 16);
        m_normalBuffer = Borrow(V, 16);
        m_indexBuffer = Borrow(3 * T, 4);
        m_polygonOffsetCountBuffer = Borrow(T, 8);
        m_polygonMaterialIndexBuffer = Borrow(T, 4);
        m_uvBuffer = Borrow(V, 8);
        m_indexUVBuffer = Borrow(3 * T, 8);
        m_wingedEdgeBuffer = Borrow(E, 16);
        m_lineIndexBuffer = cache ? cache->LockIndexBuffer(E * 8) : nullptr;
        m_colourBuffer = Borrow(V, 4);
        Clear(m_positionBuffer);
        Clear(m_indexBuffer);
        Clear(m_polygonOffsetCountBuffer);

        // 11. Techniques.
        const bool withClones = m_cloneBuffer != nullptr;
        D3D11::ShaderTechnique* geometryPass =
            fx.GetTechniqueByName(withClones ? "GenerateGeometryCloneEffectors" : "GenerateGeometry");
        D3D11::ShaderTechnique* indexPass =
            fx.GetTechniqueByName(indirectClones ? "GenerateGeometryIndicesClones" : "GenerateGeometryIndices");
        D3D11::ShaderTechnique* chunkPass = fx.GetTechniqueByName("AssignWordChunkPositions");
        D3D11::ShaderTechnique* bitmapPass =
            fx.GetTechniqueByName(withClones ? "GenerateBitmapGeometryCloneEffectors" : "GenerateBitmapGeometry");
        D3D11::ShaderTechnique* countPass =
            fx.GetTechniqueByName(indirectClones ? "GetGeometryCountsClones" : "GetGeometryCounts");
        D3D11::ShaderTechnique* offsetPass = indirectClones ? fx.GetTechniqueByName("GetGeometryOffsetsClones") : nullptr;
        if (geometryPass && indexPass && chunkPass && m_positionBuffer && m_indexBuffer) {
            // 12-13. Previous positions for moving clones, per-vertex polygon lists, chunks.
            if (m_previousCloneBuffer && m_cloneBuffer)
                m_previousPositionBuffer = Borrow(V, 16);
            m_vertexPolygonBuffer = Borrow(V, 8);
            m_vertexPolygonIndexBuffer = Borrow(3 * T, 4);
            const bool chunks = GetNumChildren() > 0;
            if (chunks) {
                m_chunkPositionBuffer = Borrow(f, 16);
                m_vertexChunkIdBuffer = Borrow(V, 4);
            }
            fx.SetBySemantic("GENERATECHUNKS", static_cast<uint32_t>(chunks ? 1 : 0));

            // 14. Outputs.
            SetWritable(fx, "RWPOSITIONBUFFER", m_positionBuffer);
            SetWritable(fx, "RWNORMALBUFFER", m_normalBuffer);
            SetWritable(fx, "RWPREVIOUSPOSITIONBUFFER", m_previousPositionBuffer);
            SetWritable(fx, "RWINDEXBUFFER", m_indexBuffer);
            SetWritable(fx, "RWPOLYGONOFFSETCOUNTBUFFER", m_polygonOffsetCountBuffer);
            SetWritable(fx, "RWPOLYGONMATERIALINDEXBUFFER", m_polygonMaterialIndexBuffer);
            SetWritable(fx, "RWUVBUFFER", m_uvBuffer);
            SetWritable(fx, "RWINDEXUVBUFFER", m_indexUVBuffer);
            SetWritable(fx, "RWCOLOURBUFFER", m_colourBuffer);
            SetWritable(fx, "RWVERTEXPOLYGONBUFFER", m_vertexPolygonBuffer);
            SetWritable(fx, "RWVERTEXPOLYGONINDEXBUFFER", m_vertexPolygonIndexBuffer);
            SetWritable(fx, "RWWINGEDEDGEBUFFER", m_wingedEdgeBuffer);
            fx.SetBySemantic("RWLINEINDEXBUFFER", m_lineIndexBuffer ? m_lineIndexBuffer->GetUAV() : nullptr);
            SetWritable(fx, "RWCHUNKPOSITIONBUFFER", m_chunkPositionBuffer);
            SetWritable(fx, "RWVERTEXCHUNKIDBUFFER", m_vertexChunkIdBuffer);
            SetBuffer(fx, "CLONEBUFFER", m_cloneBuffer);
            SetBuffer(fx, "PREVIOUSCLONEBUFFER", m_previousCloneBuffer);
            m_vertexCountBuffer = Borrow(4, 4);
            m_polygonCountBuffer = Borrow(4, 4);
            m_geometryCountsBuffer = Borrow(4, 4);
            m_geometryOffsetsBuffer = Borrow(4, 4);
            Clear(m_vertexCountBuffer);
            Clear(m_polygonCountBuffer);
            Clear(m_geometryCountsBuffer);
            SetWritable(fx, "RWVERTEXCOUNTBUFFER", m_vertexCountBuffer);
            SetWritable(fx, "RWPOLYGONCOUNTBUFFER", m_polygonCountBuffer);
            SetWritable(fx, "RWGEOMETRYCOUNTSBUFFER", m_geometryCountsBuffer);
            SetWritable(fx, "RWGEOMETRYOFFSETSBUFFER", m_geometryOffsetsBuffer);

            // 15. Index counts of the front and of the back and side triangles.
            Dispatch(fx, countPass, context, indirectClones ? (instances + 63) / 64 : 1);
            if (indirectClones)
                Dispatch(fx, offsetPass, context, 1);
            SetBuffer(fx, "GEOMETRYCOUNTSBUFFER", m_geometryCountsBuffer);

            // 16-17. Vertices, then triangles.
            if (m_geometryType == 1) {
                Dispatch(fx, bitmapPass, context, Groups(f, 64));
            } else if (m_geometryType == 0) {
                if (indirectClones)
                    DispatchIndirect(fx, geometryPass, context, *m_cloneDispatchArguments);
                else
                    Dispatch(fx, geometryPass, context, f);
            }
            SetBuffer(fx, "POSITIONBUFFER", m_positionBuffer);
            SetBuffer(fx, "UVBUFFER", m_uvBuffer);
            SetWritable(fx, "RWUVBUFFER", m_indexUVBuffer);
            if (m_geometryType == 0) {
                if (indirectClones)
                    DispatchIndirect(fx, indexPass, context, *m_cloneDispatchArguments);
                else
                    Dispatch(fx, indexPass, context, f);
            }

            // 18. Whole words as deformer chunks.
            if (chunks && m_deformerChunksMode == 1)
                Dispatch(fx, chunkPass, context, (w + 63) / 64);

            // 19. Geometries and bounds.
            m_geometry->m_vertexCount = 3 * layout.m_triangles;
            m_geometry->m_primitiveCount = layout.m_triangles;
            float minX = layout.m_minX, minY = layout.m_minY, maxX = layout.m_maxX, maxY = layout.m_maxY;
            // The layout's box factor guards the same division.
            const float safeScale = std::max(sizeScale, 0.0000001f);
            if (m_circular) {
                const float r = m_circularRadius / safeScale * 64.0f + maxY;
                minX = minY = -r;
                maxX = maxY = r;
            }
            const float x0 = sizeScale * (minX - 100.0f) / 64.0f;
            const float y0 = sizeScale * (minY - 100.0f) / 64.0f;
            const float x1 = sizeScale * (maxX + 100.0f) / 64.0f;
            const float y1 = sizeScale * (maxY + 100.0f) / 64.0f;
            const float e = m_extrudeAmount.GetValue();
            float lo[3], hi[3];
            if (m_axis == 0) {
                lo[0] = -0.0f, lo[1] = y0, lo[2] = x0;
                hi[0] = -e, hi[1] = y1, hi[2] = x1;
            } else if (m_axis == 1) {
                lo[0] = x0, lo[1] = -0.0f, lo[2] = y0;
                hi[0] = x1, hi[1] = -e, hi[2] = y1;
            } else {
                lo[0] = x0, lo[1] = y0, lo[2] = 0.0f;
                hi[0] = x1, hi[1] = y1, hi[2] = e;
            }
            m_cachedBounds.min = Core::Vector3(lo[0], lo[1], lo[2]);
            m_cachedBounds.max = Core::Vector3(hi[0], hi[1], hi[2]);
            for (BaseGeometry* geometry : {m_geometry, m_frontGeometry, m_extrudedGeometry, m_lineGeometry})
                for (int k = 0; k < 3; ++k) {
                    geometry->m_boundsMin[k] = lo[k];
                    geometry->m_boundsMax[k] = hi[k];
                }
            const uint32_t front = m_geometryType == 1 ? 2 * f : layout.m_frontTriangles;
            const uint32_t backSide = m_geometryType == 1 ? 2 * f : layout.m_backTriangles;
            m_frontGeometry->m_vertexCount = 3 * front;
            m_frontGeometry->m_primitiveCount = front;
            m_extrudedGeometry->m_vertexCount = 3 * backSide;
            m_extrudedGeometry->m_primitiveCount = backSide;
            m_lineGeometry->m_vertexCount = 2 * edges;
            m_lineGeometry->m_primitiveCount = edges;
            m_lineGeometry->m_topology = BaseGeometry::kTopologyLineList;
            generated = true;
        }
    }

    // 20. This frame's clones become the previous ones; normals and smoothed normals.
    GiveBack(m_previousCloneBuffer);
    m_previousCloneBuffer = m_cloneBuffer;
    m_cloneBuffer = nullptr;
    if (generated) {
        GenerateNormals(m_normalBuffer, context, m_positionBuffer, layout.m_vertices, layout.m_triangles);
        ObjectDeformContext& deform = context.m_objectDeformContext;
        deform.m_objectPositionBuffer = m_positionBuffer;
        deform.m_sourcePositionBuffer = m_positionBuffer;
        deform.m_vertexUVBuffer = m_uvBuffer;
        deform.m_indexedUVBuffers[0] = m_indexUVBuffer;
        deform.m_polygonUVBuffers[0] = m_indexUVBuffer;
        deform.m_vertexColourBuffer = m_colourBuffer;
        deform.m_indexBuffer = m_indexBuffer;
        deform.m_polygonIndexBuffer = m_indexBuffer;
        deform.m_polygonOffsetCountBuffer = m_polygonOffsetCountBuffer;
        deform.m_polygonCountBuffer = m_polygonCountBuffer;
        deform.m_polygonMaterialIndexBuffer = m_polygonMaterialIndexBuffer;
        deform.m_vertexCountBuffer = m_vertexCountBuffer;
        deform.m_numMaterials = 2;
        m_deformPipeline->ComputeSmoothNormals(context, 45.0f, 3 * layout.m_triangles);
        m_smoothedNormalBuffer = deform.m_indexedNormalBuffer;
        m_smoothedTangentBuffer = deform.m_indexedTangentBuffer;
        deform.Init();
        m_glyphPositionBuffer = m_positionBuffer;
        m_glyphIndexBuffer = m_indexBuffer;
        m_glyphMesh = m_geometry;
    }

    // 21. Child deformers.
    m_indirectClones = indirectClones ? 1 : 0;
    context.m_objectDeformContext.Init();
    const bool deformed = ApplyDeformers(context, renderManager);

    // 22. Edge lines.
    if (m_lineSettings.m_linesVisible.GetValue() > 0.001f && m_geometryType == 0) {
        ObjectDeformContext& deform = context.m_objectDeformContext;
        if (!deform.m_objectPositionBuffer)
            deform.m_objectPositionBuffer = m_positionBuffer;
        if (!deform.m_polygonOffsetCountBuffer)
            deform.m_polygonOffsetCountBuffer = m_polygonOffsetCountBuffer;
        if (!deform.m_polygonIndexBuffer)
            deform.m_polygonIndexBuffer = m_indexBuffer;
        if (!deform.m_polygonCountBuffer)
            deform.m_polygonCountBuffer = m_polygonCountBuffer;
        m_edgeLineIndexBuffer = m_deformPipeline->GenerateEdgeLines(m_edgeLineCountBuffer, context, true);
    }

    // 23. Complete this frame's drawcalls.
    BindGeneratedGeometry(context, renderManager, deformed);
}

void TextNode::GenerateNormals(D3D11::StructuredBuffer* normals, RenderContext& context,
                               D3D11::StructuredBuffer* positions, uint32_t vertexCount, uint32_t triangleCount)
{
    using namespace TextGenerateDetail;
    BaseShader* effect = GetActiveGeneratorShader();
    if (!effect || !normals || !positions)
        return;
    BaseShader& fx = *effect;
    SetWritable(fx, "RWNORMALBUFFER", normals);
    D3D11::ShaderTechnique* pass0 = fx.GetTechniqueByName("GenerateNormalsPass0");
    D3D11::ShaderTechnique* pass1 = fx.GetTechniqueByName("GenerateNormalsPass1");
    if (!pass0 || !pass1)
        return;
    SetBuffer(fx, "POSITIONBUFFER", positions);
    SetBuffer(fx, "INDEXBUFFER", m_indexBuffer);
    Buffer* sums = Borrow(positions->GetElementCount(), 16);
    if (!sums)
        return;
    sums->ClearUAV(0);
    SetWritable(fx, "RWNORMALACCUMULATIONBUFFER", sums);
    Dispatch(fx, pass0, context, Groups(triangleCount, 64));
    SetBuffer(fx, "NORMALACCUMULATIONBUFFER", sums);
    Dispatch(fx, pass1, context, Groups(vertexCount, 64));
    GiveBack(sums);
}

bool TextNode::ApplyDeformers(RenderContext& context, RenderManager& renderManager)
{
    if (!m_geometry || m_geometry->m_vertexCount == 0 || !m_positionBuffer || !m_smoothedNormalBuffer)
        return false;
    if (!m_deformPipeline->PrepareDeformers(context))
        return false;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.m_subdivisionLevel = 0;
    deform.m_hasDeformers = 1;
    deform.m_gpuDataReady = 1;
    deform.m_objectPositionBuffer = m_positionBuffer;
    deform.m_sourcePositionBuffer = m_positionBuffer;
    deform.m_previousPositionBuffer = m_deformPipeline->GetPreviousPositions();
    deform.m_vertexNormalBuffer = m_normalBuffer;
    deform.m_vertexUVBuffer = m_uvBuffer;
    deform.m_vertexColourBuffer = m_colourBuffer;
    deform.m_vertexCountBuffer = m_vertexCountBuffer;
    deform.m_polygonOffsetCountBuffer = m_polygonOffsetCountBuffer;
    deform.m_polygonIndexBuffer = m_indexBuffer;
    deform.m_polygonCountBuffer = m_polygonCountBuffer;
    deform.m_polygonMaterialIndexBuffer = m_polygonMaterialIndexBuffer;
    deform.m_chunkCentreBuffer = m_chunkPositionBuffer;
    deform.m_vertexChunkIndexBuffer = m_vertexChunkIdBuffer;
    deform.m_numMaterials = 2;
    m_deformPipeline->Deform(context, renderManager, context.m_material.m_smoothingAngle, false);
    const uint32_t indices = deform.m_indexBuffer ? deform.m_indexBuffer->GetElementCount() : 0;
    m_geometry->m_vertexCount = indices;
    m_geometry->m_primitiveCount = indices / 3;
    return true;
}

} // namespace Orvane::Fwd
