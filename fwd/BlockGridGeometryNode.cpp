#include "fwd/BlockGridGeometryNode.h"

#include "Core/Math/Matrix.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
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
#include "fwd/FieldNode.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/MaterialTextureInputs.h"
#include "fwd/MultiMaterialSelectNode.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderToTextureNode.h"
#include "fwd/Shader.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Resource.h"
#include "resource/MaterialNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace BlockGridDetail {

SharedBuiltInEffect<BaseShader> g_deformerShader("BlockGridDeformerShader");

constexpr float kBoundsMin[3] = {-1.0f, -1.0f, -0.01f};
constexpr float kBoundsMax[3] = {1.0f, 1.0f, 0.01f};

void ReleaseOwned(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

void ReleaseOwned(D3D11::IndexBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

// A GPU-read-only buffer with the given contents, made once.
void MakeOnce(D3D11::StructuredBuffer*& buffer, uint32_t count, uint32_t stride, const void* data,
              bool unorderedAccess = false)
{
    if (buffer)
        return;
    buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, stride, false, unorderedAccess, data))
        ReleaseOwned(buffer);
}

void MakeOnce(D3D11::IndexBuffer*& buffer, const std::vector<uint32_t>& indices)
{
    if (buffer)
        return;
    buffer = new D3D11::IndexBuffer();
    if (!buffer->Create(static_cast<uint32_t>(indices.size() * sizeof(uint32_t)), false, indices.data(), false))
        ReleaseOwned(buffer);
}

