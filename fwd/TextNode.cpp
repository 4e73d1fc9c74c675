#include "fwd/TextNode.h"

#include "Core/Math/Matrix.h"
#include "Core/Renderer/Font.h"
#include "Core/Renderer/FontResource.h"
#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CloneHelpers.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/LineGeometryNode.h"
#include "fwd/MaterialParameters.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "resource/MaterialNode.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace TextNodeDetail {

constexpr const char* kTextNodeModule = "TextNode";

SharedBuiltInEffect<BaseShader> g_textGeneratorShader("TextGeneratorShader");

D3D11::RenderTargetCache* Cache()
{
    return D3D11::RenderDevice::CurrentRenderTargetCache();
}

void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (!buffer)
        return;
    if (D3D11::RenderTargetCache* cache = Cache())
        cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::IndexBuffer*& buffer)
{
    if (!buffer)
        return;
    if (D3D11::RenderTargetCache* cache = Cache())
        cache->UnlockIndexBuffer(buffer);
    buffer = nullptr;
}

void ReleaseOwned(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

void FillEmpty(D3D11::StructuredBuffer*& slot, D3D11::StructuredBuffer* buffer)
{
    if (!slot)
        slot = buffer;
}

// The context's material from a material input, else from the node's own group, with its
// alpha multiplied by the node's "Alpha".
void EvaluateMaterial(const MaterialNodeInput& input, OrvaneResource::ObjectMaterialProperties& own,
                      RenderContext& context, float alpha)
{
    if (const OrvaneResource::MaterialNode* material = input.ResolveMaterial(context))
        material->ToMaterialSettings(context.m_material);
    else
        own.ToMaterialSettings(context.m_material, &context, true);
    context.m_material.m_colour[3] *= alpha;
}

// The font's GPU data uploaded into structured buffers and a texture.
class FontGpuUpload : public Core::FontGpuCache {
public:
    ~FontGpuUpload() override { Release(); }

    void Release()
    {
        for (D3D11::StructuredBuffer** buffer : All())
            ReleaseOwned(*buffer);
        if (m_buffers.m_atlas)
            m_buffers.m_atlas->Release();
        m_buffers.m_atlas = nullptr;
    }

    bool Upload(const Core::FontGpuData& data)
    {
        Release();
        auto make = [](D3D11::StructuredBuffer*& out, const auto& elements) {
            using Element = typename std::decay_t<decltype(elements)>::value_type;
            out = new D3D11::StructuredBuffer();
            // An empty array still gets one zeroed element, so the buffer can be bound.
            const std::vector<Element> one(1);
            const auto& source = elements.empty() ? one : elements;
            if (!out->Create(static_cast<uint32_t>(source.size()), sizeof(Element), false, false, source.data())) {
                out->Release();
                out = nullptr;
                return false;
            }
            return true;
        };
        bool made = make(m_buffers.m_vertices, data.m_vertices) && make(m_buffers.m_bevel, data.m_bevel) &&
                    make(m_buffers.m_indices, data.m_indices) && make(m_buffers.m_wingedEdges, data.m_wingedEdges) &&
                    make(m_buffers.m_offsetCounts, data.m_offsetCounts) &&
                    make(m_buffers.m_vertexPolygons, data.m_vertexPolygons) &&
                    make(m_buffers.m_vertexPolygonIndices, data.m_vertexPolygonIndices) &&
                    make(m_buffers.m_bitmapPositions, data.m_bitmapPositions) &&
                    make(m_buffers.m_bitmapUVs, data.m_bitmapUVs);
        if (made) {
            m_buffers.m_atlas = new D3D11::Texture();
            constexpr uint32_t kR8G8B8A8Unorm = 28;
            if (!m_buffers.m_atlas->Create(data.m_atlasWidth, data.m_atlasHeight, 1, kR8G8B8A8Unorm, false,
                                           data.m_atlasPixels.data(), data.m_atlasWidth * 4, kR8G8B8A8Unorm, false,
                                           0)) {
                m_buffers.m_atlas->Release();
                m_buffers.m_atlas = nullptr;
                made = false;
            }
        }
        m_version = made ? data.m_version : 0;
        if (!made)
            Release();
        return made;
    }

    TextFontGpuBuffers m_buffers;
    uint64_t m_version = 0;

private:
    std::vector<D3D11::StructuredBuffer**> All()
    {
        return {&m_buffers.m_vertices,       &m_buffers.m_bevel,          &m_buffers.m_indices,
                &m_buffers.m_wingedEdges,    &m_buffers.m_offsetCounts,   &m_buffers.m_vertexPolygons,
                &m_buffers.m_vertexPolygonIndices, &m_buffers.m_bitmapPositions, &m_buffers.m_bitmapUVs};
    }
};

} // namespace TextNodeDetail

