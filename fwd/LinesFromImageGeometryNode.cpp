#include "fwd/LinesFromImageGeometryNode.h"

#include "Core/Math/Matrix.h"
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
#include "fwd/DefaultShaderInstance.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/MaterialTextureInputs.h"
#include "fwd/MultiMaterialSelectNode.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "resource/MaterialNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace LinesFromImageDetail {

constexpr const char* kModule = "LinesFromImageGeometryNode";

SharedBuiltInEffect<BaseShader> g_linesShader("LinesFromImageShader");

using Buffer = D3D11::StructuredBuffer;

D3D11::RenderTargetCache* Cache() { return D3D11::RenderDevice::CurrentRenderTargetCache(); }

// A buffer from the cache; counted ones start with their hidden counter at 0.
Buffer* Borrow(uint32_t count, uint32_t stride, bool counted)
{
    D3D11::RenderTargetCache* cache = Cache();
    Buffer* buffer = cache ? cache->LockStructuredBuffer(count, stride, false, counted) : nullptr;
    if (buffer && counted)
        buffer->ResetCounter();
    return buffer;
}

void GiveBack(Buffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = Cache())
            cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::IndexBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = Cache())
            cache->UnlockIndexBuffer(buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::Texture*& texture)
{
    if (texture)
        if (D3D11::RenderTargetCache* cache = Cache())
            cache->UnlockTexture(texture);
    texture = nullptr;
}

// A W x H texture of 32-bit unsigned words with unordered access, cleared to `value`.
D3D11::Texture* BorrowWordTexture(uint32_t width, uint32_t height, uint32_t value)
{
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::Texture* texture = cache ? cache->LockTexture(width, height, Gpu::FORMAT_R32_UINT, 0, 1, true, 0) : nullptr;
    if (texture)
        texture->ClearUAV(value);
    return texture;
}

void SetWritable(BaseShader& effect, const char* semantic, Buffer* buffer)
{
    effect.SetBySemantic(semantic, buffer ? buffer->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void SetWritable(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    effect.SetBySemantic(semantic, texture ? texture->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void SetTexture(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetTexture(texture);
}

bool Run(BaseShader& effect, const char* technique, RenderContext& context, uint32_t x, uint32_t y)
{
    D3D11::ShaderTechnique* found = effect.GetTechniqueByName(technique);
    if (!found || x == 0 || y == 0 || !effect.SelectTechnique(found))
        return false;
    effect.DispatchCompute(context, x, y, 1);
    return true;
}

bool RunIndirect(BaseShader& effect, const char* technique, RenderContext& context,
                 D3D11::DrawIndirectArgumentBuffer& arguments)
{
    D3D11::ShaderTechnique* found = effect.GetTechniqueByName(technique);
    if (!found || !effect.SelectTechnique(found))
        return false;
    effect.DispatchComputeIndirect(context, arguments);
    return true;
}

D3D11::DrawIndirectArgumentBuffer* MakeArguments(uint32_t kind)
{
    auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
    if (!arguments->Create(kind, nullptr)) {
        arguments->Release();
        return nullptr;
    }
    return arguments;
}

// Every writable binding of the effect cleared, so that no view of a borrowed object stays
// bound after it went back to the cache.
void UnbindWritables(BaseShader& effect)
{
    for (const char* semantic : {"RWLINEBUFFER", "RWLINEINDEXTEXTURE", "RWPOSITIONBUFFER", "RWNORMALBUFFER",
                                 "RWUVBUFFER", "RWCOLOURBUFFER", "RWLINEVERTEXBUFFER", "RWINDEXEDLINEBUFFER",
                                 "RWVERTEXLINECOUNTBUFFER", "RWVERTEXLINEINDEXBUFFER", "RWINDEXBUFFER"})
        effect.SetBySemantic(semantic, static_cast<Gpu::UnorderedAccessView*>(nullptr));
    for (const char* semantic : {"LINEBUFFER", "POSITIONBUFFER", "LINEVERTEXBUFFER", "LINECOUNTBUFFER",
                                 "INDEXEDLINEBUFFER", "VERTEXLINECOUNTBUFFER", "VERTEXLINEINDEXBUFFER"})
        effect.SetBySemantic(semantic, static_cast<Buffer*>(nullptr));
    for (const char* semantic : {"IMAGETEXTURE", "LINEUSEDTEXTURE", "LINEINDEXTEXTURE"})
        SetTexture(effect, semantic, nullptr);
}

} // namespace LinesFromImageDetail

LinesFromImageGeometryNode::LinesFromImageGeometryNode()
    : m_boundsDrawer(std::make_unique<BoundingBoxDrawer>())
{
    DeclareImageInputTypes(m_videoSourceInput);
    m_materialInput.AddAcceptedType(MultiMaterialSelectNode::kPrime);
    AcquireObjectUberShader(m_defaultUberShader);
    if (D3D11::RenderDevice::CurrentDevice()) {
        m_deformShader = AcquireObjectDeformShader();
        m_linesShader = LinesFromImageDetail::g_linesShader.Acquire();
        m_drawCallGenerator = new D3D11::GenerateDrawCall();
    }
}

LinesFromImageGeometryNode::~LinesFromImageGeometryNode()
{
    ReleaseLineBuffers();
    if (m_geometry)
        m_geometry->Release();
    m_geometry = nullptr;
    for (D3D11::DrawIndirectArgumentBuffer** arguments : {&m_lineDispatchArguments, &m_lineDrawArguments}) {
        if (*arguments)
            (*arguments)->Release();
        *arguments = nullptr;
    }
    if (m_drawCallGenerator)
        m_drawCallGenerator->Release();
    m_drawCallGenerator = nullptr;
    LinesFromImageDetail::g_linesShader.Release(m_linesShader);
    ReleaseObjectDeformShader(m_deformShader);
    ReleaseObjectUberShader(m_defaultUberShader);
}

uint32_t LinesFromImageGeometryNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_videoSourceInput);
    out.Add(&m_materialInput);
    return Scenegraph::Node::GetInputs(out);
}

uint32_t LinesFromImageGeometryNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_visible);
    m_material.GetEnvelopes(out);
    return out.GetCount();
}