D3D11::Texture* MakeBlackTexel()
{
    const uint32_t texel = 0xFF000000u;
    Gpu::Texture2DDesc desc;
    desc.Width = 1;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    auto* texture = new D3D11::Texture();
    if (!texture->CreateFromDesc(desc, &texel, 4, 0)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

void SetBounds(BaseGeometry& geometry, uint32_t vertices, uint32_t primitives)
{
    geometry.m_vertexCount = vertices;
    geometry.m_primitiveCount = primitives;
    std::copy(kBoundsMin, kBoundsMin + 3, geometry.m_boundsMin);
    std::copy(kBoundsMax, kBoundsMax + 3, geometry.m_boundsMax);
}

} // namespace BlockGridDetail

// --- job ----------------------------------------------------------------------------------------

BlockGridGeometryRenderJob::~BlockGridGeometryRenderJob() = default;

void BlockGridGeometryRenderJob::Execute(RenderContext& context, RenderManager&)
{
    if (!m_owner)
        return;
    if (!m_owner->m_generatorShader && !m_owner->m_builtInGenerator && D3D11::RenderDevice::CurrentDevice())
        m_owner->m_builtInGenerator = BlockGridDetail::g_deformerShader.Acquire();
    m_owner->UpdateBlockGrid(context);
}

// --- fixed topology -------------------------------------------------------------------------

std::vector<uint32_t> BlockGridGeometryNode::BuildIndices()
{
    std::vector<uint32_t> indices(kIndexCount, 0);
    auto put = [&](uint32_t at, std::initializer_list<uint32_t> six) {
        std::copy(six.begin(), six.end(), indices.begin() + at);
    };
    constexpr uint32_t T = kTopVertexCount;
    // Tops: two triangles a cell.
    for (uint32_t c = 0; c < kGridWidth * kGridHeight; ++c) {
        const uint32_t v = 4 * c;
        put(6 * c, {v, v + 2, v + 3, v, v + 3, v + 1});
    }
    // Side walls along the first and last column of each row.
    for (uint32_t k = 0; k < 64; ++k) {
        const uint32_t row = k / 2;
        if (k % 2 == 0) {
            const uint32_t v = 4 * (row * kGridWidth);
            put(6144 + 6 * k, {v + T + 2, v + 2, v, v + T, v + T + 2, v});
        } else {
            const uint32_t v = 4 * (row * kGridWidth + kGridWidth - 1) + 1;
            put(6144 + 6 * k, {v, v + 2, v + T + 2, v, v + T + 2, v + T});
        }
    }
    // End walls along the first and last row of each column.
    for (uint32_t k = 0; k < 64; ++k) {
        const uint32_t column = k / 2;
        if (k % 2 == 0) {
            const uint32_t v = 4 * column;
            put(6528 + 6 * k, {v, v + 1, v + T + 1, v, v + T + 1, v + T});
        } else {
            const uint32_t v = 4 * ((kGridHeight - 1) * kGridWidth + column) + 2;
            put(6528 + 6 * k, {v + T + 1, v + 1, v, v + T, v + T + 1, v});
        }
    }
    return indices;
}

std::vector<float> BlockGridGeometryNode::BuildUVs()
{
    std::vector<float> uvs(static_cast<size_t>(kVertexCount) * 2);
    for (uint32_t n = 0; n < kVertexCount; ++n) {
        const uint32_t c = (n % kTopVertexCount) / 4;
        uvs[2 * n] = (static_cast<float>(c % kGridWidth) + 0.5f) * 0.03125f;
        uvs[2 * n + 1] = (static_cast<float>(c / kGridWidth) + 0.5f) * 0.03125f;
    }
    return uvs;
}

std::vector<uint32_t> BlockGridGeometryNode::BuildLineIndices()
{
    std::vector<uint32_t> lines;
    lines.reserve(static_cast<size_t>(kGridWidth) * kGridHeight * 8);
    for (uint32_t c = 0; c < kGridWidth * kGridHeight; ++c) {
        const uint32_t v = 4 * c;
        // Around the cell: corner 0, 1, 3, 2.
        for (uint32_t pair : {v, v + 1, v + 1, v + 3, v + 3, v + 2, v + 2, v})
            lines.push_back(pair);
    }
    return lines;
}

// --- node ---------------------------------------------------------------------------------------

BlockGridGeometryNode::BlockGridGeometryNode()
    : m_boundsDrawer(std::make_unique<BoundingBoxDrawer>())
{
    m_colourRampInput.AddAcceptedType(ColourRampNode::kPrime);
    m_materialInput.AddAcceptedType(MultiMaterialSelectNode::kPrime);
    for (uint64_t prime : {VideoProcessingBaseNode::kPrime, FieldNode::kPrime, RenderToTextureNode::kPrime,
                           ImagePlaneNode::kPrime})
        m_videoInput.AddAcceptedType(prime);
    m_lineGeometry = new BaseGeometry();
    m_lineGeometry->m_topology = BaseGeometry::kTopologyLineList;
    m_blockGeometry = new BaseGeometry();
    BlockGridDetail::SetBounds(*m_blockGeometry, kVertexCount, kTriangleCount);
    BlockGridDetail::SetBounds(*m_lineGeometry, kTopVertexCount, kGridWidth * kGridHeight * 4);
    AcquireObjectUberShader(m_defaultUberShader);
    if (D3D11::RenderDevice::CurrentDevice()) {
        m_deformShader = AcquireObjectDeformShader();
        m_builtInGenerator = BlockGridDetail::g_deformerShader.Acquire();
    }
    m_generateJob = new BlockGridGeometryRenderJob(this);
}

BlockGridGeometryNode::~BlockGridGeometryNode()
{
    if (m_generateJob) {
        m_generateJob->m_owner = nullptr;
        m_generateJob->Release();
    }
    for (BaseGeometry** geometry : {&m_blockGeometry, &m_lineGeometry}) {
        if (*geometry)
            (*geometry)->Release();
        *geometry = nullptr;
    }
    for (D3D11::StructuredBuffer** buffer : {&m_positions, &m_normals, &m_uvs, &m_colours, &m_triangleBuffer,
                                             &m_vertexCountBuffer, &m_zeroCountBuffer, &m_triangleCountBuffer})
        BlockGridDetail::ReleaseOwned(*buffer);
    BlockGridDetail::ReleaseOwned(m_blockIndices);
    BlockGridDetail::ReleaseOwned(m_lineIndices);
    if (m_flatSource)
        m_flatSource->Release();
    m_flatSource = nullptr;
    BlockGridDetail::g_deformerShader.Release(m_builtInGenerator);
    ReleaseObjectDeformShader(m_deformShader);
    ReleaseObjectUberShader(m_defaultUberShader);
}

uint32_t BlockGridGeometryNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_materialInput);
    out.Add(&m_colourRampInput);
    out.Add(&m_videoInput);
    return Scenegraph::Node::GetInputs(out);
}

uint32_t BlockGridGeometryNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_visible);
    m_material.GetEnvelopes(out);
    return out.GetCount();
}

Core::BaseTexture* BlockGridGeometryNode::GetSourceTexture(double time) const
{
    Core::BaseTexture* result = nullptr;
    for (uint32_t i = 0; i < m_videoInput.GetConnectionCount(); ++i) {
        auto* node = dynamic_cast<Scenegraph::BaseNode*>(m_videoInput.GetNode(i));
        if (!node || !node->m_enabled || !node->IsActiveAtTime(time))
            continue;
        if (auto* video = dynamic_cast<VideoProcessingBaseNode*>(node)) {
            if (D3D11::Texture* texture = video->GetOutputTexture())
                result = texture;
        } else if (auto* target = dynamic_cast<RenderToTextureNode*>(node)) {
            result = target->GetOutputTexture();
        } else if (auto* field = dynamic_cast<FieldNode*>(node)) {
            if (field->m_outputTarget && field->m_outputTarget->GetTexture())
                result = field->m_outputTarget->GetTexture();
        } else if (auto* plane = dynamic_cast<ImagePlaneNode*>(node)) {
            result = plane->GetTexture();
        }
    }
    return result;
}