BaseShader* AcquireTextGeneratorShader() { return TextNodeDetail::g_textGeneratorShader.Acquire(); }

void ReleaseTextGeneratorShader(BaseShader*& shader) { TextNodeDetail::g_textGeneratorShader.Release(shader); }

// --- job ----------------------------------------------------------------------------------------

TextGenerateRenderJob::~TextGenerateRenderJob() = default;

void TextGenerateRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    context.m_cloneInstanceData = m_cloneInstanceData;
    if (m_owner)
        m_owner->GenerateTextGeometry(context, renderManager);
    context.m_cloneInstanceData.Reset();
}

// --- node ---------------------------------------------------------------------------------------

TextNode::TextNode()
    : m_cloneHelpers(std::make_unique<CloneHelpers>())
    , m_boundsDrawer(std::make_unique<BoundingBoxDrawer>())
    , m_deformPipeline(std::make_unique<ObjectDeformPipeline>(this))
{
    m_geometry = new BaseGeometry();
    m_frontGeometry = new BaseGeometry();
    m_extrudedGeometry = new BaseGeometry();
    m_lineGeometry = new BaseGeometry();
    m_lineGeometry->m_topology = BaseGeometry::kTopologyLineList;
    AcquireObjectUberShader(m_defaultUberShader);
    if (D3D11::RenderDevice::CurrentDevice()) {
        m_deformShader = AcquireObjectDeformShader();
        m_textGeneratorShader = AcquireTextGeneratorShader();
    }
    m_generateJob = new TextGenerateRenderJob(this, 5);
}

TextNode::~TextNode()
{
    ReleaseGeneratedBuffers();
    TextNodeDetail::GiveBack(m_previousCloneBuffer);
    TextNodeDetail::GiveBack(m_cloneBuffer);
    TextNodeDetail::ReleaseOwned(m_characterBuffer);
    TextNodeDetail::ReleaseOwned(m_wordBuffer);
    if (m_cloneDispatchArguments)
        m_cloneDispatchArguments->Release();
    m_cloneDispatchArguments = nullptr;
    if (m_drawCallGenerator)
        m_drawCallGenerator->Release();
    m_drawCallGenerator = nullptr;
    if (m_generateJob) {
        m_generateJob->m_owner = nullptr;
        m_generateJob->Release();
    }
    for (BaseGeometry** geometry : {&m_geometry, &m_frontGeometry, &m_extrudedGeometry, &m_lineGeometry}) {
        if (*geometry)
            (*geometry)->Release();
        *geometry = nullptr;
    }
    ReleaseObjectDeformShader(m_deformShader);
    ReleaseTextGeneratorShader(m_textGeneratorShader);
    ReleaseObjectUberShader(m_defaultUberShader);
}

Core::BaseNode* TextNode::CreateClone()
{
    auto* clone = new TextNode();
    CopyFrom(*clone);
    clone->m_deformerChunksMode = m_deformerChunksMode;
    clone->m_geometryType = m_geometryType;
    clone->m_renderZOnly = m_renderZOnly;
    clone->m_renderToShadowsOnly = m_renderToShadowsOnly;
    clone->m_wordsToClones = m_wordsToClones;
    clone->m_uberShader = m_uberShader;
    clone->m_generatorShader = m_generatorShader;
    return clone;
}

uint32_t TextNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_effectorsInput);
    out.Add(&m_materialInput);
    out.Add(&m_extrudedMaterialInput);
    return Scenegraph::TextNode::GetInputs(out);
}

uint32_t TextNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::TextNode::GetEnvelopes(out);
    out.Add(&m_writeOnOffFadeTime);
    m_lineSettings.GetEnvelopes(out);
    m_material.GetEnvelopes(out);
    return out.GetCount();
}

