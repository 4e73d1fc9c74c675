#include "fwd/GraphGeometryNode.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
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
#include "fwd/ColourRampNode.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/LineGeometryNode.h"
#include "fwd/MaterialTextureInputs.h"
#include "fwd/MultiMaterialSelectNode.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "fwd/TextNode.h"
#include "platform/gpu/Context.h"
#include "resource/MaterialNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Orvane::Fwd {

namespace GraphGeometryDetail {

constexpr const char* kModule = "Fwd\\GraphGeometryNode";

SharedBuiltInEffect<BaseShader> g_graphShader("GraphGeometryShader");

D3D11::StructuredBuffer* Borrow(uint32_t count, uint32_t stride, bool counter = false)
{
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache();
    return cache && count > 0 ? cache->LockStructuredBuffer(count, stride, false, counter) : nullptr;
}

void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache())
            cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::IndexBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache())
            cache->UnlockIndexBuffer(buffer);
    buffer = nullptr;
}

void Clear(D3D11::StructuredBuffer* buffer, uint32_t value)
{
    if (buffer)
        buffer->ClearUAV(value);
}

void Clear(D3D11::IndexBuffer* buffer, uint32_t value)
{
    Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
    if (buffer && buffer->GetUAV() && gpu) {
        const uint32_t values[4] = {value, value, value, value};
        gpu->ClearUnorderedAccessViewUint(buffer->GetUAV(), values);
    }
}

uint32_t Groups(uint32_t count) { return (count + 63u) / 64u; }

void SetBounds(BaseGeometry& geometry)
{
    for (int axis = 0; axis < 3; ++axis) {
        geometry.m_boundsMin[axis] = -1.0f;
        geometry.m_boundsMax[axis] = 1.0f;
    }
}

// A text node whose text the graph writes directly.
class LabelTextNode : public TextNode {
public:
    void SetLabelText(const std::wstring& text)
    {
        m_text = text;
        m_targetText = text;
    }
};

} // namespace GraphGeometryDetail

GraphGeometryNode::GraphGeometryNode()
    : m_boundsDrawer(std::make_unique<BoundingBoxDrawer>())
{
    m_colourRampInput.AddAcceptedType(ColourRampNode::kPrime);
    m_textNodeInput.AddAcceptedType(Scenegraph::TextNode::kPrime);
    // Flagged as the value envelopes of modifiers are: an angle, not listed among the inputs.
    m_graphInputValue.m_flags = Core::Envelope::kFlagAngle;
    m_lineGeometry = new BaseGeometry();
    m_lineGeometry->m_topology = BaseGeometry::kTopologyLineList;
    GraphGeometryDetail::SetBounds(*m_lineGeometry);
    m_polygonGeometry = new BaseGeometry();
    m_polygonGeometry->m_topology = BaseGeometry::kTopologyTriangleList;
    GraphGeometryDetail::SetBounds(*m_polygonGeometry);
    AcquireObjectUberShader(m_defaultUberShader);
    if (D3D11::RenderDevice::CurrentDevice())
        m_graphShader = GraphGeometryDetail::g_graphShader.Acquire();
}

GraphGeometryNode::~GraphGeometryNode()
{
    ReleaseGeneratedBuffers();
    ReleaseRing();
    for (BaseGeometry** geometry : {&m_lineGeometry, &m_polygonGeometry}) {
        if (*geometry)
            (*geometry)->Release();
        *geometry = nullptr;
    }
    for (std::unique_ptr<TextNode>& label : m_labelNodes)
        label.reset();
    GraphGeometryDetail::g_graphShader.Release(m_graphShader);
    ReleaseObjectDeformShader(m_deformShader);
    ReleaseObjectUberShader(m_defaultUberShader);
}

void GraphGeometryNode::BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                   Scenegraph::BaseRenderManager* renderManager)
{
    Scenegraph::Node::BeginFrame(parent, context, renderManager);
    m_updatedThisFrame = false;
}

bool GraphGeometryNode::OnInactive()
{
    const bool result = Scenegraph::Node::OnInactive();
    ResetLabelsAndClock();
    ReleaseRing();
    ReleaseGeneratedBuffers();
    return result;
}

uint32_t GraphGeometryNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_sourceInput);
    out.Add(&m_materialInput);
    out.Add(&m_colourRampInput);
    out.Add(&m_textNodeInput);
    return Scenegraph::Node::GetInputs(out);
}