bool LinesFromImageGeometryNode::SetBlendState(D3D11::ShaderParam* currentBlendState, RenderManager& manager,
                                               int32_t blendMode)
{
    if (currentBlendState)
        currentBlendState->SetBlendState(manager.GetBlendState(BlendStateIndex(blendMode)));
    return true;
}

void LinesFromImageGeometryNode::ReleaseLineBuffers()
{
    using namespace LinesFromImageDetail;
    for (Buffer** buffer : {&m_positions, &m_normals, &m_uvs, &m_colours, &m_vertexCountBuffer})
        GiveBack(*buffer);
    if (m_geometry && m_lineIndices)
        m_geometry->SetIndexBuffer(nullptr, false);
    GiveBack(m_lineIndices);
}

void LinesFromImageGeometryNode::GenerateLines(RenderContext& context)
{
    using namespace LinesFromImageDetail;
    // 1. Last frame's buffers go back first: whatever happens below, nothing stale is drawn.
    ReleaseLineBuffers();
    m_smoothPassesRun = 0;

    // 2. The effect and the image.
    if (!m_generatorShader && !m_linesShader && D3D11::RenderDevice::CurrentDevice())
        m_linesShader = g_linesShader.Acquire();
    BaseShader* effect = m_generatorShader ? m_generatorShader : m_linesShader;
    if (!effect || !Cache())
        return;
    if (m_videoSourceInput.GetConnectionCount() == 0)
        return;
    auto* image = dynamic_cast<D3D11::Texture*>(NodeInput::EvaluateLastTexture(m_videoSourceInput, context));
    if (!image || !image->GetTexture2D())
        return;
    const uint32_t width = image->GetTexture2D()->Desc().Width;
    const uint32_t height = image->GetTexture2D()->Desc().Height;
    if (width == 0 || height == 0)
        return;
    if (WorkTextureBytes(width, height) > kMaxTextureBytes) {
        ORV_LOG(1, kModule) << "Error: an image of " << width << " x " << height << " pixels needs "
                            << WorkTextureBytes(width, height) << " bytes a work texture; nothing is traced.";
        return;
    }

    // 3. The geometry and the argument buffers, once.
    if (!m_geometry) {
        m_geometry = new BaseGeometry();
        m_geometry->m_topology = BaseGeometry::kTopologyLineList;
    }
    // A node made before the device was takes its generator now.
    if (!m_drawCallGenerator || !m_drawCallGenerator->GetShader()) {
        if (m_drawCallGenerator)
            m_drawCallGenerator->Release();
        m_drawCallGenerator = new D3D11::GenerateDrawCall();
    }
    if (!m_lineDispatchArguments)
        m_lineDispatchArguments = MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    if (!m_lineDrawArguments)
        m_lineDrawArguments = MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDrawIndexedInstanced);
    if (!m_lineDispatchArguments || !m_lineDrawArguments || !m_drawCallGenerator)
        return;

    // 4. The image.
    SetTexture(*effect, "IMAGETEXTURE", image);
    if (D3D11::ShaderParam* param = effect->GetParameterBySemantic("IMAGETEXTUREINVSIZE"))
        param->SetVector2(Core::Vector2(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height)));
    const uint32_t groupsX = width / 8;
    const uint32_t groupsY = height / 8;

    Buffer* lines = Borrow(kMaxLines, 16, true);
    D3D11::Texture* usedTexture = BorrowWordTexture(width, height, 0);
    Buffer* lineCount = Borrow(4, 4, false);
    Buffer* lineVertices = nullptr;
    D3D11::Texture* indexTexture = nullptr;
    Buffer* indexedLines = nullptr;
    Buffer* vertexLineCounts = nullptr;
    Buffer* vertexLineIndices = nullptr;
    Buffer* freshCounts = nullptr;
    Buffer* freshIndices = nullptr;
    auto giveBackWork = [&] {
        UnbindWritables(*effect);
        for (Buffer** buffer :
             {&lines, &lineCount, &lineVertices, &indexedLines, &vertexLineCounts, &vertexLineIndices, &freshCounts,
              &freshIndices})
            GiveBack(*buffer);
        GiveBack(usedTexture);
        GiveBack(indexTexture);
    };
    auto fail = [&] {
        giveBackWork();
        ReleaseLineBuffers();
    };
    if (!lines || !usedTexture || !lineCount)
        return fail();

    // 5. Contours: one line per crossed pair of cell edges.
    SetWritable(*effect, "RWLINEBUFFER", lines);
    SetWritable(*effect, "RWLINEINDEXTEXTURE", usedTexture);
    if (!Run(*effect, "MarchingSquares", context, groupsX, groupsY))
        return fail();
    SetWritable(*effect, "RWLINEBUFFER", static_cast<Buffer*>(nullptr));
    lines->CopyCounterTo(lineCount);
    m_drawCallGenerator->GenerateDispatch(m_lineDispatchArguments, lineCount, 0, 64, kMaxLines);

    // 6. Vertices: one on each used edge, shared by the lines beside it.
    m_positions = Borrow(kMaxVertices, 16, true);
    m_normals = Borrow(kMaxVertices, 16, true);
    m_uvs = Borrow(kMaxVertices, 8, true);
    m_colours = Borrow(kMaxVertices, 4, true);
    m_lineIndices = Cache()->LockIndexBuffer(kLineIndexBytes);
    lineVertices = Borrow(kMaxVertices, 8, true);
    m_vertexCountBuffer = Borrow(4, 4, false);
    indexTexture = BorrowWordTexture(width, height, 0xFFFFFFFFu);
    if (!m_positions || !m_normals || !m_uvs || !m_colours || !m_lineIndices || !lineVertices ||
        !m_vertexCountBuffer || !indexTexture)
        return fail();
    SetWritable(*effect, "RWPOSITIONBUFFER", m_positions);
    SetWritable(*effect, "RWNORMALBUFFER", m_normals);
    SetWritable(*effect, "RWUVBUFFER", m_uvs);
    SetWritable(*effect, "RWCOLOURBUFFER", m_colours);
    SetWritable(*effect, "RWLINEVERTEXBUFFER", lineVertices);
    SetWritable(*effect, "RWLINEINDEXTEXTURE", indexTexture);
    SetTexture(*effect, "LINEUSEDTEXTURE", usedTexture);
    if (!Run(*effect, "CreateMarchingSquaresVertices", context, groupsX, groupsY))
        return fail();
    for (const char* semantic : {"RWPOSITIONBUFFER", "RWNORMALBUFFER", "RWUVBUFFER", "RWCOLOURBUFFER",
                                 "RWLINEVERTEXBUFFER", "RWLINEINDEXTEXTURE"})
        effect->SetBySemantic(semantic, static_cast<Gpu::UnorderedAccessView*>(nullptr));
    // The counter counts every vertex asked for; the count kept is of those written.
    if (Buffer* asked = Borrow(4, 4, false)) {
        m_positions->CopyCounterTo(asked);
        m_drawCallGenerator->MultiplyCountLiteral(m_vertexCountBuffer, asked, 1, 0, kMaxVertices - 1);
        GiveBack(asked);
    } else {
        return fail();
    }

    // 7. What the line passes read.
    SetTexture(*effect, "LINEUSEDTEXTURE", usedTexture);
    SetTexture(*effect, "LINEINDEXTEXTURE", indexTexture);
    effect->SetBySemantic("LINEVERTEXBUFFER", lineVertices);
    effect->SetBySemantic("LINECOUNTBUFFER", lineCount);
    effect->SetBySemantic("LINEBUFFER", lines);

    // 8. Indexed lines and each vertex's list of lines.
    indexedLines = Borrow(kMaxLines, 8, true);
    vertexLineCounts = Borrow(kMaxVertices, 4, false);
    vertexLineIndices = Borrow(kVertexLineEntries, 4, false);
    if (!indexedLines || !vertexLineCounts || !vertexLineIndices)
        return fail();
    indexedLines->ClearUAV(0);
    vertexLineCounts->ClearUAV(0);
    SetWritable(*effect, "RWINDEXEDLINEBUFFER", indexedLines);
    SetWritable(*effect, "RWVERTEXLINECOUNTBUFFER", vertexLineCounts);
    SetWritable(*effect, "RWVERTEXLINEINDEXBUFFER", vertexLineIndices);
    if (!RunIndirect(*effect, "GenerateIndexedLines", context, *m_lineDispatchArguments))
        return fail();
    SetWritable(*effect, "RWINDEXEDLINEBUFFER", static_cast<Buffer*>(nullptr));

    // 9. The lists rewritten in a fixed order into a fresh pair.
    auto regenerate = [&](const char* technique, bool clearCounts) {
        freshCounts = Borrow(kMaxVertices, 4, false);
        freshIndices = Borrow(kVertexLineEntries, 4, false);
        if (!freshCounts || !freshIndices)
            return false;
        if (clearCounts)
            freshCounts->ClearUAV(0);
        effect->SetBySemantic("VERTEXLINECOUNTBUFFER", vertexLineCounts);
        effect->SetBySemantic("VERTEXLINEINDEXBUFFER", vertexLineIndices);
        SetWritable(*effect, "RWVERTEXLINECOUNTBUFFER", freshCounts);
        SetWritable(*effect, "RWVERTEXLINEINDEXBUFFER", freshIndices);
        Run(*effect, technique, context, kMaxVertices / 64, 1);
        SetWritable(*effect, "RWVERTEXLINECOUNTBUFFER", static_cast<Buffer*>(nullptr));
        SetWritable(*effect, "RWVERTEXLINEINDEXBUFFER", static_cast<Buffer*>(nullptr));
        GiveBack(vertexLineCounts);
        GiveBack(vertexLineIndices);
        vertexLineCounts = freshCounts;
        vertexLineIndices = freshIndices;
        freshCounts = freshIndices = nullptr;
        effect->SetBySemantic("VERTEXLINECOUNTBUFFER", vertexLineCounts);
        effect->SetBySemantic("VERTEXLINEINDEXBUFFER", vertexLineIndices);
        return true;
    };
    if (!regenerate("RegenerateLines", false))
        return fail();
    // 10. A generator that joins nearby vertices does so into another pair.
    if (effect->GetTechniqueByName("JoinVertices") && !regenerate("JoinVertices", true))
        return fail();

    // 11. Draw and dispatch arguments from the indexed-line count; never past the buffers.
    indexedLines->CopyCounterTo(lineCount);
    m_drawCallGenerator->GenerateDrawIndexed(m_lineDrawArguments, lineCount, 0, 2, kMaxLines);
    m_drawCallGenerator->GenerateDispatch(m_lineDispatchArguments, lineCount, 0, 64, kMaxLines);
    effect->SetBySemantic("INDEXEDLINEBUFFER", indexedLines);

    // 12. Smoothing: each pass averages every vertex with its line neighbours.
    if (effect->GetTechniqueByName("SmoothLines"))
        for (int32_t pass = 0; pass < m_smoothIterations; ++pass) {
            Buffer* smoothed = Borrow(kMaxVertices, 16, true);
            if (!smoothed)
                break;
            effect->SetBySemantic("POSITIONBUFFER", m_positions);
            SetWritable(*effect, "RWPOSITIONBUFFER", smoothed);
            Run(*effect, "SmoothLines", context, kMaxVertices / 64, 1);
            SetWritable(*effect, "RWPOSITIONBUFFER", static_cast<Buffer*>(nullptr));
            effect->SetBySemantic("POSITIONBUFFER", static_cast<Buffer*>(nullptr));
            GiveBack(m_positions);
            m_positions = smoothed;
            ++m_smoothPassesRun;
        }

    // 13. The index buffer of the lines.
    effect->SetBySemantic("RWINDEXBUFFER", m_lineIndices->GetUAV());
    effect->SetBySemantic("LINECOUNTBUFFER", lineCount);
    effect->SetBySemantic("VERTEXLINECOUNTBUFFER", vertexLineCounts);
    effect->SetBySemantic("INDEXEDLINEBUFFER", indexedLines);
    RunIndirect(*effect, "GenerateIndices", context, *m_lineDispatchArguments);

    // 14. The node keeps the vertex data and the indices; the rest goes back.
    giveBackWork();
    m_geometry->SetIndexBuffer(m_lineIndices, false);

    // 15. Fixed counts: the draw takes the real ones from the GPU.
    m_geometry->m_primitiveCount = 2 * kMaxLines;
    m_geometry->m_vertexCount = kMaxVertices;
    for (int axis = 0; axis < 3; ++axis) {
        m_geometry->m_boundsMin[axis] = -1.0f;
        m_geometry->m_boundsMax[axis] = 1.0f;
    }
}