void TextNode::GenerateGeometry(RenderContext& context)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (m_glyphPositionBuffer)
        deform.m_objectPositionBuffer = m_glyphPositionBuffer;
    if (m_glyphIndexBuffer)
        deform.m_indexBuffer = m_glyphIndexBuffer;
}

void TextNode::BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                          Scenegraph::BaseRenderManager* renderManager)
{
    Scenegraph::TextNode::BeginFrame(parent, context, renderManager);
    m_savedDeformContext.Init();
    if (!m_staticGeometry)
        ReleaseGeneratedBuffers();
}

bool TextNode::OnInactive()
{
    const int32_t indirect = m_indirectClones;
    ReleaseGeneratedBuffers();
    m_indirectClones = indirect;
    TextNodeDetail::GiveBack(m_previousCloneBuffer);
    return Scenegraph::TextNode::OnInactive();
}

void TextNode::ReleaseGeneratedBuffers()
{
    for (D3D11::StructuredBuffer** buffer :
         {&m_positionBuffer, &m_normalBuffer, &m_previousPositionBuffer, &m_indexBuffer, &m_polygonOffsetCountBuffer,
          &m_polygonMaterialIndexBuffer, &m_uvBuffer, &m_indexUVBuffer, &m_colourBuffer, &m_vertexPolygonBuffer,
          &m_vertexPolygonIndexBuffer, &m_wingedEdgeBuffer, &m_chunkPositionBuffer, &m_vertexChunkIdBuffer,
          &m_vertexCountBuffer, &m_polygonCountBuffer, &m_geometryCountsBuffer, &m_geometryOffsetsBuffer})
        TextNodeDetail::GiveBack(*buffer);
    TextNodeDetail::GiveBack(m_lineIndexBuffer);
    // The deform pipeline's buffers go back through its cleanup job.
    m_smoothedNormalBuffer = nullptr;
    m_smoothedTangentBuffer = nullptr;
    m_edgeLineIndexBuffer = nullptr;
    m_edgeLineCountBuffer = nullptr;
    m_glyphPositionBuffer = nullptr;
    m_glyphIndexBuffer = nullptr;
    m_glyphMesh = nullptr;
    m_indirectClones = 0;
}

TextLayoutInputs TextNode::EvaluateLayoutInputs(double, uint32_t separator, bool wordsToClones)
{
    TextLayoutInputs inputs;
    inputs.m_separator = separator;
    inputs.m_wordsToClones = wordsToClones;
    inputs.m_boxX0 = m_boxX0.GetValue();
    inputs.m_boxY0 = m_boxY0.GetValue();
    inputs.m_boxX1 = m_boxX1.GetValue();
    inputs.m_boxY1 = m_boxY1.GetValue();
    inputs.m_writeOnTime = m_writeOnTime.GetValue();
    inputs.m_writeOffTime = m_writeOffTime.GetValue();
    inputs.m_writeOffOnOffset = m_writeOffOnOffset.GetValue();
    inputs.m_writeOnSpaceDuration = m_writeOnSpaceDuration.GetValue();
    inputs.m_fadeTime = m_writeOnOffFadeTime.GetValue();
    return inputs;
}

TextLayoutResult TextNode::RunLayoutPass(const Core::Font& font, const TextLayoutInputs& inputs,
                                         const TextLayoutCounts& counts)
{
    const uint32_t capacity = counts.m_glyphCharacters;
    if (m_characterRecords.size() < capacity)
        m_characterRecords.resize(capacity);
    if (m_wordRecords.size() < capacity)
        m_wordRecords.resize(capacity);
    TextLayoutResult result =
        LayOutText(*this, font, m_text, inputs, counts, m_characterRecords.data(),
                   static_cast<uint32_t>(m_characterRecords.size()), m_wordRecords.data(),
                   static_cast<uint32_t>(m_wordRecords.size()));

    if (!D3D11::RenderDevice::CurrentDevice() || capacity == 0)
        return result;
    auto grow = [](D3D11::StructuredBuffer*& buffer, uint32_t count, uint32_t stride) {
        if (buffer && buffer->GetElementCount() >= count)
            return;
        TextNodeDetail::ReleaseOwned(buffer);
        buffer = new D3D11::StructuredBuffer();
        if (!buffer->Create(count, stride, true, false, nullptr))
            TextNodeDetail::ReleaseOwned(buffer);
    };
    grow(m_characterBuffer, capacity, sizeof(TextCharacterRecord));
    grow(m_wordBuffer, capacity, sizeof(TextWordRecord));
    auto write = [](D3D11::StructuredBuffer* buffer, const void* records, size_t recordBytes) {
        if (!buffer)
            return;
        if (void* mapped = buffer->Lock(true)) {
            const size_t bytes = static_cast<size_t>(buffer->GetElementCount()) * buffer->GetStride();
            std::memset(mapped, 0, bytes);
            std::memcpy(mapped, records, std::min(bytes, recordBytes));
            buffer->Unlock();
        }
    };
    write(m_characterBuffer, m_characterRecords.data(), result.m_characters * sizeof(TextCharacterRecord));
    write(m_wordBuffer, m_wordRecords.data(), result.m_words * sizeof(TextWordRecord));
    return result;
}