uint32_t GraphGeometryNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope :
         {&m_visible, &m_visibleDuration, &m_amplitudeScale, &m_graphInputValue, &m_minValue, &m_maxValue})
        out.Add(envelope);
    m_lineSettings.GetEnvelopes(out);
    m_material.GetEnvelopes(out);
    return out.GetCount();
}

float GraphGeometryNode::ClampSample(float value, float minimum, float maximum)
{
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

float GraphGeometryNode::LabelAlpha(double labelTime, double clock, double duration)
{
    if (!(duration > 0.0) || labelTime < clock - duration || labelTime > clock)
        return -1.0f;
    const double f = (labelTime - (clock - duration)) / duration;
    const double e = 0.5 / duration;
    const double alpha = f > 1.0 - e ? 1.0 - (f - (1.0 - e)) / e : f / (1.0 - e);
    return static_cast<float>(alpha * alpha);
}

bool GraphGeometryNode::AddLabel(const char* text, float value)
{
    if (!text)
        return false;
    const double duration = m_visibleDuration.GetValue();
    if (m_labelCount > 0) {
        const GraphLabel& newest = m_labels[(m_labelCount - 1) & (kLabelSlots - 1)];
        if (newest.m_time > m_clock - duration * 0.1)
            return false;
    }
    GraphLabel& label = m_labels[m_labelCount & (kLabelSlots - 1)];
    const double amplitude = m_amplitudeScale.GetValue();
    if (m_displayMode == 1) {
        const double angle = m_clock / duration * 2.0 * 3.14159265358979323846;
        const double r = (value * 0.25 + 0.75) * amplitude * 1.1 + 1.1;
        label.m_position[0] = static_cast<float>(std::sin(angle) * r);
        label.m_position[1] = static_cast<float>(std::cos(angle) * r);
    } else {
        const double u = m_clock / duration;
        label.m_position[0] = static_cast<float>((u - std::floor(u)) * 2.0 - 1.0);
        label.m_position[1] = static_cast<float>((value * 0.5 + 0.5) * amplitude + 0.1);
    }
    label.m_position[2] = 0.0f;
    label.m_time = m_clock;
    label.m_text.clear();
    for (const char* c = text; *c; ++c)
        label.m_text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    ++m_labelCount;
    return true;
}

void GraphGeometryNode::ResetLabelsAndClock()
{
    m_clock = 0.0;
    for (GraphLabel& label : m_labels)
        label.m_text.clear();
    m_labelCount = 0;
}

// --- GPU side ------------------------------------------------------------------------------------

void GraphGeometryNode::ReleaseGeneratedBuffers()
{
    using namespace GraphGeometryDetail;
    for (D3D11::StructuredBuffer** buffer :
         {&m_positions, &m_normals, &m_uvs, &m_colours, &m_vertexCountBuffer, &m_edgeCountBuffer,
          &m_polygonCountBuffer, &m_wingedEdges, &m_polygonOffsetCounts, &m_polygonIndices})
        GiveBack(*buffer);
    if (m_lineGeometry)
        m_lineGeometry->SetIndexBuffer(nullptr, false);
    if (m_polygonGeometry)
        m_polygonGeometry->SetIndexBuffer(nullptr, false);
    GiveBack(m_lineIndices);
    GiveBack(m_triangleIndices);
    m_geometry = GeneratedMeshBuffers();
}

void GraphGeometryNode::ReleaseRing()
{
    GraphGeometryDetail::GiveBack(m_graphBuffer);
    GraphGeometryDetail::GiveBack(m_graphCounter);
}

void GraphGeometryNode::UpdateGeometry(RenderContext& context)
{
    if (m_updatedThisFrame)
        return;
    m_updatedThisFrame = true;
    UpdateGraph(context);
}

void GraphGeometryNode::UpdateGraph(RenderContext& context)
{
    using namespace GraphGeometryDetail;
    BaseShader* effect = m_generatorShader ? m_generatorShader : m_graphShader;

    // Sizes in 64 bits: the largest generated buffer holds 4 vertices of 16 bytes a sample.
    const uint64_t largest = LargestBufferBytes(m_graphSize);
    const bool fits = m_graphSize > 0 && largest <= kMaxBufferBytes;
    if (!fits && !m_sizeLogged) {
        ORV_LOG(1, kModule) << "A graph of " << m_graphSize << " samples needs " << largest
                            << " bytes a buffer; the graph is not drawn";
        m_sizeLogged = true;
    }

    if (fits && !m_graphBuffer) {
        m_graphBuffer = Borrow(m_graphSize, 8);
        Clear(m_graphBuffer, 0xFFFFFFFFu);
    }
    if (fits && !m_graphCounter) {
        m_graphCounter = Borrow(4, 4);
        Clear(m_graphCounter, 0);
    }

    const double frameTime = context.m_deltaTime;
    if (frameTime >= kMinimumFrameTime) {
        float value = m_graphInputValue.GetValue();
        const char* labelText = nullptr;
        bool newSample = true;
        if (m_sourceInput.GetConnectionCount() > 0) {
            auto* node = dynamic_cast<Scenegraph::BaseNode*>(m_sourceInput.GetNode(0));
            auto* source = dynamic_cast<GraphSampleSource*>(m_sourceInput.GetNode(0));
            if (node && source && node->m_enabled) {
                value += source->GetGraphValue();
                labelText = source->GetGraphLabelText();
                newSample = source->HasNewGraphSample();
            }
        }

        if (effect && newSample && m_graphBuffer && m_graphCounter) {
            D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("UpdateGraphBufferHead");
            D3D11::StructuredBuffer* next = technique ? Borrow(m_graphBuffer->GetElementCount(), 8) : nullptr;
            if (next) {
                const float minimum = m_minValue.GetValue();
                const float maximum = m_maxValue.GetValue();
                effect->SetBySemantic("GRAPHBUFFER", m_graphBuffer);
                effect->SetBySemantic("RWGRAPHCOUNTERBUFFER", m_graphCounter->GetUAV());
                effect->SetBySemantic("RWGRAPHBUFFER", next->GetUAV());
                BaseShader::SetFloatIfPresent(effect, "NEWVALUE", ClampSample(value, minimum, maximum));
                effect->SetBySemantic("NEWTIME", static_cast<int32_t>(m_clock * 100.0));
                effect->SetBySemantic("GRAPHBUFFERSIZE", m_graphBuffer->GetElementCount());
                BaseShader::SetFloatIfPresent(effect, "MAXVALUE", maximum);
                BaseShader::SetFloatIfPresent(effect, "MINVALUE", minimum);
                effect->SelectTechnique(technique);
                effect->DispatchCompute(context, Groups(m_graphBuffer->GetElementCount()), 1, 1);
                effect->SetBySemantic("RWGRAPHBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
                effect->SetBySemantic("RWGRAPHCOUNTERBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
                effect->SetBySemantic("GRAPHBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
                GiveBack(m_graphBuffer);
                m_graphBuffer = next;
            }
        }
        if (labelText && *labelText)
            AddLabel(labelText, value);
    }

    GenerateGraphGeometry(context);
    m_clock += frameTime;
}

void GraphGeometryNode::GenerateGraphGeometry(RenderContext& context)
{
    using namespace GraphGeometryDetail;
    ReleaseGeneratedBuffers();
    BaseShader* effect = m_generatorShader ? m_generatorShader : m_graphShader;
    if (!m_graphBuffer || !effect)
        return;

    const uint32_t a = m_graphBuffer->GetElementCount();
    if (LargestBufferBytes(a) > kMaxBufferBytes)
        return;
    const double duration = m_visibleDuration.GetValue();
    effect->SetBySemantic("NEWTIME", static_cast<int32_t>(m_clock * 100.0));
    effect->SetBySemantic("GRAPHBUFFER", m_graphBuffer);
    effect->SetBySemantic("GRAPHADDMODE", static_cast<uint32_t>(m_addMode));
    BaseShader::SetFloatIfPresent(effect, "AMPLITUDESCALE", m_amplitudeScale.GetValue());
    BaseShader::SetFloatIfPresent(effect, "MAXDISPLAYTIME", static_cast<float>(duration));
    if (D3D11::ShaderParam* bottom = effect->GetParameterBySemantic("BOTTOMCOLOUR"))
        bottom->SetFloat4(m_bottomColour[0], m_bottomColour[1], m_bottomColour[2], m_bottomColour[3]);
    BaseShader::SetFloatIfPresent(effect, "MAXVALUE", m_maxValue.GetValue());
    BaseShader::SetFloatIfPresent(effect, "MINVALUE", m_minValue.GetValue());
    D3D11::Texture* ramp = nullptr;
    for (uint32_t i = 0; i < m_colourRampInput.GetConnectionCount() && !ramp; ++i) {
        auto* node = dynamic_cast<ColourRampNode*>(m_colourRampInput.GetNode(i));
        if (node && node->m_enabled && node->IsActiveAtTime(context.m_time) && node->GetRampTexture())
            ramp = node->GetRampTexture();
    }
    if (D3D11::ShaderParam* rampParam = effect->GetParameterBySemantic("COLOURRAMPTEXTURE"))
        rampParam->SetTexture(ramp);
    effect->SetBySemantic("USECOLOURRAMPTEXTURE", static_cast<int32_t>(ramp ? 1 : 0));

    D3D11::ShaderTechnique* technique =
        effect->GetTechniqueByName(m_displayMode == 1 ? "GenerateGeometryRadial" : "GenerateGeometryLinear");
    if (!technique)
        return;

    m_positions = Borrow(4 * a, 16);
    m_normals = Borrow(4 * a, 16);
    m_uvs = Borrow(4 * a, 8);
    m_colours = Borrow(4 * a, 4);
    m_vertexCountBuffer = Borrow(4, 4);
    m_edgeCountBuffer = Borrow(4, 4);
    m_polygonCountBuffer = Borrow(4, 4);
    m_wingedEdges = Borrow(a, 16, true);
    m_polygonOffsetCounts = Borrow(a, 8, true);
    m_polygonIndices = Borrow(3 * a, 4);
    if (!m_positions || !m_normals || !m_uvs || !m_colours || !m_vertexCountBuffer || !m_edgeCountBuffer ||
        !m_polygonCountBuffer || !m_wingedEdges || !m_polygonOffsetCounts || !m_polygonIndices) {
        ReleaseGeneratedBuffers();
        return;
    }
    for (D3D11::StructuredBuffer* buffer : {m_positions, m_normals, m_uvs, m_colours, m_vertexCountBuffer,
                                            m_edgeCountBuffer, m_polygonCountBuffer, m_wingedEdges,
                                            m_polygonOffsetCounts, m_polygonIndices})
        Clear(buffer, 0);
    m_wingedEdges->ResetCounter();
    m_polygonOffsetCounts->ResetCounter();

    const char* writable[] = {"RWPOSITIONBUFFER",     "RWNORMALBUFFER",       "RWUVBUFFER",
                              "RWCOLOURBUFFER",       "RWVERTEXCOUNTBUFFER",  "RWPOLYGONINDEXBUFFER",
                              "RWPOLYGONOFFSETCOUNTBUFFER", "RWWINGEDEDGEBUFFER"};
    D3D11::StructuredBuffer* targets[] = {m_positions,        m_normals,        m_uvs,
                                          m_colours,          m_vertexCountBuffer, m_polygonIndices,
                                          m_polygonOffsetCounts, m_wingedEdges};
    for (size_t i = 0; i < std::size(writable); ++i)
        effect->SetBySemantic(writable[i], targets[i]->GetUAV());
    effect->SelectTechnique(technique);
    effect->DispatchCompute(context, Groups(a), 1, 1);
    for (const char* name : writable)
        effect->SetBySemantic(name, static_cast<Gpu::UnorderedAccessView*>(nullptr));
    effect->SetBySemantic("GRAPHBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));

    m_lineGeometry->m_vertexCount = 2 * a;
    m_lineGeometry->m_primitiveCount = a;
    m_lineGeometry->m_topology = BaseGeometry::kTopologyLineList;
    SetBounds(*m_lineGeometry);
    m_polygonGeometry->m_vertexCount = 2 * a;
    m_polygonGeometry->m_primitiveCount = a;
    SetBounds(*m_polygonGeometry);
    m_wingedEdges->CopyCounterTo(m_edgeCountBuffer);
    m_polygonOffsetCounts->CopyCounterTo(m_polygonCountBuffer);

    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache();
    m_lineIndices = cache ? cache->LockIndexBuffer(8 * a) : nullptr;
    if (m_lineIndices) {
        Clear(m_lineIndices, 0);
        if (D3D11::ShaderTechnique* lines = effect->GetTechniqueByName("GenerateLineIndexBuffer")) {
            effect->SetBySemantic("RWINDEXBUFFER", m_lineIndices->GetUAV());
            effect->SetBySemantic("WINGEDEDGEBUFFER", m_wingedEdges);
            effect->SelectTechnique(lines);
            effect->DispatchCompute(context, Groups(a), 1, 1);
            effect->SetBySemantic("RWINDEXBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
            effect->SetBySemantic("WINGEDEDGEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        }
        m_lineGeometry->SetIndexBuffer(m_lineIndices, false);
    }
    m_triangleIndices = cache ? cache->LockIndexBuffer(24 * a) : nullptr;
    if (m_triangleIndices) {
        Clear(m_triangleIndices, 0);
        if (D3D11::ShaderTechnique* triangles = effect->GetTechniqueByName("GenerateTriangleIndexBuffer")) {
            effect->SetBySemantic("RWINDEXBUFFER", m_triangleIndices->GetUAV());
            effect->SetBySemantic("POLYGONINDEXBUFFER", m_polygonIndices);
            effect->SetBySemantic("POLYGONOFFSETCOUNTBUFFER", m_polygonOffsetCounts);
            effect->SelectTechnique(triangles);
            effect->DispatchCompute(context, Groups(a), 1, 1);
            effect->SetBySemantic("RWINDEXBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
            effect->SetBySemantic("POLYGONINDEXBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
            effect->SetBySemantic("POLYGONOFFSETCOUNTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        }
        m_polygonGeometry->SetIndexBuffer(m_triangleIndices, false);
    }

    // What object inputs read of the graph.
    m_geometry.m_positionBuffer = m_positions;
    m_geometry.m_vertexNormalBuffer = m_normals;
    m_geometry.m_vertexUVBuffer = m_uvs;
    m_geometry.m_colourBuffer = m_colours;
    m_geometry.m_polygonBuffer = m_polygonOffsetCounts;
    m_geometry.m_polygonIndexBuffer = m_polygonIndices;
    m_geometry.m_edgeBuffer = m_wingedEdges;
    m_geometry.m_vertexCount = 4 * a;
    m_geometry.m_polygonCount = a;
    m_geometry.m_primitiveCount = a;
    m_geometry.m_edgeCount = a;
    m_geometry.m_hasBounds = 1;
    for (int axis = 0; axis < 3; ++axis) {
        m_geometry.m_boundsMin[axis] = -1.0f;
        m_geometry.m_boundsMax[axis] = 1.0f;
    }
}

bool GraphGeometryNode::ApplyChildDeformers(RenderContext& context, RenderManager& renderManager)
{
    if (!m_positions || !m_normals)
        return false;
    LineDeformSource source;
    source.m_positions = m_positions;
    source.m_normals = m_normals;
    source.m_uvs = m_uvs;
    source.m_colours = m_colours;
    source.m_elementCount = m_positions->GetElementCount();
    return ApplyLineChildDeformers(*this, source, m_deformShader, m_deformBuffers, context, renderManager);
}

bool GraphGeometryNode::SetBlendState(Core::BaseNode* owner, BaseShader& effect, RenderManager& manager)
{
    auto* graph = dynamic_cast<GraphGeometryNode*>(owner);
    D3D11::ShaderParam* param = effect.GetParameterByName("CurrentBlendState");
    if (graph && param)
        param->SetBlendState(manager.GetBlendStateB(BlendStateIndex(graph->m_ownBlendMode)));
    return true;
}

void GraphGeometryNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_enabled)
        return;
    Shader* uberShader = m_uberShader ? m_uberShader : m_defaultUberShader;
    if (!uberShader)
        return;

    context.m_world = m_world;
    context.UpdateWorldMatrices();
    UpdateGeometry(context);
    if (!m_positions || !m_lineGeometry || !m_polygonGeometry)
        return;

    context.m_drawState.Reset();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (!ApplyChildDeformers(context, manager)) {
        deform.Init();
        deform.m_objectPositionBuffer = m_positions;
        deform.m_sourcePositionBuffer = m_positions;
        deform.m_vertexNormalBuffer = m_normals;
        deform.m_indexedNormalBuffer = m_normals;
        deform.m_vertexColourBuffer = m_colours;
        deform.m_vertexUVBuffer = m_uvs;
        deform.m_indexedUVBuffers[0] = m_uvs;
        deform.m_indexBuffer = nullptr;
        deform.m_hasVertexNormals = 1;
        deform.m_hasVertexUVs = 1;
    }
    context.m_world = m_world;
    context.UpdateWorldMatrices();

    // The material: the first usable connection's, else the node's own group.
    OrvaneResource::MaterialDescription own;
    own.ApplyDefaultSettings();
    ResolveMaterialTextureInputs(&context, m_material);
    m_material.ToMaterialSettings(own, &context, true);
    m_ownBlendMode = own.m_blendMode;
    if (const OrvaneResource::MaterialNode* material = m_materialInput.ResolveMaterial(context))
        material->ToMaterialSettings(context.m_material);
    else
        context.m_material = own;
    const OrvaneResource::MaterialDescription material = context.m_material;

    const int32_t savedVisible = context.m_visibleSwitch;
    if (m_visible.GetValue() < 0.0001f)
        context.m_visibleSwitch = 0;
    if (m_showPolygons)
        if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, m_polygonGeometry, uberShader)) {
            SetMaterialDrawcallFields(*drawcall, material, this);
            drawcall->m_stateCallback = &GraphGeometryNode::SetBlendState;
        }

    const OrvaneResource::LineRenderSettings& lines = m_lineSettings;
    if (lines.m_linesVisible.GetValue() > 0.001f) {
        context.m_visibleSwitch = 1;
        SetLineMaterial(context, lines);
        if (!deform.m_objectPositionBuffer)
            deform.m_objectPositionBuffer = m_positions;
        if (deform.m_objectPositionBuffer)
            if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, m_lineGeometry, uberShader)) {
                drawcall->m_transparent = 1;
                drawcall->m_ownerNode = this;
                drawcall->m_techniqueName = lines.m_thickLines ? "LinesExpandedDefault" : "LinesDefault";
                drawcall->m_boundsTest = 0;
                drawcall->m_grow = deform.m_fertilizerTimes ? 1 : 0;
            }
        context.m_material = material;
    }

    SubmitLabels(context, manager);

    deform.Init();
    context.m_drawState.Reset();
    ++context.m_drawCounter;
    context.m_visibleSwitch = savedVisible;
}

void GraphGeometryNode::SubmitLabels(RenderContext& context, RenderManager& manager)
{
    TextNode* templateNode = nullptr;
    for (uint32_t i = 0; i < m_textNodeInput.GetConnectionCount() && !templateNode; ++i) {
        auto* text = dynamic_cast<TextNode*>(m_textNodeInput.GetNode(i));
        if (text && text->m_enabled)
            templateNode = text;
    }
    if (!templateNode)
        return;
    const double duration = m_visibleDuration.GetValue();
    for (uint32_t slot = 0; slot < kLabelSlots; ++slot) {
        const GraphLabel& label = m_labels[slot];
        if (label.m_text.empty() || !(duration > 0.0) || label.m_time < m_clock - duration || label.m_time > m_clock)
            continue;
        // Made on first use: most graphs never show a label.
        if (!m_labelNodes[slot])
            m_labelNodes[slot] = std::make_unique<GraphGeometryDetail::LabelTextNode>();
        auto* node = static_cast<GraphGeometryDetail::LabelTextNode*>(m_labelNodes[slot].get());
        templateNode->CopyFrom(*node);
        node->GetAlphaEnvelope().SetDefaultValue(LabelAlpha(label.m_time, m_clock, duration));
        for (uint32_t axis = 0; axis < 3; ++axis)
            node->GetTransformEnvelope(Scenegraph::Node::kPositionX + axis)->SetDefaultValue(label.m_position[axis]);
        if (m_displayMode == 1)
            node->m_justification = label.m_position[0] < 0.0f ? 1 : 0;
        else
            node->m_justification = 2;
        node->SetLabelText(label.m_text);
        node->Update(this, &context, &manager);
    }
}

void GraphGeometryNode::DrawGizmo(Scenegraph::RenderContext& sceneContext)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    if (!m_lineGeometry || !m_boundsDrawer->m_boxLines)
        return;
    const float* lo = m_lineGeometry->m_boundsMin;
    const float* hi = m_lineGeometry->m_boundsMax;
    Core::Matrix4 local =
        Core::Matrix4::Scaling((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f);
    local.SetTranslation((hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
    m_boundsDrawer->Draw(context, m_boundsDrawer->m_boxLines, local * m_world, colour);
}

} // namespace Orvane::Fwd