void LinesFromImageGeometryNode::Submit(Scenegraph::RenderContext& sceneContext,
                                        Scenegraph::BaseRenderManager& sceneManager)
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
    GenerateLines(context);
    if (!m_geometry || !m_positions || !m_lineIndices)
        return;

    context.m_drawState.Reset();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.Init();
    deform.m_objectPositionBuffer = m_positions;
    deform.m_sourcePositionBuffer = m_positions;
    deform.m_indexedNormalBuffer = m_normals;
    deform.m_indexedUVBuffers[0] = m_uvs;
    deform.m_vertexColourBuffer = m_colours;
    deform.m_indexBuffer = nullptr;

    ApplyGeometryMaterial(m_materialInput, m_material, context);
    const OrvaneResource::MaterialDescription& material = context.m_material;

    const int32_t savedVisible = context.m_visibleSwitch;
    if (m_visible.GetValue() < 0.0001f)
        context.m_visibleSwitch = 0;
    if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, m_geometry, uberShader)) {
        SetMaterialDrawcallFields(*drawcall, material, this);
        drawcall->m_indirectArguments = m_lineDrawArguments;
        drawcall->m_techniqueName = "LinesDefault";
    }

    deform.Init();
    context.m_drawState.Reset();
    ++context.m_drawCounter;
    context.m_visibleSwitch = savedVisible;
}

void LinesFromImageGeometryNode::DrawGizmo(Scenegraph::RenderContext& sceneContext)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    if (!m_geometry || !m_boundsDrawer->m_boxLines)
        return;
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
    m_boundsDrawer->Draw(context, m_boundsDrawer->m_boxLines, m_world, colour);
}

} // namespace Orvane::Fwd