TextFontGpuBuffers* TextNode::GetFontGpuBuffers(Core::Font& font)
{
    if (!D3D11::RenderDevice::CurrentDevice())
        return nullptr;
    auto* upload = dynamic_cast<TextNodeDetail::FontGpuUpload*>(font.GetGpuCache());
    if (!upload) {
        upload = new TextNodeDetail::FontGpuUpload();
        font.SetGpuCache(upload);
    }
    if (upload->m_version != font.GetGpuData().m_version && !upload->Upload(font.GetGpuData()))
        return nullptr;
    return &upload->m_buffers;
}

// --- submission ---------------------------------------------------------------------------------

void TextNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_enabled || !m_font || !m_font->GetFont(m_pointSize, m_face, m_sizeFactor))
        return;
    if (!m_uberShader)
        m_uberShader = m_defaultUberShader;

    Core::BaseNode* const savedNode = context.m_currentNode;
    context.m_currentNode = this;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    UpdateTextFromInputs(context.m_time);

    if (m_uberShader && !m_text.empty()) {
        context.m_objectDeformContext.Init();
        m_generateJob->m_priority = m_wordsToClones ? 101 : 0;

        if (m_staticGeometry && m_positionBuffer) {
            BindGeneratedGeometry(context, manager, false);
        } else if (m_generateJob->m_usageRefCount == 0) {
            manager.AddPreRenderJob(context, m_generateJob);
            m_generateJob->m_cloneInstanceData = context.m_cloneInstanceData;
        }

        const CloneInstanceData keptClones = context.m_cloneInstanceData;
        if (m_wordsToClones)
            context.m_cloneInstanceData.Reset();

        // Material: the connected one, else the node's own group, evaluated twice around
        // the matrices as the object path does.
        const float alpha = m_alpha.GetValue() * m_inputAlpha;
        TextNodeDetail::EvaluateMaterial(m_materialInput, m_material, context, alpha);
        context.m_world = m_world;
        context.UpdateWorldMatrices();
        context.m_drawState.m_switches[DrawStateSwitch::kDepthOnly] = m_renderZOnly ? 1 : 0;
        context.m_drawState.m_compositeAlpha = m_perObjectCompositeAlpha.GetValue();
        TextNodeDetail::EvaluateMaterial(m_materialInput, m_material, context, alpha);

        if (m_geometryType == 1) {
            using Description = OrvaneResource::MaterialDescription;
            Core::Font* font = m_font->GetFont(m_pointSize, m_face, m_sizeFactor);
            TextFontGpuBuffers* fontBuffers = font ? GetFontGpuBuffers(*font) : nullptr;
            context.m_material.m_textures[Description::kAlphaMap].m_texture =
                fontBuffers ? fontBuffers->m_atlas : nullptr;
            context.m_material.m_textures[Description::kAlphaMap].m_input = nullptr;
            if (context.m_material.m_alphaMode == 0)
                context.m_material.m_alphaMode = 2;
        }

        const int32_t savedVisible = context.m_visibleSwitch;
        if (m_visible.GetValue() < 0.0001f)
            context.m_visibleSwitch = 0;
        const OrvaneResource::MaterialDescription faceMaterial = context.m_material;

        if (EffectDrawcall* face = manager.AddUberShaderDrawcall(context, m_frontGeometry, m_uberShader)) {
            face->m_lit = faceMaterial.m_lit ? 1 : 0;
            face->m_transparent = faceMaterial.m_alphaMode == 2 ? 1 : 0;
            face->m_firstVertexBufferIndex = 0;
            face->m_firstVertex = 0;
            face->m_castsShadows = faceMaterial.m_castsShadows ? 1 : 0;
            face->m_ownerNode = this;
            face->m_shadowOnly = m_renderToShadowsOnly ? 1 : 0;
            face->m_sortOffset = faceMaterial.m_alphaSortBias;
        }

        if (m_extrudeAmount.GetValue() > 0.00001f && m_geometryType == 0) {
            if (m_extrudedMaterialInput.ResolveMaterial(context))
                TextNodeDetail::EvaluateMaterial(m_extrudedMaterialInput, m_material, context, alpha);
            const OrvaneResource::MaterialDescription& extruded = context.m_material;
            if (EffectDrawcall* side = manager.AddUberShaderDrawcall(context, m_extrudedGeometry, m_uberShader)) {
                side->m_lit = extruded.m_lit ? 1 : 0;
                side->m_transparent = extruded.m_alphaMode == 2 ? 1 : 0;
                if (context.m_objectDeformContext.m_indexOffsetBuffer)
                    side->m_firstVertexBufferIndex = 1;
                else
                    side->m_firstVertex = static_cast<uint32_t>(m_extrudedIndexStart);
                side->m_castsShadows = extruded.m_castsShadows ? 1 : 0;
                side->m_ownerNode = this;
                side->m_shadowOnly = m_renderToShadowsOnly ? 1 : 0;
                side->m_sortOffset = extruded.m_alphaSortBias;
            }
        }

        if (m_lineSettings.m_linesVisible.GetValue() > 0.001f && m_geometryType == 0) {
            context.m_visibleSwitch = 1;
            const OrvaneResource::LineRenderSettings& lines = m_lineSettings;
            SetLineMaterial(context, lines);
            context.m_objectDeformContext.m_linesHaveIndexBuffer = 1;
            if (EffectDrawcall* line = manager.AddUberShaderDrawcall(context, m_lineGeometry, m_uberShader)) {
                line->m_transparent = 1;
                line->m_techniqueName = lines.m_thickLines ? "LinesExpandedDefault" : "LinesDefault";
                line->m_sortOffset = faceMaterial.m_alphaSortBias;
                line->m_ownerNode = this;
                line->m_grow = context.m_objectDeformContext.m_fertilizerTimes ? 1 : 0;
            }
        }

        ++context.m_drawCounter;
        context.m_visibleSwitch = savedVisible;
        ObjectDeformContext::Assign(m_savedDeformContext, context.m_objectDeformContext);
        if (!m_savedDeformContext.m_objectPositionBuffer)
            m_savedDeformContext.m_objectPositionBuffer = m_positionBuffer;
        if (m_wordsToClones)
            context.m_cloneInstanceData = keptClones;
    }

    context.m_drawState.Reset();
    context.m_drawState.m_switches[DrawStateSwitch::kDepthOnly] = 0;
    context.m_objectDeformContext.Init();
    context.m_currentNode = savedNode;
}