bool BlockGridGeometryNode::SetBlendState(Core::BaseNode* owner, BaseShader& effect, RenderManager& manager)
{
    auto* grid = dynamic_cast<BlockGridGeometryNode*>(owner);
    D3D11::ShaderParam* param = effect.GetParameterByName("CurrentBlendState");
    if (grid && param)
        param->SetBlendState(manager.GetBlendStateB(BlendStateIndex(grid->m_ownBlendMode)));
    return true;
}

void BlockGridGeometryNode::UpdateBlockGrid(RenderContext& context)
{
    using namespace BlockGridDetail;
    BaseShader* effect = m_generatorShader ? m_generatorShader : m_builtInGenerator;
    if (!effect || !D3D11::RenderDevice::CurrentDevice())
        return;
    CreateBuffers();
    if (!m_positions)
        return;
    // Without a source the same pass runs over a black texel: the flat grid.
    Core::BaseTexture* source = GetSourceTexture(context.m_time);
    if (!source) {
        if (!m_flatSource)
            m_flatSource = MakeBlackTexel();
        source = m_flatSource;
    }
    auto* image = dynamic_cast<D3D11::Texture*>(source);
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("ApplyDisplacement");
    D3D11::ShaderParam* sourceParam = effect->GetParameterBySemantic("SOURCETEXTURE");
    if (!technique || !image)
        return;
    if (sourceParam)
        sourceParam->SetTexture(image);
    effect->SetBySemantic("NORMALBUFFER", m_normals);
    effect->SetBySemantic("SOURCEUVBUFFER", m_uvs);
    effect->SetBySemantic("RWVERTEXBUFFER", m_positions->GetUAV());
    effect->SetBySemantic("POINTCOUNT", kVertexCount);
    effect->SetBySemantic("DYNAMICPOINTCOUNT", kTopVertexCount);
    effect->SetBySemantic("GRIDWIDTH", kGridWidth);
    effect->SetBySemantic("GRIDHEIGHT", kGridHeight);
    effect->SelectTechnique(technique);
    effect->DispatchCompute(context, kVertexCount / 64, 1, 1);
    effect->SetBySemantic("RWVERTEXBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    if (sourceParam)
        sourceParam->SetTexture(static_cast<D3D11::Texture*>(nullptr));
}

void BlockGridGeometryNode::CreateBuffers()
{
    using namespace BlockGridDetail;
    if (!D3D11::RenderDevice::CurrentDevice())
        return;
    // The flat grid until the first displacement pass.
    if (!m_positions) {
        std::vector<float> flat(static_cast<size_t>(kVertexCount) * 4);
        for (uint32_t n = 0; n < kVertexCount; ++n) {
            const uint32_t k = n % kTopVertexCount;
            const uint32_t c = k / 4;
            flat[4 * n] = 2.0f * static_cast<float>(c % kGridWidth + k % 2) / kGridWidth - 1.0f;
            flat[4 * n + 1] = 2.0f * static_cast<float>(c / kGridWidth + (k / 2) % 2) / kGridHeight - 1.0f;
            flat[4 * n + 3] = 1.0f;
        }
        MakeOnce(m_positions, kVertexCount, 16, flat.data(), true);
    }
    if (!m_normals || !m_uvs || !m_colours || !m_triangleBuffer || !m_vertexCountBuffer) {
        const float normal[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        std::vector<float> normals(static_cast<size_t>(kVertexCount) * 4);
        for (size_t n = 0; n < normals.size(); ++n)
            normals[n] = normal[n % 4];
        MakeOnce(m_normals, kVertexCount, 16, normals.data());
        MakeOnce(m_uvs, kVertexCount, 8, BuildUVs().data());
        const std::vector<uint32_t> white(kVertexCount, 0xFFFFFFFFu);
        MakeOnce(m_colours, kVertexCount, 4, white.data());
        const uint32_t vertexCount[4] = {kVertexCount, 0, 0, 0};
        const uint32_t zero[4] = {0, 0, 0, 0};
        const uint32_t triangleCount[4] = {kTriangleCount, 0, 0, 0};
        MakeOnce(m_vertexCountBuffer, 4, 4, vertexCount);
        MakeOnce(m_zeroCountBuffer, 4, 4, zero);
        MakeOnce(m_triangleCountBuffer, 4, 4, triangleCount);
        const std::vector<uint32_t> triangles(static_cast<size_t>(kTriangleCount) * 4, 0);
        MakeOnce(m_triangleBuffer, kTriangleCount, 16, triangles.data());
    }
    if (!m_blockIndices) {
        MakeOnce(m_blockIndices, BuildIndices());
        m_blockGeometry->SetIndexBuffer(m_blockIndices, false);
    }
    if (!m_lineIndices) {
        MakeOnce(m_lineIndices, BuildLineIndices());
        m_lineGeometry->SetIndexBuffer(m_lineIndices, false);
    }
    SetBounds(*m_blockGeometry, kVertexCount, kTriangleCount);

    m_geometry.m_positionBuffer = m_positions;
    m_geometry.m_vertexNormalBuffer = m_normals;
    m_geometry.m_vertexUVBuffer = m_uvs;
    m_geometry.m_colourBuffer = m_colours;
    m_geometry.m_vertexCount = kVertexCount;
    m_geometry.m_primitiveCount = kTriangleCount;
    m_geometry.m_hasBounds = 1;
    std::copy(kBoundsMin, kBoundsMin + 3, m_geometry.m_boundsMin);
    std::copy(kBoundsMax, kBoundsMax + 3, m_geometry.m_boundsMax);
}

// --- submission ---------------------------------------------------------------------------------

void BlockGridGeometryNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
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
    if (m_generateJob->m_usageRefCount == 0)
        manager.AddPreRenderJob(context, m_generateJob);

    if (m_lineGeometry) {
        context.m_drawState.Reset();
        ObjectDeformContext& deform = context.m_objectDeformContext;
        deform.Init();
        // The recorded drawcalls name the node's own buffers, which the job of this frame
        // fills before the passes. Without a generator effect the grid is not drawn.
        CreateBuffers();
        const bool drawable = m_positions && (m_generatorShader || m_builtInGenerator);
        deform.m_objectPositionBuffer = m_positions;
        deform.m_sourcePositionBuffer = m_positions;
        deform.m_indexedNormalBuffer = m_normals;
        deform.m_indexedUVBuffers[0] = m_uvs;
        deform.m_vertexColourBuffer = m_colours;

        // A multi-material node sets up its blend in the draw state the drawcalls copy.
        if (ApplyGeometryMaterial(m_materialInput, m_material, context)) {
            OrvaneResource::MaterialDescription own = context.m_material;
            m_material.ToMaterialSettings(own, &context, true);
            m_ownBlendMode = own.m_blendMode;
        } else {
            m_ownBlendMode = context.m_material.m_blendMode;
        }
        const OrvaneResource::MaterialDescription material = context.m_material;

        const int32_t savedVisible = context.m_visibleSwitch;
        if (m_visible.GetValue() < 0.0001f)
            context.m_visibleSwitch = 0;

        auto fill = [&](EffectDrawcall* drawcall) {
            SetMaterialDrawcallFields(*drawcall, material, this);
            drawcall->m_stateCallback = &BlockGridGeometryNode::SetBlendState;
        };
        if (m_showPolygons && drawable)
            if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, m_blockGeometry, uberShader))
                fill(drawcall);
        if (m_showLines && drawable) {
            std::copy(m_lineColour, m_lineColour + 4, context.m_material.m_colour);
            if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, m_lineGeometry, uberShader)) {
                fill(drawcall);
                drawcall->m_techniqueName = "LinesDefault";
            }
            context.m_material = material;
        }

        deform.Init();
        context.m_drawState.Reset();
        ++context.m_drawCounter;
        context.m_visibleSwitch = savedVisible;
    }

    // Sources the grid reads keep processing even when nothing else shows them.
    for (uint32_t i = 0; i < m_videoInput.GetConnectionCount(); ++i) {
        auto* video = dynamic_cast<VideoProcessingBaseNode*>(m_videoInput.GetNode(i));
        if (video && video->IsActiveAtTime(context.m_time))
            video->m_outputRequested = 1;
    }
}

void BlockGridGeometryNode::DrawGizmo(Scenegraph::RenderContext& sceneContext)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    if (!m_blockGeometry || !m_boundsDrawer->m_boxLines)
        return;
    const float* lo = m_blockGeometry->m_boundsMin;
    const float* hi = m_blockGeometry->m_boundsMax;
    Core::Matrix4 local =
        Core::Matrix4::Scaling((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f);
    local.SetTranslation((hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
    m_boundsDrawer->Draw(context, m_boundsDrawer->m_boxLines, local * m_world, colour);
}

} // namespace Orvane::Fwd