void TextNode::BindGeneratedGeometry(RenderContext& context, RenderManager& renderManager, bool deformed)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.m_gpuDataReady = 1;
    deform.m_useIndexCountBuffer = 1;
    if (!deformed)
        deform.m_previousPositionBuffer = m_previousPositionBuffer;
    TextNodeDetail::FillEmpty(deform.m_indexedNormalBuffer, m_smoothedNormalBuffer);
    TextNodeDetail::FillEmpty(deform.m_indexedUVBuffers[0], m_indexUVBuffer);
    TextNodeDetail::FillEmpty(deform.m_indexedTangentBuffer, m_smoothedTangentBuffer);
    TextNodeDetail::FillEmpty(deform.m_vertexNormalBuffer, m_normalBuffer);
    TextNodeDetail::FillEmpty(deform.m_vertexUVBuffer, m_uvBuffer);
    TextNodeDetail::FillEmpty(deform.m_vertexColourBuffer, m_colourBuffer);
    TextNodeDetail::FillEmpty(deform.m_indexBuffer, m_indexBuffer);
    TextNodeDetail::FillEmpty(deform.m_objectPositionBuffer, m_positionBuffer);
    TextNodeDetail::FillEmpty(deform.m_indexOffsetBuffer, m_geometryOffsetsBuffer);
    ObjectDeformContext::Assign(m_savedDeformContext, deform);

    m_glyphPositionBuffer = deform.m_objectPositionBuffer;
    m_glyphIndexBuffer = deform.m_indexBuffer;
    m_glyphMesh = m_geometry;

    for (uint32_t i = 0; i < renderManager.GetEffectDrawcallCount(); ++i) {
        EffectDrawcall* element = renderManager.GetEffectDrawcallAt(i);
        if (!element || element->m_ownerNode != this)
            continue;
        ObjectDeformContext::Assign(element->m_deformContext, deform);
        element->m_boundsTest = (!deformed && !m_indirectClones) ? 1 : 0;
        if (element->m_geometry == m_lineGeometry) {
            ObjectDeformContext& lines = element->m_deformContext;
            lines.SetLineParameters(LineGroupParameters(m_lineSettings));
            lines.m_indexOffsetBuffer = nullptr;
            lines.m_indexBuffer = m_edgeLineIndexBuffer;
            lines.m_lineIndexBuffer = m_edgeLineIndexBuffer;
            lines.m_indexCountBuffer = m_edgeLineCountBuffer;
            lines.m_lineCountBuffer = m_edgeLineCountBuffer;
            lines.m_linesHaveIndexBuffer = 1;
            element->m_elementCountBuffer = m_edgeLineCountBuffer;
            continue;
        }
        element->m_elementCountBuffer = deform.m_indexCountBuffer ? deform.m_indexCountBuffer : m_geometryCountsBuffer;
        // The extruded faces start after this generation's front faces: the start recorded
        // at submission may be the previous text's.
        if (element->m_geometry == m_extrudedGeometry && element->m_firstVertexBufferIndex == 0)
            element->m_firstVertex = static_cast<uint32_t>(m_extrudedIndexStart);
    }
}

// --- special passes -------------------------------------------------------------------------------

void TextNode::Draw(Scenegraph::RenderContext& sceneContext, int32_t pass)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    if (!m_enabled)
        return;
    const Core::Matrix4 savedWorld = context.m_world;
    const Core::Matrix4 savedPreviousWorld = context.m_previousWorld;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    if (!m_geometry)
        return;
    if (context.m_objectDeformContext.m_objectPositionBuffer)
        ORV_LOG_AT(2, TextNodeDetail::kTextNodeModule, __LINE__, "renderContext->m_objectDeformContext.m_objectPositionBuffer == 0");

    const float savedTime = context.m_time;
    const double savedSecondTime = context.m_secondTime;
    const int32_t savedVisible = context.m_visibleSwitch;
    const OrvaneResource::MaterialDescription savedMaterial = context.m_material;
    ObjectDeformContext savedDeform;
    ObjectDeformContext::Assign(savedDeform, context.m_objectDeformContext);

    TextNodeDetail::EvaluateMaterial(m_materialInput, m_material, context, m_alpha.GetValue() * m_inputAlpha);
    context.m_material.m_normalSmoothness = 0.0f;
    const float writeOn = m_writeOnTime.GetValue();
    const float writeOff =
        m_writeOffFunction ? m_writeOnTime.GetValue() - m_writeOffOnOffset.GetValue() : m_writeOffTime.GetValue();
    context.m_drawState.m_switches[DrawStateSwitch::kDepthOnly] = m_renderZOnly ? 1 : 0;
    if (RenderManager* manager = context.m_renderManager) {
        MaterialParameters parameters;
        parameters.Init();
        parameters.SetFromMaterial(context.m_material);
        context.m_drawState.m_materialIndex = static_cast<int32_t>(manager->AddMaterialParameters(parameters));
    }
    context.m_objectDeformContext.m_objectPositionBuffer = m_positionBuffer;

    Shader* uberShader = m_uberShader ? m_uberShader : m_defaultUberShader;
    const char* techniqueName = nullptr;
    switch (pass) {
    case -15:
        techniqueName = "CaptureTriangles";
        break;
    case -5:
        techniqueName = "RenderVoxelsGBuffer";
        break;
    case 0:
    case 1:
        techniqueName = "RenderVoxels";
        break;
    case 3:
        techniqueName = "RenderVoxelsShadow";
        break;
    default:
        break;
    }
    if (uberShader && techniqueName && m_positionBuffer && m_geometry->m_primitiveCount > 0) {
        const int32_t alphaMode = context.m_material.m_alphaMode;
        ShaderVariant* variant =
            uberShader->SelectVariant(context, context.m_renderManager, nullptr, false, context.m_material.m_lit != 0,
                                      0, alphaMode, alphaMode, 0, false, false, false, false, false, false);
        BaseShader* effect = variant ? variant->m_effect : nullptr;
        D3D11::ShaderTechnique* technique = effect ? effect->GetTechniqueByName(techniqueName) : nullptr;
        if (effect && technique) {
            auto set = [&](const char* name, auto&& apply) {
                if (D3D11::ShaderParam* param = effect->GetParameterByName(name))
                    apply(*param);
            };
            set("INDEXBUFFER", [&](D3D11::ShaderParam& p) { p.SetStructuredBuffer(m_indexBuffer); });
            set("NUMTRIANGLES", [&](D3D11::ShaderParam& p) { p.SetUInt(m_geometry->m_primitiveCount); });
            set("NUMVERTICES", [&](D3D11::ShaderParam& p) { p.SetUInt(m_geometry->m_vertexCount); });
            set("WRITEONOFFMODE", [&](D3D11::ShaderParam& p) { p.SetFloat(static_cast<float>(m_writeOnOffMode - 1)); });
            set("EXTRUDEAMOUNT", [&](D3D11::ShaderParam& p) { p.SetFloat(m_extrudeAmount.GetValue()); });
            set("BEVELAMOUNT", [&](D3D11::ShaderParam& p) { p.SetFloat(0.0f); });
            set("EXTRUDEDMATERIALCOLOUR", [&](D3D11::ShaderParam& p) {
                p.SetFloat4(m_extrudedMaterialColour[0], m_extrudedMaterialColour[1], m_extrudedMaterialColour[2],
                            m_extrudedMaterialColour[3]);
            });
            set("TEXTWRITEONTIME", [&](D3D11::ShaderParam& p) { p.SetFloat(writeOn); });
            set("TEXTWRITEOFFTIME", [&](D3D11::ShaderParam& p) { p.SetFloat(writeOff); });
            effect->SelectTechnique(technique);
            if (pass == -15)
                effect->DispatchCompute(context, (m_geometry->m_primitiveCount + 63) / 64, 1, 1);
            else
                m_geometry->Draw(context, *effect);
        }
    }

    context.m_time = savedTime;
    context.m_secondTime = savedSecondTime;
    context.m_visibleSwitch = savedVisible;
    context.m_material = savedMaterial;
    ObjectDeformContext::Assign(context.m_objectDeformContext, savedDeform);
    context.m_world = savedWorld;
    context.m_previousWorld = savedPreviousWorld;
    context.UpdateWorldMatrices();
}

void TextNode::DrawGizmo(Scenegraph::RenderContext& sceneContext)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    if (m_geometry && m_boundsDrawer->m_box) {
        const float* lo = m_geometry->m_boundsMin;
        const float* hi = m_geometry->m_boundsMax;
        Core::Matrix4 local = Core::Matrix4::Scaling((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f,
                                                     (hi[2] - lo[2]) * 0.5f);
        local.SetTranslation((hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f);
        const Core::Matrix4 box = local * m_world;
        const float colour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
        m_boundsDrawer->Draw(context, m_boundsDrawer->m_boxLines, box, colour);
    }
    if (m_fitToBox) {
        const Core::Matrix4 box = GetTextBoxGizmoMatrix();
        const float colour[4] = {0.7f, 0.8f, 1.0f, 0.8f};
        m_boundsDrawer->Draw(context, m_boundsDrawer->m_boxLines, box, colour);
    }
}

Core::Matrix4 TextNode::GetTextBoxGizmoMatrix() const
{
    const float x0 = m_boxX0.GetValue();
    const float y0 = m_boxY0.GetValue();
    const float x1 = m_boxX1.GetValue();
    const float y1 = m_boxY1.GetValue();
    Core::Matrix4 local = Core::Matrix4::Scaling((x1 - x0) * 0.5f, (y1 - y0) * 0.5f, 0.0f);
    local.SetTranslation((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f);
    return local * m_world;
}

} // namespace Orvane::Fwd
